/*
 * Builds a play screen in code and links the level module, the play controller and the tool
 * buttons. Open registers an opener with the module, through which a game reaches StartGame and
 * then the controller. The controller reports back through hooks for a win, an added bottle and a
 * dead state. A win is counted, announced, saved and followed by the next main level. The tool
 * actions do nothing before a game is set or while an add-bottle animation plays.
 */
#include "play/play_board_page.h"

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "framework/input_manager.h"
#include "framework/save_tool.h"
#include "play/ctr_water_bottle.h"
#include "play/water_game_play.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game_module.h"
#include "ui/toast.h"

namespace game {
namespace {

engine::Handle<PlayBoardPage>& CurrentSlot() {
    static engine::Handle<PlayBoardPage> current;
    return current;
}

constexpr float kButtonSize = 150;
constexpr float kButtonsY = -820;

}  // namespace

PlayBoardPage& PlayBoardPage::Open(engine::Scene& scene) {
    engine::Object& root = scene.create(kObjectName);
    PlayBoardPage& page = root.add_component<PlayBoardPage>();
    page.Build();
    CurrentSlot() = engine::Handle<PlayBoardPage>(page);
    // The opener captures no page but asks Current on each call, so a start with no page open does
    // nothing.
    PuzzleModules::WaterGame().SetPageOpener([](WaterGame& game, bool withOpenAnimation) {
        if (PlayBoardPage* current = Current())
            current->StartGame(game, withOpenAnimation);
    });
    return page;
}

PlayBoardPage* PlayBoardPage::Current() {
    return CurrentSlot().get();
}

void PlayBoardPage::Build() {
    engine::Object& root = object();
    auto& canvas = root.add_component<engine::Canvas>();
    canvas.set_sorting_order(kSortingOrder);
    const engine::Vec2 screen = engine::screen().size();
    // Compares height to width with 16:9. A 1080x2400 screen gives 2.22 and passes 0 below, a
    // 1536x2048 one gives 1.33 and passes 1. The width test avoids a division by zero.
    const bool taller = screen.x > 0 && screen.y / screen.x > 1.7777778f;
    canvas.set_reference_resolution({1080, 1920}, taller ? 0.0f : 1.0f);

    engine::Object& background = root.create_child("Background");
    auto& bgRect = background.add_component<engine::RectTransform>();
    bgRect.set_anchors({0, 0}, {1, 1});
    bgRect.set_size_delta({0, 0});
    // Its own block below the board's sorting group; the buttons stay above it.
    auto& bgCanvas = background.add_component<engine::Canvas>();
    bgCanvas.set_override_sorting(true);
    bgCanvas.set_sorting_order(kBackgroundOrder);
    auto& bg = background.add_component<engine::Image>();
    bg.set_color({0.09f, 0.12f, 0.2f, 1});
    // The background fills the whole screen, so it must not be a target for touches.
    bg.set_raycast_target(false);

    engine::Object& board = root.create_child("WaterGamePlay");
    auto& boardRect = board.add_component<engine::RectTransform>();
    boardRect.set_anchors({0, 0}, {1, 1});
    boardRect.set_size_delta({0, 0});
    controller_ = &board.add_component<WaterGamePlay>();
    // The hooks are handed over before any game can start, because the controller reports its
    // results only through them.
    GamePlayPage hooks;
    hooks.OnGameWinAfterAni = [this] { OnGameWinAfterAni(); };
    hooks.TryAddBottle = [this](int index) { TryAddBottle(index); };
    // This page shows nothing for a dead state; it only counts it for DeadStateShown.
    hooks.ShowDeadState = [this] { ++deadStates_; };
    controller_->Init(std::move(hooks));

    MakeButton("UndoButton", {-300, kButtonsY}, {0.95f, 0.75f, 0.3f, 1}, [this] { Undo(); });
    MakeButton("RestartButton", {0, kButtonsY}, {0.4f, 0.75f, 0.95f, 1}, [this] { Restart(); });
    MakeButton("AddBottleButton", {300, kButtonsY}, {0.45f, 0.85f, 0.45f, 1},
               [this] { TryAddBottle(-1); });

    // Without a current input the page works without the pause save, and pauseListener_ stays 0.
    if (engine::Input::has_current())
        pauseListener_ = engine::Input::current().add_pause_listener([this](bool paused) {
            if (paused)
                SaveGame();
        });
}

engine::Object& PlayBoardPage::MakeButton(const char* name, engine::Vec2 position,
                                          engine::Color colour, std::function<void()> action) {
    engine::Object& button = object().create_child(name);
    auto& rect = button.add_component<engine::RectTransform>();
    rect.set_anchored_position(position);
    rect.set_size_delta({kButtonSize, kButtonSize});
    auto& image = button.add_component<engine::Image>();
    image.set_color(colour);
    InputManger::AddClick(button, [action = std::move(action)](engine::Object&) { action(); });
    return button;
}

void PlayBoardPage::StartGame(WaterGame& game, bool withOpenAnimation) {
    game_ = &game;
    // The controller must have the game before its opening animation is prepared and then started.
    controller_->StartGame(game);
    if (withOpenAnimation) {
        controller_->PrepareForOpenAni();
        controller_->StartOpenAni(nullptr);
    }
}

bool PlayBoardPage::Undo() {
    if (!game_ || CtrWaterBottle::PlayAddBottleAnimCount > 0)
        return false;
    return controller_->TryUndo();
}

void PlayBoardPage::Restart() {
    if (!game_ || CtrWaterBottle::PlayAddBottleAnimCount > 0)
        return;
    game_->Restart();
    // The same game object is given to the controller again after its reset, this time without the
    // opening animation.
    controller_->StartGame(*game_);
}

bool PlayBoardPage::TryAddBottle(int index) {
    if (!game_ || CtrWaterBottle::PlayAddBottleAnimCount > 0)
        return false;
    // This also settles whether any closed bottle is left. It is checked before the item count, so
    // a full board reports the limit even when the player has no items.
    const int first = game_->FindFirstAdBottle();
    if (first < 0) {
        Toast::AddToast(ToastType::Normal, game_->IsPlayModeGroupA()
                                               ? "The number of bottles has reached the limit."
                                               : "You can only add up to 1 extra bottle.");
        return false;
    }
    if (addBottleItems_ <= 0) {
        Toast::AddToast(ToastType::NoAD, "Ad loading, please try again later!");
        return false;
    }
    // A requested index counts only if it is in range and that bottle still has locked capacity.
    // With 6 bottles, index 7 or -1 falls back to the first closed one.
    const int opened = index >= 0 && index < static_cast<int>(game_->Bottles.size()) &&
                               game_->Bottles[static_cast<std::size_t>(index)].HasLockedCapacity()
                           ? index
                           : first;
    // The item is spent only after every check has passed. The game opens the bottle before the
    // controller animates it.
    --addBottleItems_;
    game_->AddUsedItem("AddBottle");
    game_->OpenAdBottle(opened);
    controller_->PlayAddBottleAni(opened);
    return true;
}

void PlayBoardPage::OnGameWinAfterAni() {
    if (!game_)
        return;
    WaterGame& won = *game_;
    ++levelsWon_;
    // The listener runs before the save and the next start, so progress it changes is already in
    // place for both.
    if (OnLevelWon)
        OnLevelWon(won);
    // Saving a won game clears its save, so the next start does not resume it.
    SaveGame();
    PuzzleModules::WaterGame().StartMainLevel(GameStartEntrance::PopWinNextLevel, "win_next");
}

void PlayBoardPage::SaveGame() {
    // The module stores its game first, then SaveTool saves, so that the later step covers the
    // fresh state.
    PuzzleModules::WaterGame().SaveGame();
    SaveTool::Save();
}

void PlayBoardPage::on_destroy() {
    // The listener captures this page, so it must not outlive it. The input may already be gone at
    // shutdown, hence the second test.
    if (pauseListener_ && engine::Input::has_current())
        engine::Input::current().remove_listener(pauseListener_);
}

}  // namespace game
