#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/animation.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/sprite.h"

namespace game {

enum class ToastType { Normal = 0, NoAD = 1, Offline = 2 };

// The three icons of the toast template.
class ToastIcon : public engine::Cloneable<ToastIcon> {
public:
    engine::Sprite Normal;
    engine::Sprite NoAD;
    engine::Sprite Offline;

    const engine::Sprite& GetIconBy(ToastType type) const;
};

// One short message at a time on the toast layer; a new one replaces it and restarts.
class Toast : public engine::Cloneable<Toast> {
public:
    static constexpr const char* Txt_Offline = "Check your network!";
    static constexpr const char* InsufficientCoin = "Insufficient coins to purchase!";
    static constexpr const char* Txt_NoAD = "Ad loading, please try again later!";
    static constexpr const char* Txt_Rate = "Select the stars first!";
    static constexpr const char* ToastIn = "ShopToastIn";
    static constexpr const char* ToastOut = "ShopToastOut";
    static constexpr float kShowSeconds = 1;

    static void AddToast(ToastType type, const std::string& key);
    // Turns a message key into the shown text in place of the text tables (tests).
    static void SetTextSource(std::function<std::string(const std::string&)> source);
    // Makes the toast object from this template instead of the bundled one (tests).
    static void SetTemplateSource(std::function<engine::Object*(engine::Object& parent)> source);
    static Toast* Instance();
    static void Reset();

    void Init(engine::Object& toastObject);
    engine::Object* Root() const { return toastRoot; }
    engine::Object* Body() const { return toastBody; }
    engine::Label* TextLabel() const { return label; }
    engine::Image* IconImage() const { return iconImage; }

private:
    static Toast* GetInstance();
    void ShowToast(const std::string& key, ToastType type);
    engine::Routine Display();

    ToastIcon* icon = nullptr;
    engine::Object* toastRoot = nullptr;
    engine::Object* toastBody = nullptr;
    engine::Animation* anim = nullptr;
    engine::RoutineHandle routine;
    engine::Image* iconImage = nullptr;
    engine::Label* label = nullptr;
};

}  // namespace game
