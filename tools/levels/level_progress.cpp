/*
 * Runs the game's own level creation over a set of in-memory level files and records the board it
 * makes for each main level from 1 upwards. The files become lookup functions over shared maps,
 * which the creator calls whenever it needs a text, a layout or a mask. The level source, the
 * experiment group and the play counts are global game state, so PlayThrough clears them before
 * and after a run, and two runs must not overlap. The text functions turn a set-up board into
 * strings that can be compared.
 */
#include "tools/levels/level_progress.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "engine/json.h"
#include "framework/base_module.h"
#include "puzzle/level_config.h"
#include "puzzle/model_hooks.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/special_level_creator.h"
#include "puzzle/water_special_level_save_module.h"
#include "tools/levels/level_solver.h"

namespace levelgen {
namespace {

// Gives the same group on every call, so the run follows the group passed to PlayThrough alone.
class FixedGroup : public game::ILevelExperiment {
public:
    explicit FixedGroup(int group) : group_(group) {}
    int GetLevelDifficultyGroup() override { return group_; }

private:
    int group_;
};

// The files as the game's creator reads them: every library bundle counts as
// downloaded, every bottle kind as present, and random tries take their lowest value.
game::SpecialLevelInputs FileInputs(const std::vector<ContentFile>& files) {
    // The maps are held by shared pointers because the lambdas below are stored in the result and
    // called after this function has returned.
    auto byName = std::make_shared<std::map<std::pair<std::string, std::string>, std::string>>();
    auto bundles = std::make_shared<std::set<std::string>>();
    for (const ContentFile& f : files) {
        (*byName)[{f.bundle, f.name}] = f.text;
        bundles->insert(f.bundle);
    }
    auto find = [byName](const std::string& bundle,
                         const std::string& name) -> std::optional<std::string> {
        auto it = byName->find({bundle, name});
        if (it == byName->end())
            return std::nullopt;
        return it->second;
    };
    game::SpecialLevelInputs inputs;
    inputs.texts = find;
    inputs.modeConfig = [find](game::GamePlayMode mode) -> std::optional<game::SpecialModeConfig> {
        const int number = static_cast<int>(mode);
        const auto text = find(LibraryBundleId(number), LayoutFileName(number));
        // A missing text and one the reader rejects both end as nullopt. The text is parsed anew
        // on each call, nothing is cached here.
        const auto layout = text ? ReadLayoutConfig(*text) : std::nullopt;
        if (!layout)
            return std::nullopt;
        return layout->modeConfig;
    };
    inputs.maskBits = [find](game::GamePlayMode mode, int id) -> std::optional<std::vector<int>> {
        const auto text = find(LibraryBundleId(static_cast<int>(mode)), MaskLayoutFileName(id));
        const auto mask = text ? ReadMaskLayout(*text) : std::nullopt;
        if (!mask)
            return std::nullopt;
        return mask->maskBits;
    };
    inputs.bottleKindsReady = [](game::GamePlayMode) { return true; };
    inputs.libraryPresent = [bundles](const std::string& id) { return bundles->contains(id); };
    inputs.random = [](int low, int) { return low; };
    return inputs;
}

void ResetGame() {
    game::WaterLevelsConfigManager::Reset();
    game::PuzzleModules::Reset();
    game::BaseModule::ResetDirtySet();
    game::ModelHooks::Reset();
}

}  // namespace

// A bottle of capacity 4 with colours 1, 1, 2 followed by an empty one gives "4:1,1,2,|4:|". The
// separators keep colours 1, 12 apart from 11, 2.
std::string BoardColours(const game::WaterGame& game) {
    std::string text;
    for (const game::BottleData& bottle : game.Bottles) {
        text += std::to_string(bottle.max_capacity) + ":";
        for (int colour : bottle.colorList)
            text += std::to_string(colour) + ",";
        text += "|";
    }
    return text;
}

std::string FullBoard(const game::WaterGame& game) {
    std::string text;
    for (const game::BottleData& bottle : game.Bottles)
        text += engine::dump_json(engine::Json(bottle)) + "\n";
    return text;
}

std::vector<ProgressLevel> PlayThrough(const std::vector<ContentFile>& files, int group,
                                       int levels) {
    ResetGame();
    game::ModelHooks::SetLevelExperiment(std::make_unique<FixedGroup>(group));
    auto creator = std::make_unique<game::WaterSpecialLevelDataCreator>(FileInputs(files));
    creator->Init(group);
    game::WaterLevelsConfigManager::SetSpecialLevelSource(std::move(creator));
    // As the game module starts level 1.
    game::PuzzleModules::SpecialLevelSave().ResetPlayCounts();
    std::vector<ProgressLevel> played;
    // The levels run in rising order on one creator, since the plays counted so far bear on the
    // library line a later level gets.
    for (int level = 1; level <= levels; ++level) {
        ProgressLevel out;
        out.level = level;
        game::GamePlayMode mode = game::GamePlayMode::Normal;
        const game::WaterLevelData record =
            game::WaterLevelsConfigManager::GetMainLevel(level, mode);
        game::WaterGame board;
        // A level that stays in Normal mode or that the game refuses keeps mode 0 and empty texts.
        // It is still added, so entry i is level i + 1.
        if (mode != game::GamePlayMode::Normal && SetupGame(board, record, mode)) {
            out.mode = static_cast<int>(mode);
            out.board = BoardColours(board);
            out.fullBoard = FullBoard(board);
        }
        played.push_back(std::move(out));
    }
    ResetGame();
    return played;
}

}  // namespace levelgen
