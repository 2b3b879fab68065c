/*
 * Keeps the undo history as two parallel lists, the records and their JSON texts, which the
 * methods here change together so that entry i of one describes entry i of the other. Saving
 * writes only the texts; loading reads them back and rebuilds the records from them. Push and Pop
 * work at the end, so the latest pour is undone first.
 */
#include "puzzle/water_operate.h"

#include "framework/debug_tool.h"
#include "puzzle/json_fields.h"

namespace game {
namespace {

// The same text the JSON writer gives, without building a JSON value per pour.
std::string CompactText(const WaterOperate& op) {
    std::string text = "{\"type\":";
    text += std::to_string(static_cast<int>(op.type));
    text += ",\"bottle_idx_minus\":";
    text += std::to_string(op.bottle_idx_minus);
    text += ",\"bottle_idx_add\":";
    text += std::to_string(op.bottle_idx_add);
    text += ",\"change_count\":";
    text += std::to_string(op.change_count);
    text += ",\"color_code\":";
    text += std::to_string(op.color_code);
    text += '}';
    return text;
}

}  // namespace

// The type read from a save is a plain cast from a number, so it may have no name here; a value of
// 7 gives "7".
std::string WaterOperateTypeName(WaterOperateType type) {
    if (type == WaterOperateType::Pour)
        return "Pour";
    return std::to_string(static_cast<int>(type));
}

void to_json(engine::Json& j, const WaterOperate& op) {
    j = engine::Json::object();
    j["type"] = static_cast<int>(op.type);
    j["bottle_idx_minus"] = op.bottle_idx_minus;
    j["bottle_idx_add"] = op.bottle_idx_add;
    j["change_count"] = op.change_count;
    j["color_code"] = op.color_code;
}

void from_json(const engine::Json& j, WaterOperate& op) {
    op.type = static_cast<WaterOperateType>(engine::json_get(j, "type", 0));
    op.bottle_idx_minus = engine::json_get(j, "bottle_idx_minus", 0);
    op.bottle_idx_add = engine::json_get(j, "bottle_idx_add", 0);
    op.change_count = engine::json_get(j, "change_count", 0);
    op.color_code = engine::json_get(j, "color_code", 0);
}

void WaterPlayOpStack::Push(const WaterOperate& op) {
    operateStack_.push_back(op);
    opSaveStrList.push_back(CompactText(op));
}

std::optional<WaterOperate> WaterPlayOpStack::Pop() {
    if (operateStack_.empty())
        return std::nullopt;
    // opSaveStrList is public and can be changed apart from the records, so it gets its own check:
    // pop_back on an empty vector is undefined.
    if (!opSaveStrList.empty())
        opSaveStrList.pop_back();
    WaterOperate op = operateStack_.back();
    operateStack_.pop_back();
    return op;
}

void WaterPlayOpStack::Clear() {
    operateStack_.clear();
    opSaveStrList.clear();
}

void WaterPlayOpStack::SwapBottleIndices(int a, int b) {
    if (a == b)
        return;
    // The else matters: with two separate ifs, an index equal to a would become b and then turn
    // straight back. Swapping 2 and 5 makes a pour from 2 to 5 one from 5 to 2.
    auto remap = [a, b](int& index) {
        if (index == a)
            index = b;
        else if (index == b)
            index = a;
    };
    opSaveStrList.clear();
    for (WaterOperate& op : operateStack_) {
        remap(op.bottle_idx_minus);
        remap(op.bottle_idx_add);
        opSaveStrList.push_back(CompactText(op));
    }
}

void WaterPlayOpStack::RebuildFromSaved() {
    operateStack_.clear();
    // Collects only the texts that gave a record, so both lists stay the same length: of three
    // texts with a bad second one, the first and third remain in each, and Pop still removes a
    // matching pair.
    std::vector<std::string> kept;
    kept.reserve(opSaveStrList.size());
    for (const auto& text : opSaveStrList) {
        auto parsed = engine::parse_json(text);
        if (!parsed || !parsed->is_object()) {
            DebugTool::LogErrorFormat(DebugTag::GamePlay, "RebuildFromSaved: bad record {0}", text);
            continue;
        }
        operateStack_.push_back(parsed->get<WaterOperate>());
        kept.push_back(text);
    }
    opSaveStrList = std::move(kept);
}

void to_json(engine::Json& j, const WaterPlayOpStack& stack) {
    j = engine::Json::object();
    j["opSaveStrList"] = stack.opSaveStrList;
}

void from_json(const engine::Json& j, WaterPlayOpStack& stack) {
    stack.opSaveStrList = ReadTextList(j, "opSaveStrList");
    stack.RebuildFromSaved();
}

}  // namespace game
