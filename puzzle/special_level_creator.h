#pragma once
// Turns a main level number into a level record: reads the level's sequence
// line, checks that the play mode's library and bottle kinds are downloaded,
// takes the library puzzle given by the number of earlier plays of that
// difficulty, falls back to other libraries when resources are missing, and
// builds the record from the mode's special configuration. Nothing when no
// level can be had (the level configuration then uses a built-in level).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/level_config.h"
#include "puzzle/special_layout_config.h"

namespace game {

// The record of a puzzle of a special mode, as a library line gives it:
// multi-high modes hide layers when sequenceMask is not 0; the others hide the
// layers of maskBits and keep sequenceMask as the record's mask layout id.
WaterLevelData BuildSpecialLevel(const SpecialModeConfig& config, int levelId, int seed,
                                 float winRate, const std::vector<int>& maskBits, int sequenceMask);

// The data around the creator; an empty function takes the default noted.
struct SpecialLevelInputs {
    LevelTextSource texts;  // default: the bundles through the cipher
    // Nothing for a mode without special configuration (no level then).
    std::function<std::optional<SpecialModeConfig>(GamePlayMode)> modeConfig;
    // The hidden-layer bits of a mask layout of a mode; default: none.
    std::function<std::optional<std::vector<int>>(GamePlayMode, int maskLayoutId)> maskBits;
    // Whether every bottle kind of the mode is downloaded; default: yes.
    std::function<bool(GamePlayMode)> bottleKindsReady;
    // Whether a library bundle is in the download cache in any version.
    std::function<bool(const std::string& bundleId)> libraryPresent;
    // A random integer in [low, high); default: a generator seeded once per run.
    std::function<int(int low, int high)> random;
};

class WaterSpecialLevelDataCreator : public ISpecialLevelSource {
public:
    static constexpr int kFallbackRate = 80;
    static constexpr GamePlayMode kFallbackMode = GamePlayMode::Special_piggy;
    static constexpr int kMaskLayoutIds = 9;  // 0 to 8

    explicit WaterSpecialLevelDataCreator(SpecialLevelInputs inputs);

    std::optional<SpecialLevel> CreateLevel(int level) override;
    bool IsResourceReady(GamePlayMode mode, int rate, int mask) override;
    void PrepareModes(int firstLevel, int count) override;
    void Init(int variant) override;
    bool HasLibrary(GamePlayMode mode) const override;
    void RemoveLibrary(GamePlayMode mode) override;

    // A library line and the key of the play count that chose it.
    struct PickedLine {
        std::string text;
        int libraryKey = 0;
    };

    bool IsLibraryReady(GamePlayMode mode, int rate, int mask);
    // Nothing (logged) when the file is missing or has no lines.
    std::optional<PickedLine> PickLibraryLine(GamePlayMode mode, int rate, int mask);
    std::optional<PickedLine> PickFallback(GamePlayMode mode, int rate);
    LevelSequence& Sequence() { return sequence_; }
    static const std::vector<GamePlayMode>& FallbackModes();

    static std::string GetLibraryBundleId(int mode) { return game::LibraryBundleId(mode); }
    static std::string GetLibraryFileName(int rate, int mask) {
        return game::LibraryFileName(rate, mask);
    }
    static int LibraryKey(int mode, int rate, int mask) {
        return game::LibraryKey(mode, rate, mask);
    }

private:
    std::optional<WaterLevelData> Build(const LibraryLine& line, int sequenceMask);

    SpecialLevelInputs inputs_;
    LevelSequence sequence_;
    int cachedGroup_ = 0;
    int libraryVariant_ = 0;
    std::map<int, LibraryInfo> libraries_;
};

}  // namespace game
