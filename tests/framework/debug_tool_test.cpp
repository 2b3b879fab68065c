/*
 * Checks that the tagged log helpers put the bracketed tag name before the message and log at the
 * level asked for, and that the composite formatter fills or rejects its templates. The fixture
 * listens to the engine log during a test, so each helper call lands in lines_ as an entry to
 * compare. The formatter is also called directly, with a table of templates and no log.
 */
#include "framework/debug_tool.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/log.h"

namespace {

using game::DebugTag;
using game::DebugTool;

class DebugToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::set_log_echo(false);
        // The callback holds this, so TearDown has to unsubscribe before the fixture and its
        // lines_ are destroyed.
        id_ = engine::subscribe_log([this](const engine::LogEntry& e) { lines_.push_back(e); });
    }
    void TearDown() override {
        engine::unsubscribe_log(id_);
        engine::set_log_echo(true);
    }
    std::vector<engine::LogEntry> lines_;
    engine::LogSubscription id_ = 0;
};

TEST_F(DebugToolTest, PrefixesCarryTheTagName) {
    EXPECT_EQ(DebugTool::GetTagPrefix(DebugTag::Sound), "[Sound] ");
    EXPECT_EQ(static_cast<int>(DebugTag::Input), 8);
    EXPECT_EQ(static_cast<int>(DebugTag::Localization), 17);
    EXPECT_EQ(static_cast<int>(DebugTag::NetworkTime), 24);
    EXPECT_EQ(static_cast<int>(DebugTag::JsonUtil), 30);
    EXPECT_EQ(static_cast<int>(DebugTag::ABTest), 54);
    EXPECT_EQ(DebugTool::GetTagPrefix(DebugTag::ABTest), "[ABTest] ");
}

TEST_F(DebugToolTest, LinesAtTheirLevel) {
    DebugTool::LogError(DebugTag::Sound, "x");
    DebugTool::LogWarning(DebugTag::Sound);
    DebugTool::LogErrorFormat(DebugTag::Input, "{0} block < 0", "a_b");
    ASSERT_EQ(lines_.size(), 3u);
    EXPECT_EQ(lines_[0].kind, engine::LogKind::Error);
    EXPECT_EQ(lines_[0].message, "[Sound] x");
    EXPECT_EQ(lines_[1].kind, engine::LogKind::Warning);
    EXPECT_EQ(lines_[1].message, "[Sound] ");
    EXPECT_EQ(lines_[2].message, "[Input] a_b block < 0");
}

TEST_F(DebugToolTest, BadFormatBecomesAnUntaggedErrorLine) {
    // One argument is passed, so index 1 is out of range. The entry is then an error although a
    // warning was asked for.
    DebugTool::LogWarningFormat(DebugTag::Sound, "{1}", 7);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].kind, engine::LogKind::Error);
    EXPECT_EQ(lines_[0].message.rfind("{1} params error:", 0), 0u) << lines_[0].message;
}

TEST(CompositeFormat, Cases) {
    struct Case {
        const char* format;
        bool ok;
        const char* expected;
    };
    // The arguments arrive as text, so N2 in {2:N2} has no number to act on and 12 stays 12. Width
    // 4 pads bc on the left, -4 on the right.
    const std::vector<std::string> args = {"a", "bc", "12"};
    const Case cases[] = {
        {"plain", true, "plain"},
        {"{0}{1}{2}", true, "abc12"},
        {"{1,4}|{1,-4}|", true, "  bc|bc  |"},
        {"{2:N2}", true, "12"},
        {"{{0}} {0}", true, "{0} a"},
        {"{3}", false, ""},
        {"{", false, ""},
        {"}", false, ""},
        {"{x}", false, ""},
        {"{0", false, ""},
    };
    for (const auto& c : cases) {
        std::string out, failure;
        EXPECT_EQ(game::FormatComposite(c.format, args, out, failure), c.ok) << c.format;
        if (c.ok) {
            EXPECT_EQ(out, c.expected) << c.format;
        } else {
            EXPECT_FALSE(failure.empty()) << c.format;
        }
    }
}

}  // namespace
