/*
 * Drives the quit confirmation: it finds the template's buttons, wires them to Close and Quit, and
 * sets the text at each opening. SetGame is a separate call that logs which level and play mode
 * the player was about to leave.
 */
#include "meta/pop_exit_game.h"

#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/localized_text.h"
#include "meta/meta_analytics.h"
#include "meta/module_registry.h"
#include "meta/user_progress_module.h"
#include "puzzle/water_game.h"
#include "services/native/native_utils.h"
#include "ui/ui_manager.h"

namespace game {

void PopExitGame::InitComponents() {
    PopUI::InitComponents();
    // Without the popup rectangle all lookups below give null and end in the one error message.
    engine::Object* popup = PopupRect ? &PopupRect->object() : nullptr;
    btnClose = popup ? popup->find("bg/Top/BtnClose") : nullptr;
    btnExit = popup ? popup->find("bg/Bottom/BtnExit") : nullptr;
    btnContinue = popup ? popup->find("bg/Bottom/BtnContinue") : nullptr;
    engine::Object* text = popup ? popup->find("bg/Panel/Des") : nullptr;
    des = text ? text->get_component<engine::Label>() : nullptr;
    if (!btnClose || !btnExit || !btnContinue || !des)
        DebugTool::LogError(DebugTag::UI, "PopExitGame: the template lacks a button or the text");
    // A missing part is logged but does not stop the wiring: the buttons that were found still
    // work.
    for (engine::Object* button : {btnClose, btnContinue})
        if (button)
            InputManger::AddClick(*button, [this](engine::Object&) { Close(); });
    if (btnExit)
        InputManger::AddClick(*btnExit, [this](engine::Object&) { Quit(); });
}

void PopExitGame::OnBeforeShow() {
    if (des)
        EnhanceTextMeshPro::SetLocalizedText(des, kDescription);
}

void PopExitGame::SetGame(WaterGame& played) {
    game = &played;
    // The level comes from the saved progress and only the play mode from the game passed in.
    MetaAnalytics::Send(MetaEventRoute::SelfOnly, "Q_C",
                        {{"LevelId", ModuleRegistry::userProgress().GetMainLevel()},
                         {"Type", static_cast<int>(played.PlayMode)}});
}

void PopExitGame::Close() {
    UIManager::HidePop(this);
}

void PopExitGame::Quit() {
    // Hidden without the closing animation, as the app is told to finish on the next line.
    UIManager::HidePopNoAnimation(this);
    NativeUtils::FinishActivity();
}

}  // namespace game
