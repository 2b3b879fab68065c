#pragma once
// The save-backed level module: owns the one water game, starts main levels,
// stores the unfinished level under its save key and resumes it on the next
// start, also while the level's data cannot be read (the save holds its level).
// A save that cannot be read, that does not fit its level or that is ahead of the
// current level is kept aside under kUnreadableKey and the current level starts
// fresh; a save of a level behind the current one (the game ended after a win,
// before the save was cleared) is dropped. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base_module.h"
#include "framework/event_bus.h"
#include "puzzle/water_game.h"

namespace game {

class WaterGameModule : public BaseModule {
public:
    static constexpr std::string_view kSaveKey = "GAME_SAVEDATA_KEY";
    static constexpr std::string_view kUnreadableKey = "GAME_SAVEDATA_KEY_Unreadable";

    using GameStartListener = std::function<void(WaterGame&)>;
    // Shows the game on the core-play page (the UI layer registers it).
    using PageOpener = std::function<void(WaterGame& game, bool withOpenAnimation)>;
    // The board index of a special layout mode's special bottle; nothing when
    // the mode has no special configuration (the layout layer registers it).
    using TargetIndexSource = std::function<std::optional<int>(GamePlayMode mode)>;

    ~WaterGameModule() override;

    void Init() override;
    void Save() override { SaveGame(); }

    void SetSaveKey(std::string key);
    const std::string& SaveKey() const { return saveKey_; }
    // Nothing without a key or a game; a won game deletes the key.
    void SaveGame();
    // False for a missing or empty text, and (logged) for one that does not parse.
    bool TryLoadSave(std::string_view key, WaterGameSave& save);

    void StartMainLevel(GameStartEntrance entrance, std::string startType);
    void StartLevelFromSave(GameStartEntrance entrance, bool withOpenAnimation);
    void OpenGamePage(bool notify, bool withOpenAnimation);
    void AddGameStartListener(GameStartListener listener);
    bool CheckSpecialLayout(const WaterGame& game, int& targetIndex) const;

    // Null before Init.
    WaterGame* Game() { return game_.get(); }
    void SetPageOpener(PageOpener opener) { pageOpener_ = std::move(opener); }
    void SetTargetIndexSource(TargetIndexSource source) { targetIndex_ = std::move(source); }

private:
    void StartFresh(GameStartEntrance entrance, int level, const std::string& startType);
    void KeepAside(const std::string& text, std::string_view why);

    std::string saveKey_;
    std::unique_ptr<WaterGame> game_;
    std::vector<GameStartListener> startListeners_;
    PageOpener pageOpener_;
    TargetIndexSource targetIndex_;
    EventAction exitHandler_;
};

}  // namespace game
