#pragma once
// The undo records of the water game: one WaterOperate per successful pour, on
// a stack that also keeps each record's JSON text so it can be saved and rebuilt.

#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"

namespace game {

enum class WaterOperateType { Pour = 0 };

// The enumeration's name, or the number for a value it does not name.
std::string WaterOperateTypeName(WaterOperateType type);

struct WaterOperate {
    WaterOperateType type = WaterOperateType::Pour;
    int bottle_idx_minus = 0;  // the source
    int bottle_idx_add = 0;    // the target
    int change_count = 0;
    int color_code = 0;

    WaterOperate() = default;
    WaterOperate(WaterOperateType type, int bottle_idx_minus, int bottle_idx_add, int change_count,
                 int color_code)
        : type(type),
          bottle_idx_minus(bottle_idx_minus),
          bottle_idx_add(bottle_idx_add),
          change_count(change_count),
          color_code(color_code) {}

    bool operator==(const WaterOperate&) const = default;
};

void to_json(engine::Json& j, const WaterOperate& op);
void from_json(const engine::Json& j, WaterOperate& op);

class WaterPlayOpStack {
public:
    // Saved: the compact JSON of each record, oldest first.
    std::vector<std::string> opSaveStrList;

    void Push(const WaterOperate& op);
    std::optional<WaterOperate> Pop();
    void Clear();
    // Rebuilds the records from opSaveStrList; a text that is not a record is
    // logged and dropped, so a damaged save keeps its good entries.
    void RebuildFromSaved();
    // After two bottles changed places: every record and its text names the
    // bottles by their new indices, so an undo still reaches the right pair.
    void SwapBottleIndices(int a, int b);

    int Count() const { return static_cast<int>(operateStack_.size()); }
    bool IsEmpty() const { return operateStack_.empty(); }
    const std::vector<WaterOperate>& Records() const { return operateStack_; }

private:
    std::vector<WaterOperate> operateStack_;
};

void to_json(engine::Json& j, const WaterPlayOpStack& stack);
// Reads the texts and rebuilds the records.
void from_json(const engine::Json& j, WaterPlayOpStack& stack);

}  // namespace game
