#pragma once
// The game's typed JSON reads and writes of records, and the one conversion the
// record mapping cannot do alone: a bare list of texts, written as {"list":[...]}.
//
// Records map to JSON through nlohmann's to_json / from_json (members in
// declaration order). Text that is not JSON, or not of the record's shape,
// throws JsonParseError; callers catch it and fall back to a default.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"

namespace game {

class JsonParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonUtil {
public:
    // Not indented.
    static std::string ListToJson(const std::vector<std::string>& list);
    // nullopt for an empty text (or "null"); an object without "list" gives an
    // empty list; anything else that is not the form above throws.
    static std::optional<std::vector<std::string>> JsonToList(std::string_view text);

    // nullopt for an empty text (or "null"): the parse yields no record.
    template <typename T>
    static std::optional<T> FromJson(std::string_view text) {
        std::optional<engine::Json> value = Parse(text);
        if (!value)
            return std::nullopt;
        try {
            return value->template get<T>();
        } catch (const nlohmann::json::exception& e) {
            throw JsonParseError(e.what());
        }
    }

    template <typename T>
    static std::string ToJson(const T& record, bool indented = false) {
        return engine::dump_json(engine::Json(record), indented ? 4 : -1);
    }

private:
    // nullopt for a text with no record; throws for text that is not JSON.
    static std::optional<engine::Json> Parse(std::string_view text);
};

}  // namespace game
