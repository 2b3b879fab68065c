#pragma once

#include <memory>

#include "engine/component.h"

namespace game {

// Vertical insets of the screen's safe area, measured once per run.
class SaveAreaConst {
public:
    static SaveAreaConst& GetInstance();
    static float GetPixelToUIScale() { return GetInstance().PixelToUI; }
    // Measures again on the next use (tests change the screen between cases).
    static void Reset();

    float TopInset() const { return topInset; }
    float BottomInset() const { return bottomInset; }
    void SetBottomInset(float inset) { bottomInset = inset; }

    SaveAreaConst();

private:
    float topInset = 0;
    float bottomInset = 0;
    float PixelToUI = 1;
};

enum class SaveAreaType {
    Panel = 0,
    Top = 1,
    Bottom = 2,
    MoveDown = 3,
    MoveUp = 4,
    PanelTop = 5,
    PanelBottom = 6
};

// Moves or resizes its UI rectangle by the safe-area insets once, when it is created.
class SaveArea : public engine::Cloneable<SaveArea> {
public:
    SaveAreaType type = SaveAreaType::Panel;

    static int GetTopInset();
    static int GetBottomInset();
    // Applies the insets now; runs by itself when the object wakes.
    void Apply();

protected:
    void awake() override { Apply(); }
};

}  // namespace game
