/*
 * Checks the engine's JSON helpers: writing, parsing and reading members with a fallback. A small
 * record goes to text and back through its own conversion functions, which shows that members keep
 * the order they were written in. The other tests cover the edges: malformed text and too deep
 * nesting give an empty result, a member that does not fit the wanted type gives the fallback, and
 * bytes that are not UTF-8 are replaced on output instead of throwing.
 */
#include "engine/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::Json;

// Field names out of alphabetical order, as a saved record's would be.
struct Record {
    int zeta = 0;
    std::string alpha;
    std::vector<int> middle;
    bool beta = false;
};

// Written the way game records are: one braced list, members in declaration order.
void to_json(Json& json, const Record& r) {
    // Each element is a pair that begins with a string, which is why the list becomes an object
    // and not an array.
    json = Json{{"zeta", r.zeta}, {"alpha", r.alpha}, {"middle", r.middle}, {"beta", r.beta}};
}

// Used by get<Record>(). Each member has its own fallback, so a text that lacks some of them still
// gives a usable record.
void from_json(const Json& json, Record& r) {
    r.zeta = engine::json_get(json, "zeta", 0);
    // The type is spelled out because the literal fallback would otherwise be deduced as a
    // character type.
    r.alpha = engine::json_get<std::string>(json, "alpha", "");
    r.middle = engine::json_get(json, "middle", std::vector<int>{});
    r.beta = engine::json_get(json, "beta", false);
}

TEST(Json, RecordsAreWrittenInDeclarationOrder) {
    const Json json = Record{3, "x", {1, 2}, true};
    EXPECT_EQ(engine::dump_json(json), R"({"zeta":3,"alpha":"x","middle":[1,2],"beta":true})");
    EXPECT_EQ(engine::dump_json(json, 2),
              "{\n  \"zeta\": 3,\n  \"alpha\": \"x\",\n  \"middle\": [\n    1,\n    2\n  ],\n"
              "  \"beta\": true\n}");
    const auto back = engine::parse_json(engine::dump_json(json));
    ASSERT_TRUE(back.has_value());
    const auto record = back->get<Record>();
    EXPECT_EQ(record.zeta, 3);
    EXPECT_EQ(record.alpha, "x");
    EXPECT_EQ(record.middle, (std::vector<int>{1, 2}));
    EXPECT_TRUE(record.beta);
}

TEST(Json, ParsedObjectsKeepTheirMemberOrder) {
    // Neither the outer names nor the inner ones are in alphabetical order, so a sorting container
    // would change the text.
    const std::string text = R"({"z":1,"a":{"y":2,"b":3},"m":[{"q":0,"c":1}]})";
    const auto json = engine::parse_json(text);
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(engine::dump_json(*json), text);

    Json added;
    added["z"] = 1;
    added["a"] = 2;
    added["z"] = 3;  // overwriting keeps the first place
    EXPECT_EQ(engine::dump_json(added), R"({"z":3,"a":2})");
}

TEST(Json, ParseFailuresGiveNothing) {
    // Views and not plain strings, so that the last entry can hold a zero byte: with its length of
    // 4 it includes the closing bracket, where a C string would end after "[1".
    const std::string_view bad[] = {
        "",
        "   ",
        "{",
        "[1,]",
        R"({"a":})",
        R"({"a" 1})",
        R"({a:1})",
        "nul",
        "01",
        "NaN",
        "'x'",
        R"({"a":1} trailing)",
        "[1] [2]",
        "// note\n1",
        "\"\xff\"",  // not UTF-8
        "\"tab\tinside\"",
        std::string_view("[1\0]", 4),
    };
    for (std::string_view text : bad) {
        EXPECT_FALSE(engine::parse_json(text).has_value()) << '"' << text << '"';
    }
}

TEST(Json, DeepNestingIsRefusedBeforeItCanOverflowTheStack) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The deepest nesting accepted is 512; one level more is refused.
    const auto fits = engine::parse_json(nested(512));
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(engine::dump_json(*fits), nested(512));
    EXPECT_FALSE(engine::parse_json(nested(513)).has_value());
    EXPECT_FALSE(engine::parse_json(nested(200000)).has_value());
    // Brackets inside strings are text, not nesting.
    const std::string quoted = "[\"" + std::string(1000, '[') + "\\\"\"]";
    // The text also holds an escaped quote. A depth check that took it for the end of the string
    // would lose track of what is quoted.
    EXPECT_TRUE(engine::parse_json(quoted).has_value());
}

TEST(Json, GetGivesTheFallbackUnlessTheMemberHasTheType) {
    const auto object = engine::parse_json(R"({
        "int": 42, "negative": -5, "whole_float": 12.0, "fraction": 12.5, "huge": 1e300,
        "big": 3000000000, "over_byte": 256, "true": true, "text": "hi", "null": null,
        "list": [1, 2], "list_of_text": ["a"], "object": {"int": 1}
    })");
    ASSERT_TRUE(object.has_value());
    const Json& o = *object;

    // Missing and null.
    EXPECT_EQ(engine::json_get(o, "absent", 7), 7);
    EXPECT_EQ(engine::json_get(o, "null", 7), 7);
    EXPECT_EQ(engine::json_get<std::string>(o, "null", "fb"), "fb");
    // Right type.
    EXPECT_EQ(engine::json_get(o, "int", 7), 42);
    EXPECT_EQ(engine::json_get(o, "negative", 7), -5);
    // A number written as a float is accepted as an integer when it has no fraction; 12.5 is not
    // rounded but gives the fallback.
    EXPECT_EQ(engine::json_get(o, "whole_float", 7), 12);
    EXPECT_EQ(engine::json_get(o, "int", std::uint8_t{7}), 42);
    EXPECT_EQ(engine::json_get(o, "big", std::int64_t{7}), 3000000000);
    EXPECT_DOUBLE_EQ(engine::json_get(o, "fraction", 0.0), 12.5);
    EXPECT_DOUBLE_EQ(engine::json_get(o, "int", 0.0), 42.0);
    EXPECT_TRUE(engine::json_get(o, "true", false));
    EXPECT_EQ(engine::json_get<std::string>(o, "text", "fb"), "hi");
    EXPECT_EQ(engine::json_get(o, "list", std::vector<int>{}), (std::vector<int>{1, 2}));
    EXPECT_EQ(engine::json_get(o, "object", Json{}), Json({{"int", 1}}));
    // Wrong type, including numbers that do not fit.
    EXPECT_EQ(engine::json_get(o, "text", 7), 7);
    EXPECT_EQ(engine::json_get(o, "true", 7), 7);
    EXPECT_EQ(engine::json_get(o, "fraction", 7), 7);
    EXPECT_EQ(engine::json_get(o, "huge", 7), 7);
    // 3000000000 is above 2147483647, the largest 32 bit int, while the same member was read as a
    // 64 bit value above.
    EXPECT_EQ(engine::json_get(o, "big", 7), 7);
    // Converted blindly, -5 would wrap to a huge unsigned number, and 256 would become 0 in a
    // byte.
    EXPECT_EQ(engine::json_get(o, "negative", 7u), 7u);
    EXPECT_EQ(engine::json_get(o, "over_byte", std::uint8_t{7}), 7);
    EXPECT_FLOAT_EQ(engine::json_get(o, "huge", 1.5f), 1.5f);
    EXPECT_FALSE(engine::json_get(o, "int", false));
    EXPECT_EQ(engine::json_get<std::string>(o, "int", "fb"), "fb");
    // One element of the wrong type rejects the whole list; the result is the fallback and not a
    // partial list.
    EXPECT_EQ(engine::json_get(o, "list_of_text", std::vector<int>{9}), std::vector<int>{9});
    EXPECT_EQ(engine::json_get(o, "object", 7), 7);
    // Not an object at all.
    EXPECT_EQ(engine::json_get(o["list"], "int", 7), 7);
    EXPECT_EQ(engine::json_get(Json(), "int", 7), 7);
}

TEST(Json, InvalidUtf8DumpsAsReplacementCharacters) {
    Json json;
    // Split in two because a hex escape takes every hex digit after it, and "c" and "d" are hex
    // digits.
    json["name"] = std::string(
        "ab\xff"
        "cd");
    json["cut"] = std::string("end\xc3");  // a sequence cut short
    json[std::string("key\xfe")] = 1;
    std::string text;
    ASSERT_NO_THROW(text = engine::dump_json(json));
    // The bytes ef bf bd are U+FFFD, the replacement character. One stands in for each bad byte,
    // in member names as well as in values.
    EXPECT_EQ(text,
              "{\"name\":\"ab\xef\xbf\xbd"
              "cd\",\"cut\":\"end\xef\xbf\xbd\","
              "\"key\xef\xbf\xbd\":1}");
    ASSERT_NO_THROW(engine::dump_json(json, 4));
    // What was written reads back: a save with a bad name is not lost whole.
    const auto back = engine::parse_json(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), 3u);
}

}  // namespace
