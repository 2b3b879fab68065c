#pragma once
// The downloaded data of the special-shape play modes: the resource index (which
// bottle kinds each mode uses), each mode's layout file (board positions and
// the rules of its high bottles) and its mask layouts. SpecialLayoutConfigManger
// keeps them for the process; every text is deciphered and read as JSON.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/math2d.h"
#include "puzzle/game_modes.h"
#include "puzzle/level_config.h"

namespace game {

inline constexpr std::string_view kBottleBundlePrefix = "remote/pathbottle/pz";

struct SpecialLayoutInfo {
    float rowsCount = 0;
    float colsCount = 0;
    float extraScale = 1;
    float xOffset = 0;
    float yOffset = 0;
    std::vector<float> xPoses;  // column of each bottle
    std::vector<float> yPoses;  // row of each bottle, in slot heights
    std::vector<float> multiHighScale;
};
void to_json(engine::Json& j, const SpecialLayoutInfo& r);
void from_json(const engine::Json& j, SpecialLayoutInfo& r);

struct SpecialModeConfig {
    int HighCapacity = 0;
    int HighBottleCount = 0;
    int HighBegin = 0;
    int TargetIndex = 0;
    float BackOffset = 0;
    int pzID = 0;
    engine::Color SpecifyColor{0, 0, 0, 0};
    engine::Color SpecifyLightColor{0, 0, 0, 0};
    int LowCapacity = 0;
    int LowCount = 0;
    std::vector<int> ColorGroup;
    bool isMultiHigh = false;
    std::vector<int> multiHighTargetColors;
    std::vector<int> multiHighCapacity;
    std::vector<int> multiHighBegin;
    std::vector<int> multiHighTargetIndex;
    std::vector<int> multiHighBackOffset;
    std::vector<int> multiHighPzId;

    // The high-bottle number of a board index; built on first use.
    bool TryGetHighIndex(int boardIndex, int& highIndex) const;
    // The first colour whose bottles' worth fills the high bottle; 0 for none.
    int SpecialBottleColorId() const;
    bool HasSpecifyColors() const { return SpecifyColor.a != 0 && SpecifyLightColor.a != 0; }

private:
    mutable std::optional<std::map<int, int>> viewIdx2HighIdx;
};
void to_json(engine::Json& j, const SpecialModeConfig& r);
void from_json(const engine::Json& j, SpecialModeConfig& r);

struct SpecialLayoutConfig {
    int mode = 0;
    SpecialLayoutInfo layoutInfo;
    SpecialModeConfig modeConfig;
};
void to_json(engine::Json& j, const SpecialLayoutConfig& r);
void from_json(const engine::Json& j, SpecialLayoutConfig& r);

struct MaskLayout {
    std::vector<int> maskBits;  // per board index
};
void to_json(engine::Json& j, const MaskLayout& r);
void from_json(const engine::Json& j, MaskLayout& r);

// Where the manager's texts come from; tests replace it.
struct SpecialLayoutSources {
    LevelTextSource texts;  // default: bundles through the cipher
    std::function<bool(const std::string& bundleId)>
        present;                                 // default: download cache, any version
    std::function<std::string()> resInfoBundle;  // default: the special-level module's bundle
};

class SpecialLayoutConfigManger {
public:
    static void Init(int variant);
    static void ReloadResInfo();
    static bool IsSpecialResPuzzle(int pzId);
    static std::optional<std::vector<int>> GetPuzzleIds(GamePlayMode mode);
    static bool TryGetLayoutConfig(GamePlayMode mode, SpecialLayoutConfig& config);
    static bool TryGetLayoutInfo(GamePlayMode mode, SpecialLayoutInfo& layoutInfo);
    static bool TryGetModeConfig(GamePlayMode mode, SpecialModeConfig& modeConfig);
    static bool LoadLayoutConfig(GamePlayMode mode);
    static std::optional<MaskLayout> GetMaskLayout(GamePlayMode mode, int maskLayoutId);

    static std::string GetModeBundleId(GamePlayMode mode);
    static std::string GetLayoutFileName(GamePlayMode mode);
    static std::string GetMaskLayoutFileName(int maskLayoutId);

    static int LibraryVariant();
    static const SpecialResInfo& ResInfo();
    // Every state dropped; the sources go back to their defaults unless given.
    static void Reset(SpecialLayoutSources sources = {});
};

}  // namespace game
