/*
 * Fixes the text format of JsonUtil and its rules for reading. Lists of strings are wrapped in an
 * object under "list", and other types go through their to_json and from_json functions. Blank
 * text yields no value, while damaged or wrongly typed text throws JsonParseError.
 */
#include "framework/json_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::JsonParseError;
using game::JsonUtil;

struct Record {
    // A default other than 0 lets the tests tell a missing member from a zeroed one.
    int level = 1;
    std::string name;
    std::vector<int> stars;
};
// Has to stay in the namespace of Record, where argument-dependent lookup finds it. The order of
// members here is their order in the written text.
void to_json(engine::Json& j, const Record& r) {
    j = engine::Json{{"level", r.level}, {"name", r.name}, {"stars", r.stars}};
}
void from_json(const engine::Json& j, Record& r) {
    // Missing members take the defaults of a fresh Record, whatever r held before. A member of the
    // wrong type still throws.
    Record fallback;
    r.level = j.value("level", fallback.level);
    r.name = j.value("name", fallback.name);
    r.stars = j.value("stars", fallback.stars);
}

TEST(JsonUtilTest, ListRoundTripKeepsOrderRepeatsAndEmptyTexts) {
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"b", "a", "b", "", "quote \" and \\ slash", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& list : lists) {
        const std::string text = JsonUtil::ListToJson(list);
        auto back = JsonUtil::JsonToList(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, list) << text;
    }
    EXPECT_EQ(JsonUtil::ListToJson({}), R"({"list":[]})");
    EXPECT_EQ(JsonUtil::ListToJson({"x", "y"}), R"({"list":["x","y"]})");
}

TEST(JsonUtilTest, ListReadCases) {
    EXPECT_FALSE(JsonUtil::JsonToList("").has_value());
    EXPECT_FALSE(JsonUtil::JsonToList("  \n").has_value());
    EXPECT_FALSE(JsonUtil::JsonToList("null").has_value());
    // No text or a bare null means no value at all, but an object whose "list" is missing or null
    // counts as an empty list.
    EXPECT_EQ(JsonUtil::JsonToList("{}"), std::vector<std::string>{});
    EXPECT_EQ(JsonUtil::JsonToList(R"({"list":null,"other":1})"), std::vector<std::string>{});
    for (const char* bad :
         {"{", "{\"list\":[\"a\"", "[\"a\"]", "5", R"({"list":"a"})", R"({"list":[1]})"}) {
        EXPECT_THROW(JsonUtil::JsonToList(bad), JsonParseError) << bad;
    }
}

TEST(JsonUtilTest, RecordsInDeclarationOrder) {
    Record r{3, "main", {1, 2}};
    EXPECT_EQ(JsonUtil::ToJson(r), R"({"level":3,"name":"main","stars":[1,2]})");
    // The second argument asks for indented output, with four spaces per level.
    EXPECT_NE(JsonUtil::ToJson(r, true).find("\n    \"level\": 3"), std::string::npos);

    auto back = JsonUtil::FromJson<Record>(R"({"name":"x"})");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->level, 1);  // missing members keep their defaults
    EXPECT_EQ(back->name, "x");
    EXPECT_FALSE(JsonUtil::FromJson<Record>("").has_value());
    EXPECT_THROW(JsonUtil::FromJson<Record>("{not json"), JsonParseError);
    EXPECT_THROW(JsonUtil::FromJson<Record>(R"({"level":"three"})"), JsonParseError);
    EXPECT_EQ(JsonUtil::FromJson<int>("42"), 42);
}

}  // namespace
