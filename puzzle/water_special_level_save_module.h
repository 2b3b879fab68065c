#pragma once
// The save-backed module of the special levels: how often each library
// difficulty has been played (the n-th play of a difficulty gets its n-th
// puzzle), which level-sequence bundle the player's experiment group uses, and
// the downloads that keep that bundle and the play modes' libraries present.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "framework/base_module.h"
#include "framework/event_bus.h"
#include "puzzle/game_modes.h"

namespace game {

struct SpecialLibraryPrefs {
    std::map<int, int> type2PlayCount;  // library key to plays
};
// {"type2PlayCount":{"348180":2}}: keys in decimal.
void to_json(engine::Json& j, const SpecialLibraryPrefs& r);
void from_json(const engine::Json& j, SpecialLibraryPrefs& r);

// What the module asks of the bottle kinds and the special layouts; each may be
// left empty (nothing to prepare, nothing to reload).
struct SpecialLevelResources {
    // The bottle kinds of a play mode.
    std::function<std::vector<int>(GamePlayMode)> puzzleIds;
    std::function<void(int kind, bool highPriority)> preparePuzzle;
    // After a new copy of the sequence bundle (it holds the resource index).
    std::function<void()> reloadResInfo;
    // After a new copy of a mode's library bundle (it holds the mode's layout).
    std::function<void(GamePlayMode)> reloadModeLayout;
};

class WaterSpecialLevelSaveModule : public BaseModule {
public:
    static constexpr std::string_view kSaveKey = "SpecialLevelIndex";

    ~WaterSpecialLevelSaveModule() override;

    void Init() override;
    void Save() override;

    void ResetPlayCounts();
    int GetPlayCount(int key) const;
    void AddPlayCount(int key, int n);
    // The second sequence bundle for experiment group 2, asked anew each time.
    static std::string GetSpecialLibraryBundleId();
    static std::string GetLibraryBundleId(int mode);
    static int LibraryKeyWithoutMask(int mode, int rate) {
        return rate % 100 + mode * 100 + 300000;
    }

    // Downloads the sequence bundle unless it is current or on its way; a
    // failure is retried after the next win and the next manifest update.
    void EnsureLibraryBundle();
    // Prepares the mode's bottle kinds and downloads its library bundle once.
    void PrepareMode(GamePlayMode mode, bool highPriority);
    bool IsRetryingLibraryBundle() const { return retryLibraryBundle_; }
    bool IsPending(GamePlayMode mode) const {
        return pendingModes_.contains(static_cast<int>(mode));
    }

    void SetResources(SpecialLevelResources resources) { resources_ = std::move(resources); }
    const SpecialLibraryPrefs& Prefs() const { return prefs_; }

private:
    void Unsubscribe();

    SpecialLibraryPrefs prefs_;
    std::set<int> pendingModes_;
    bool retryLibraryBundle_ = false;
    SpecialLevelResources resources_;
    EventAction manifestHandler_;
    int winListener_ = -1;
    // Download callbacks may outlive the module (tests drop it); they check this.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game
