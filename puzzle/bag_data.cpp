/*
 * Saves a bag as a flat JSON object and loads it with the same values a default-built bag has for
 * missing keys: index 0, colour -1, not valid.
 */
#include "puzzle/bag_data.h"

namespace game {

void to_json(engine::Json& j, const BagData& bag) {
    j = engine::Json::object();
    j["index"] = bag.index;
    j["color"] = bag.color;
    j["isValid"] = bag.isValid;
}

void from_json(const engine::Json& j, BagData& bag) {
    bag.index = engine::json_get(j, "index", 0);
    bag.color = engine::json_get(j, "color", -1);
    bag.isValid = engine::json_get(j, "isValid", false);
}

}  // namespace game
