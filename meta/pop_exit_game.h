#pragma once
// The quit confirmation the back key opens on a main level: continue (or close) goes back
// to the level, exit closes the pop-up at once and finishes the app.

#include "bundles/address_local.h"
#include "engine/label.h"
#include "engine/object.h"
#include "ui/ui_base.h"

namespace game {

class WaterGame;

class PopExitGame : public PopUI {
public:
    static constexpr const char* kDescription = "Are you sure you want to quit the game?";

    const AssetAddress& GetAddress() override { return AddressLocal::PopExitGame; }
    void InitComponents() override;
    void OnBeforeShow() override;
    void OnBackKey() override { Close(); }

    // Keeps the game and logs "Q_C" with the current main level and its play mode.
    void SetGame(WaterGame& game);
    void Close();
    void Quit();

    engine::Object* BtnClose() const { return btnClose; }
    engine::Object* BtnExit() const { return btnExit; }
    engine::Object* BtnContinue() const { return btnContinue; }

private:
    engine::Object* btnClose = nullptr;
    engine::Object* btnExit = nullptr;
    engine::Object* btnContinue = nullptr;
    engine::Label* des = nullptr;
    // Observed, never owned: the level the pop-up was opened over.
    WaterGame* game = nullptr;
};

}  // namespace game
