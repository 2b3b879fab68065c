/*
 * Checks the text form of a special rule in both directions: Parse turns text into a mask and
 * three number lists, and Build writes such text from comma-separated fields. Parts start with an
 * underscore and a letter, P is hexadecimal, and list entries are joined by dashes. Malformed
 * parts are dropped without spoiling the rest.
 */
#include "puzzle/special_rule.h"

#include <gtest/gtest.h>

namespace {

using game::SpecialRule;

TEST(SpecialRule, ParseReadsEachPart) {
    struct Case {
        const char* text;
        uint32_t p;
        std::vector<int> c, i, n;
    };
    // Taking the first row, P21 is read as hex 0x21, C0-3 as the two entries 0 and 3 and not as a
    // range, and I5 and N2 as one entry each.
    const Case cases[] = {
        {"_P21_C0-3_I5_N2", 0x21, {0, 3}, {5}, {2}},
        {"_P21_I1-2", 0x21, {}, {1, 2}, {}},
        {"", 0, {}, {}, {}},
        {"P_C_I", 0, {}, {}, {}},              // too short to carry a value
        {"_Xab_Pff_Zq", 0xff, {}, {}, {}},     // other letters are ignored
        {"_C1-x-4--7", 0, {1, 4, 7}, {}, {}},  // entries that are not numbers are skipped
        {"_Pzz_PA", 0xA, {}, {}, {}},
        {"_P1FFFFFFFF", 0, {}, {}, {}},  // does not fit 32 bits
    };
    for (const auto& c : cases) {
        const SpecialRule rule = SpecialRule::Parse(c.text);
        EXPECT_EQ(rule.PMask(), c.p) << c.text;
        EXPECT_EQ(rule.CList(), c.c) << c.text;
        EXPECT_EQ(rule.IList(), c.i) << c.text;
        EXPECT_EQ(rule.NList(), c.n) << c.text;
        EXPECT_EQ(rule.HasAnyRule(), c.p != 0 || !c.c.empty() || !c.i.empty() || !c.n.empty())
            << c.text;
    }
}

TEST(SpecialRule, BuildWritesTheRuleText) {
    struct Case {
        const char *p, *c, *i, *n, *text;
    };
    // The first nibble is the lowest: 1,2,0,... gives 1 + 2 * 16 = 0x21, and a 15 in eighth place
    // gives F0000000. Eight zeros still write _P0.
    const Case cases[] = {
        {"1,2,0,0,0,0,0,0", "", "", "", "_P21"},
        {"0,0,0,0,0,0,0,15", "0,3", "5", "2", "_PF0000000_C0-3_I5_N2"},
        {"0,0,0,0,0,0,0,0", "", "", "", "_P0"},
        {"1,2,16,0,0,0,0,0", "1", "", "", "_C1"},  // an invalid nibble drops the P part
        {"1,2", "", "4,5", "", "_I4-5"},           // not eight nibbles
        {"", "", "", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpecialRule::Build(c.p, c.c, c.i, c.n), c.text) << c.p;
}

TEST(SpecialRule, BuiltTextParsesBack) {
    const std::string text = SpecialRule::Build("3,1,0,0,0,0,0,0", "0,2", "1", "4");
    const SpecialRule rule = SpecialRule::Parse(text);
    EXPECT_EQ(rule.PMask(), 0x13u);
    EXPECT_EQ(rule.CList(), (std::vector<int>{0, 2}));
    EXPECT_EQ(rule.IList(), std::vector<int>{1});
    EXPECT_EQ(rule.NList(), std::vector<int>{4});
}

}  // namespace
