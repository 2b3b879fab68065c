/*
 * Finds the text line that belongs to a deliver level number and turns it into a level record with
 * its play mode. CreateLevel picks a file from FileIds and a line within it, gets the text from
 * texts_, splits the line into fields and asks WaterGamePlayAdapt how many places the mode has.
 * Bad input ends in an empty result, so callers must test it before use.
 */
#include "puzzle/deliver_level_creator.h"

#include "framework/debug_tool.h"
#include "puzzle/level_text.h"
#include "puzzle/water_game_play_adapt.h"

namespace game {

const std::vector<int>& WaterDeliverDataCreator::FileIds() {
    // The order and length of this list decide which line each level gets, so moving, adding or
    // removing an id renumbers levels.
    static const std::vector<int> ids{
        5001, 5016, 5060, 5003, 5004, 5005, 5006, 5032, 5026, 5066, 5011, 5076, 5017,
        5056, 5031, 5039, 5040, 5048, 5052, 5008, 5010, 5012, 5013, 5024, 5027, 5037,
        5038, 5047, 5049, 5050, 5051, 5054, 5023, 5042, 5022, 5025, 5046, 5028, 5034,
        5035, 5043, 5044, 5045, 5020, 5019, 5015, 5014, 5030, 5033, 5029, 5053, 5041,
        5018, 5036, 5007, 5009, 5021, 5068, 5069, 5070, 5072, 5074};
    return ids;
}

std::string WaterDeliverDataCreator::FileName(int fileId) {
    return std::to_string(fileId) + "levels.txt";
}

WaterDeliverDataCreator::WaterDeliverDataCreator(LevelTextSource texts)
    : texts_(texts ? std::move(texts) : BundleTextSource()) {}

std::optional<std::pair<WaterLevelData, GamePlayMode>> WaterDeliverDataCreator::CreateLevel(
    int level) {
    if (level < 1) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Deliver level {0} does not exist", level);
        return std::nullopt;
    }
    const int files = static_cast<int>(FileIds().size());
    const int fileId = FileIds()[(level - 1) % files];
    const int lineIndex = ((level - 1) / files) % LinesPerFile;
    const std::string name = FileName(fileId);
    std::optional<std::string> text = texts_(std::string(kDeliverLevelBundleId), name);
    if (!text)
        return std::nullopt;
    // These views point into text, which must stay alive and unchanged until the fields are copied
    // out. Blank lines do not count towards lineIndex.
    std::vector<std::string_view> lines;
    for (std::string_view line : SplitText(*text, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            lines.push_back(line);
    }
    if (lineIndex >= static_cast<int>(lines.size())) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Deliver level {0}: {1} has no line {2}",
                                  level, name, lineIndex);
        return std::nullopt;
    }
    const auto fields = SplitText(lines[lineIndex], '|');
    int levelId = 0;
    int capacity = 0;
    int offset = 0;
    if (fields.size() < 6 || !ReadWholeNumber(fields[0], levelId) ||
        !ReadWholeNumber(fields[1], capacity) || !ReadWholeNumber(fields[5], offset)) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Deliver level {0}: bad line in {1}", level,
                                  name);
        return std::nullopt;
    }
    // A sixth field of 3 gives mode 1103.
    const auto mode = static_cast<GamePlayMode>(1100 + offset);
    const int places = WaterGamePlayAdapt::GetDeliverBottleCount(mode);
    WaterLevelData record = WaterLevelData::Deliver(levelId, capacity, std::string(fields[3]),
                                                    std::string(fields[4]), places);
    return std::make_pair(std::move(record), mode);
}

}  // namespace game
