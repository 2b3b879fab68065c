/*
 * Both readers go through Parse, which turns text into a value, nullopt for no record, or a
 * JsonParseError; JsonToList then checks the shape itself.
 */
#include "framework/json_util.h"

#include <algorithm>
#include <cctype>

namespace game {

std::optional<engine::Json> JsonUtil::Parse(std::string_view text) {
    // all_of holds for an empty text too, so that counts as blank. isspace is undefined for
    // negative values, hence the cast.
    const bool blank = std::all_of(text.begin(), text.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) != 0;
    });
    if (blank)
        return std::nullopt;
    std::optional<engine::Json> value = engine::parse_json(text);
    if (!value)
        throw JsonParseError("JSON parse error");
    if (value->is_null())
        return std::nullopt;
    return value;
}

std::string JsonUtil::ListToJson(const std::vector<std::string>& list) {
    // Written straight from the caller's list: no wrapper is made or kept.
    engine::Json out = engine::Json::object();
    out["list"] = list;
    return engine::dump_json(out);
}

std::optional<std::vector<std::string>> JsonUtil::JsonToList(std::string_view text) {
    std::optional<engine::Json> value = Parse(text);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        throw JsonParseError("JSON must represent an object type");
    std::vector<std::string> list;
    auto member = value->find("list");
    // A missing or null member still means a record was given: {} yields an empty list, while null
    // yields nullopt.
    if (member == value->end() || member->is_null())
        return list;
    if (!member->is_array())
        throw JsonParseError("member \"list\" is not an array");
    list.reserve(member->size());
    // One wrong item rejects the whole list; no partial list is returned.
    for (const auto& item : *member) {
        if (!item.is_string())
            throw JsonParseError("member \"list\" holds a value that is not a text");
        list.push_back(item.get<std::string>());
    }
    return list;
}

}  // namespace game
