/*
 * Builds the special level for a level number. The level sequence names a mode, a win rate and a
 * mask; if that library and its bottle kinds are ready, a line is picked by play count, otherwise
 * a fallback library is tried. The line is then parsed and combined with the configuration of its
 * own mode into a level record. Library indexes are cached per mode until RemoveLibrary, and the
 * sequence is renewed by Init or when the experiment group changes. Outside data comes through
 * replaceable inputs, except for the play counts, the experiment group and the sequence's bundle
 * id.
 */
#include "puzzle/special_level_creator.h"

#include <random>

#include "bundles/download_manager.h"
#include "framework/debug_tool.h"
#include "puzzle/model_hooks.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/special_layout_config.h"
#include "puzzle/water_special_level_save_module.h"

namespace game {
namespace {

std::optional<SpecialModeConfig> ShippedModeConfig(GamePlayMode mode) {
    const SpecialModeConfig* config = GamePlayConst::GetSpecialModeConfig(mode);
    return config ? std::optional<SpecialModeConfig>(*config) : std::nullopt;
}

// A kind is downloaded when its bundle is in the cache in its current version;
// a mode the resource index does not list cannot be built.
bool BottleKindsDownloaded(GamePlayMode mode) {
    const std::optional<std::vector<int>> kinds = SpecialLayoutConfigManger::GetPuzzleIds(mode);
    if (!kinds)
        return false;
    for (int kind : *kinds) {
        // Kind 0 needs no bundle. For kinds {0, 12} just the bundle ending in pz12 is looked up,
        // and an empty list counts as ready.
        if (kind != 0 && !DownloadManager::ExistBundleCurrent(std::string(kBottleBundlePrefix) +
                                                              std::to_string(kind)))
            return false;
    }
    return true;
}

SpecialLevelInputs WithDefaults(SpecialLevelInputs inputs) {
    if (!inputs.texts)
        inputs.texts = BundleTextSource();
    if (!inputs.modeConfig)
        inputs.modeConfig = ShippedModeConfig;
    if (!inputs.maskBits)
        inputs.maskBits = [](GamePlayMode mode, int id) -> std::optional<std::vector<int>> {
            if (auto layout = GamePlayConst::GetMaskLayout(mode, id))
                return std::move(layout->maskBits);
            return std::nullopt;
        };
    if (!inputs.bottleKindsReady)
        inputs.bottleKindsReady = BottleKindsDownloaded;
    if (!inputs.libraryPresent)
        inputs.libraryPresent = [](const std::string& id) {
            return DownloadManager::ExistBundle(id, true);
        };
    if (!inputs.random) {
        // The range is half-open, [low, high), so low must be below high. The engine sits behind a
        // shared pointer so that copies of this function advance one sequence instead of each
        // replaying the same numbers.
        inputs.random = [engine = std::make_shared<std::mt19937>(std::random_device()())](
                            int low, int high) {
            return std::uniform_int_distribution<int>(low, high - 1)(*engine);
        };
    }
    return inputs;
}

std::string ModeName(GamePlayMode mode) {
    return GamePlayModeName(mode);
}

}  // namespace

WaterLevelData BuildSpecialLevel(const SpecialModeConfig& config, int levelId, int seed,
                                 float winRate, const std::vector<int>& maskBits,
                                 int sequenceMask) {
    // A multi-high level takes from the mask only whether there is one, and maskBits is ignored. A
    // single-high level receives both the bits and the mask id.
    if (config.isMultiHigh)
        return WaterLevelData::MultiHigh(
            levelId, seed, config.multiHighBegin, config.multiHighCapacity,
            config.multiHighTargetColors, config.multiHighTargetIndex, config.LowCapacity,
            config.LowCount, sequenceMask != 0, winRate, config.ColorGroup);
    return WaterLevelData::SingleHigh(levelId, seed, config.HighCapacity, config.HighBottleCount,
                                      config.HighBegin, config.LowCapacity, config.LowCount,
                                      winRate, config.ColorGroup, config.SpecialBottleColorId(),
                                      config.TargetIndex, maskBits, sequenceMask);
}

const std::vector<GamePlayMode>& WaterSpecialLevelDataCreator::FallbackModes() {
    static const std::vector<GamePlayMode> modes = [] {
        std::vector<GamePlayMode> out;
        // Each family number is the first of five consecutive modes, so 481 stands for 481 to 485.
        // The 15 families give 75 modes.
        for (int family :
             {481, 491, 401, 521, 271, 581, 591, 531, 291, 381, 431, 471, 561, 571, 351})
            for (int variant = 0; variant < 5; ++variant)
                out.push_back(static_cast<GamePlayMode>(family + variant));
        return out;
    }();
    return modes;
}

WaterSpecialLevelDataCreator::WaterSpecialLevelDataCreator(SpecialLevelInputs inputs)
    : inputs_(WithDefaults(std::move(inputs))), sequence_(inputs_.texts, [] {
          return WaterSpecialLevelSaveModule::GetSpecialLibraryBundleId();
      }) {}

void WaterSpecialLevelDataCreator::Init(int variant) {
    libraryVariant_ = variant;
    sequence_.Renew();
}

bool WaterSpecialLevelDataCreator::HasLibrary(GamePlayMode mode) const {
    return libraries_.contains(static_cast<int>(mode));
}

void WaterSpecialLevelDataCreator::RemoveLibrary(GamePlayMode mode) {
    // The next IsLibraryReady for this mode reads the index again, which is needed once its bundle
    // has changed.
    libraries_.erase(static_cast<int>(mode));
}

bool WaterSpecialLevelDataCreator::IsLibraryReady(GamePlayMode mode, int rate, int mask) {
    const int number = static_cast<int>(mode);
    // Presence is tested on each call, even when the index is cached. An index that cannot be read
    // is not remembered, so a later call tries again.
    if (!inputs_.libraryPresent(LibraryBundleId(number)))
        return false;
    auto it = libraries_.find(number);
    if (it == libraries_.end()) {
        auto info = ReadLibraryInfo(inputs_.texts, number);
        if (!info)
            return false;
        it = libraries_.emplace(number, std::move(*info)).first;
    }
    return it->second.Count(LibraryKey(number, rate, mask)) > 0;
}

bool WaterSpecialLevelDataCreator::IsResourceReady(GamePlayMode mode, int rate, int mask) {
    const bool library = IsLibraryReady(mode, rate, mask);
    if (!library)
        DebugTool::LogWarning(DebugTag::GamePlay, "LevelRes Not Ready:" + ModeName(mode) +
                                                      " WinRate:" + std::to_string(rate));
    // Checked even when the library is not ready, so the log names both missing parts.
    const bool kinds = inputs_.bottleKindsReady(mode);
    if (!kinds)
        DebugTool::LogWarning(DebugTag::GamePlay, "PzRes Not Ready:" + ModeName(mode));
    return library && kinds;
}

std::optional<WaterSpecialLevelDataCreator::PickedLine>
WaterSpecialLevelDataCreator::PickLibraryLine(GamePlayMode mode, int rate, int mask) {
    const int number = static_cast<int>(mode);
    auto file =
        ReadLevelsConfig(inputs_.texts, LibraryBundleId(number), LibraryFileName(rate, mask));
    if (!file) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Library {0}/{1} missing",
                                  LibraryBundleId(number), LibraryFileName(rate, mask));
        return std::nullopt;
    }
    // An empty file must stop here, since the line choice below divides by the number of lines.
    if (file->levels.empty()) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Library {0}/{1} has no lines",
                                  LibraryBundleId(number), LibraryFileName(rate, mask));
        return std::nullopt;
    }
    const int key = LibraryKey(number, rate, mask);
    const int plays = PuzzleModules::SpecialLevelSave().GetPlayCount(key);
    const int size = static_cast<int>(file->levels.size());
    return PickedLine{file->levels[((plays % size) + size) % size], key};
}

std::optional<WaterSpecialLevelDataCreator::PickedLine> WaterSpecialLevelDataCreator::PickFallback(
    GamePlayMode mode, int rate) {
    // Stays with the wanted mode and rate first, trying up to five random masks. The draws are
    // independent, so a mask can come up twice.
    for (int i = 0; i < 5; ++i) {
        const int mask = inputs_.random(0, kMaskLayoutIds);
        if (IsLibraryReady(mode, rate, mask))
            return PickLibraryLine(mode, rate, mask);
    }
    const auto& modes = FallbackModes();
    // Five random modes at the wanted rate, then five at kFallbackRate. If none has a library, the
    // fixed last choice below is read without a readiness check and may still give nothing.
    for (int tryRate : {rate, kFallbackRate}) {
        for (int i = 0; i < 5; ++i) {
            const GamePlayMode other = modes[inputs_.random(0, static_cast<int>(modes.size()))];
            const int mask = inputs_.random(0, kMaskLayoutIds);
            if (IsLibraryReady(other, tryRate, mask))
                return PickLibraryLine(other, tryRate, mask);
        }
    }
    return PickLibraryLine(kFallbackMode, kFallbackRate, 0);
}

std::optional<WaterLevelData> WaterSpecialLevelDataCreator::Build(const LibraryLine& line,
                                                                  int sequenceMask) {
    // Looked up by the line's mode, which after a fallback can differ from the one the sequence
    // asked for.
    const std::optional<SpecialModeConfig> config = inputs_.modeConfig(line.mode);
    if (!config) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "No special configuration of {0}",
                                  ModeName(line.mode));
        return std::nullopt;
    }
    // Hidden layers follow the library line's mask layout; the record keeps the sequence's id.
    const std::vector<int> bits =
        line.mask == 0 || config->isMultiHigh
            ? std::vector<int>()
            : inputs_.maskBits(line.mode, line.mask).value_or(std::vector<int>());
    return BuildSpecialLevel(*config, line.levelId, line.seed, line.winRate, bits, sequenceMask);
}

std::optional<SpecialLevel> WaterSpecialLevelDataCreator::CreateLevel(int level) {
    const int group = ModelHooks::LevelExperiment().GetLevelDifficultyGroup();
    // The sequence may depend on the group, so it is renewed before the line for this level is
    // read.
    if (group != cachedGroup_) {
        sequence_.Renew();
        cachedGroup_ = group;
    }
    const std::optional<SequenceLine> sequenceLine = sequence_.GetSequenceLine(level);
    if (!sequenceLine)
        return std::nullopt;
    const auto [mode, rate, mask] = *sequenceLine;
    std::optional<PickedLine> picked;
    if (IsResourceReady(mode, rate, mask)) {
        picked = PickLibraryLine(mode, rate, mask);
    } else {
        DebugTool::LogWarningFormat(DebugTag::GamePlay,
                                    "{0} Res Not Ready:{1} Rate:{2} MaskLayoutId:{3}", level,
                                    ModeName(mode), rate, mask);
        picked = PickFallback(mode, rate);
    }
    if (!picked)
        return std::nullopt;
    const std::optional<LibraryLine> line = ParseLibraryLine(picked->text);
    if (!line) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Library line of level {0} is bad: {1}",
                                  level, picked->text);
        return std::nullopt;
    }
    std::optional<WaterLevelData> record = Build(*line, mask);
    if (!record)
        return std::nullopt;
    // Carries the mode actually built and the key of the library used, so that the caller can tell
    // a fallback from the planned level.
    return SpecialLevel{std::move(*record), line->mode, picked->libraryKey};
}

void WaterSpecialLevelDataCreator::PrepareModes(int firstLevel, int count) {
    // Runs from the farthest level to the nearest, with the flag true for the nearest three. For
    // firstLevel 20 and count 5 the order is 24, 23, 22, 21, 20, and the flag is set from 22 on.
    // Levels without a sequence line are skipped.
    for (int i = count; i >= 1; --i) {
        if (auto line = sequence_.GetSequenceLine(firstLevel + i - 1))
            PuzzleModules::SpecialLevelSave().PrepareMode(line->mode, i < 4);
    }
}

}  // namespace game
