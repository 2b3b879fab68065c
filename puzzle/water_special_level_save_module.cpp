/*
 * Counts plays per library key and fetches the bundles that special levels need. Init readies the
 * layout config and the level source, loads the counts, requests the sequence bundle and
 * subscribes to manifest updates and wins, either of which can request it again. PrepareMode
 * fetches a single mode's library on demand. When a download succeeds, its callback drops data
 * loaded from the older copy and runs the reload hook, provided the module still exists.
 */
#include "puzzle/water_special_level_save_module.h"

#include <algorithm>
#include <cstdint>

#include "bundles/download_manager.h"
#include "bundles/remote_manifest.h"
#include "bundles/res_manager.h"
#include "framework/debug_tool.h"
#include "framework/json_util.h"
#include "framework/save_tool.h"
#include "puzzle/level_config.h"
#include "puzzle/level_text.h"
#include "puzzle/model_hooks.h"
#include "puzzle/special_layout_config.h"
#include "puzzle/special_level_creator.h"
#include "puzzle/water_game.h"
#include "puzzle/water_game_play_adapt.h"

namespace game {
namespace {

// The layout keeper's side of the module; hooks set by the caller are kept.
void FillResourceDefaults(SpecialLevelResources& r) {
    // Init calls this, so hooks passed to SetResources beforehand survive and only the gaps are
    // filled. preparePuzzle gets no default; without it PrepareMode skips the bottle kinds.
    if (!r.puzzleIds)
        r.puzzleIds = [](GamePlayMode mode) {
            return SpecialLayoutConfigManger::GetPuzzleIds(mode).value_or(std::vector<int>());
        };
    if (!r.reloadResInfo)
        r.reloadResInfo = [] { SpecialLayoutConfigManger::ReloadResInfo(); };
    if (!r.reloadModeLayout)
        r.reloadModeLayout = [](GamePlayMode mode) {
            // The two refreshes below run only after the layout has loaded; on failure the mode's
            // present settings are left as they are.
            if (!SpecialLayoutConfigManger::LoadLayoutConfig(mode))
                return;
            GamePlayConst::RefreshSpecialModeConfig(mode);
            WaterGamePlayAdapt::RefreshModeAdaptConfig(mode);
        };
}

}  // namespace

void to_json(engine::Json& j, const SpecialLibraryPrefs& r) {
    // JSON object names are text, so the int keys are written in decimal and from_json parses them
    // back.
    engine::Json counts = engine::Json::object();
    for (const auto& [key, count] : r.type2PlayCount)
        counts[std::to_string(key)] = count;
    j = engine::Json::object();
    j["type2PlayCount"] = std::move(counts);
}

void from_json(const engine::Json& j, SpecialLibraryPrefs& r) {
    if (!j.is_object())
        throw JsonParseError("play counts are not an object");
    // Old counts go first, so a save without type2PlayCount leaves none instead of a mix. A name
    // that is not a whole number, or a count such as 2.5, throws rather than being skipped.
    r.type2PlayCount.clear();
    auto it = j.find("type2PlayCount");
    if (it == j.end() || !it->is_object())
        return;
    for (const auto& [name, value] : it->items()) {
        int key = 0;
        if (!ReadWholeNumber(std::string_view(name), key) || !value.is_number_integer())
            throw JsonParseError("bad play count " + name);
        r.type2PlayCount[key] = value.get<int>();
    }
}

WaterSpecialLevelSaveModule::~WaterSpecialLevelSaveModule() {
    *alive_ = false;
    Unsubscribe();
}

void WaterSpecialLevelSaveModule::Unsubscribe() {
    if (manifestHandler_)
        RemoteManifest::OnRemoteMainifestUpdateComplete().Remove(manifestHandler_);
    // Resetting both handles makes a repeated call harmless, which Init and the destructor rely
    // on.
    manifestHandler_ = EventAction();
    if (winListener_ >= 0)
        WaterGame::RemoveGameWinListener(winListener_);
    winListener_ = -1;
}

void WaterSpecialLevelSaveModule::Init() {
    BaseModule::Init();
    const int group = ModelHooks::LevelExperiment().GetLevelDifficultyGroup();
    SpecialLayoutConfigManger::Init(group);
    // Main levels come from the special-level generator once this module runs.
    if (!WaterLevelsConfigManager::SpecialLevelSource())
        WaterLevelsConfigManager::SetSpecialLevelSource(
            std::make_unique<WaterSpecialLevelDataCreator>(SpecialLevelInputs()));
    WaterLevelsConfigManager::SpecialLevelSource()->Init(group);
    FillResourceDefaults(resources_);
    prefs_ = LoadSaveData<SpecialLibraryPrefs>(kSaveKey, "SpecialLibraryPrefs");
    // Cleared before the request, so that a failure reported by it is not wiped out again.
    retryLibraryBundle_ = false;
    EnsureLibraryBundle();
    // Ends the subscriptions of an earlier Init; otherwise a second one would overwrite the
    // handles and leave the old handlers attached with no way to remove them.
    Unsubscribe();
    manifestHandler_ = EventAction([this] { EnsureLibraryBundle(); });
    RemoteManifest::OnRemoteMainifestUpdateComplete().Add(manifestHandler_);
    winListener_ = WaterGame::AddGameWinListener([this](WaterGame&) {
        // A win asks again only after a failed download, while a manifest update always asks, as
        // the bundle on hand may no longer be the current one.
        if (retryLibraryBundle_)
            EnsureLibraryBundle();
    });
}

void WaterSpecialLevelSaveModule::EnsureLibraryBundle() {
    const std::string bundleId = GetSpecialLibraryBundleId();
    if (DownloadManager::ExistBundleCurrent(bundleId) ||
        DownloadManager::CheckIsDownloading(bundleId))
        return;
    // The callbacks hold the flag weakly: once the module is destroyed the pointer has expired or
    // the flag reads false, and they return before touching a member.
    std::weak_ptr<bool> alive = alive_;
    DownloadManager::DownloadInMemory(
        bundleId, true,
        [this, alive](const std::string& id) {
            if (alive.expired() || !*alive.lock())
                return;
            retryLibraryBundle_ = false;
            ResManager::ReleaseBundle(id);  // the next load reads the new copy
            if (resources_.reloadResInfo)
                resources_.reloadResInfo();
        },
        [this, alive](const std::string& id) {
            if (alive.expired() || !*alive.lock())
                return;
            DebugTool::LogWarningFormat(DebugTag::GamePlay, "Level sequence {0} not downloaded",
                                        id);
            retryLibraryBundle_ = true;
        });
}

void WaterSpecialLevelSaveModule::PrepareMode(GamePlayMode mode, bool highPriority) {
    if (resources_.puzzleIds && resources_.preparePuzzle) {
        for (int kind : resources_.puzzleIds(mode))
            if (kind != 0)
                resources_.preparePuzzle(kind, highPriority);
    }
    const int number = static_cast<int>(mode);
    const std::string path = GetLibraryBundleId(number);
    if (DownloadManager::ExistBundleCurrent(path) || pendingModes_.contains(number))
        return;
    // Marked before the download starts, so further calls for this mode return above while it
    // runs. Both callbacks remove the mark, so after a failure a later call can try again.
    pendingModes_.insert(number);
    std::weak_ptr<bool> alive = alive_;
    DownloadManager::Download(
        path, highPriority,
        [this, alive, mode, number](const std::string& id) {
            if (alive.expired() || !*alive.lock())
                return;
            // A library the source already holds came from the older copy, so its bundle is
            // released and the library removed; otherwise the source would keep serving it.
            ISpecialLevelSource* source = WaterLevelsConfigManager::SpecialLevelSource();
            if (source && source->HasLibrary(mode)) {
                ResManager::ReleaseBundle(id);
                source->RemoveLibrary(mode);
            }
            if (resources_.reloadModeLayout)
                resources_.reloadModeLayout(mode);
            pendingModes_.erase(number);
        },
        [this, alive, number](const std::string&) {
            if (alive.expired() || !*alive.lock())
                return;
            pendingModes_.erase(number);
        });
}

void WaterSpecialLevelSaveModule::Save() {
    // Writes all counts under the key that Init loads them from.
    SaveTool::SetString(kSaveKey, JsonUtil::ToJson(prefs_));
}

void WaterSpecialLevelSaveModule::ResetPlayCounts() {
    prefs_.type2PlayCount.clear();
    MarkDirty();
}

int WaterSpecialLevelSaveModule::GetPlayCount(int key) const {
    // Uses find because operator[] would add an entry for a mere query; a key never played counts
    // as 0.
    auto it = prefs_.type2PlayCount.find(key);
    return it == prefs_.type2PlayCount.end() ? 0 : it->second;
}

void WaterSpecialLevelSaveModule::AddPlayCount(int key, int n) {
    // Counts come from the stored settings; one at the limit of an int stays there.
    int& count = prefs_.type2PlayCount[key];
    // A new key starts at 0. The sum is made in 64 bits because int overflow is undefined:
    // 2147483647 plus 1 is clamped to 2147483647. A negative n lowers the count.
    count = static_cast<int>(std::clamp<int64_t>(int64_t{count} + n, INT32_MIN, INT32_MAX));
    MarkDirty();
}

std::string WaterSpecialLevelSaveModule::GetSpecialLibraryBundleId() {
    return std::string(ModelHooks::LevelExperiment().GetLevelDifficultyGroup() == 2
                           ? kSequenceBundleIdB
                           : kSequenceBundleId);
}

std::string WaterSpecialLevelSaveModule::GetLibraryBundleId(int mode) {
    return LibraryBundleId(mode);
}

}  // namespace game
