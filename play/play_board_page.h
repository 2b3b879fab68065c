#pragma once
// The minimal play screen: a canvas with the background, the play controller and its
// board, and three tool buttons (undo, restart, add bottle). It shows the level module's
// game, saves it when the game pauses or the screen goes away, and on a win moves on to
// the next main level. The full play page with its top bar replaces it later.

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "puzzle/water_game.h"

namespace game {

class WaterGamePlay;

class PlayBoardPage : public engine::Component {
public:
    static constexpr const char* kObjectName = "CorePlay";
    // Extra bottles the player holds at the start (no adverts are offered yet).
    static constexpr int kStartingAddBottleItems = 1;
    // In front of the page layer of the UI roots.
    static constexpr int kSortingOrder = 10;
    static constexpr int kBackgroundOrder = -10;

    // Builds the screen under a new root object and registers it as the level module's
    // page; the caller then starts a level through the module.
    static PlayBoardPage& Open(engine::Scene& scene);
    // Null when no page is open.
    static PlayBoardPage* Current();

    // Called when the win animation has ended, before the next level starts (the progress
    // is moved on here).
    std::function<void(WaterGame&)> OnLevelWon;

    void StartGame(WaterGame& game, bool withOpenAnimation);
    bool Undo();
    void Restart();
    // Opens the extra bottle at `index` (-1: the first closed one).
    bool TryAddBottle(int index);
    WaterGamePlay& Controller() const { return *controller_; }
    WaterGame* Game() const { return game_; }
    int AddBottleItems() const { return addBottleItems_; }
    int DeadStateShown() const { return deadStates_; }
    // Wins handed over by the controller since the page opened.
    int LevelsWon() const { return levelsWon_; }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void on_destroy() override;

private:
    void Build();
    engine::Object& MakeButton(const char* name, engine::Vec2 position, engine::Color colour,
                               std::function<void()> action);
    void OnGameWinAfterAni();
    void SaveGame();

    WaterGamePlay* controller_ = nullptr;
    WaterGame* game_ = nullptr;
    int addBottleItems_ = kStartingAddBottleItems;
    int deadStates_ = 0;
    int levelsWon_ = 0;
    engine::ListenerId pauseListener_ = 0;
};

}  // namespace game
