/*
 * Checks how MgrAnalyse turns an event into the own server's JSON and into one JSON line for each
 * of three channel files, and what holds an event back. The fixture tests log through the static
 * MgrAnalyse calls, then read the channel files or the stored strings to see what arrived. Consent
 * decides the path: until PrivacyFlag::SetFirstFlag is called only event names are stored, so the
 * tests that expect channel output set it before they log. The manager, the channels and their
 * switches outlive a fixture object, which is why set-up and tear-down both reset them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/json.h"
#include "sdk/analytics/analytics_sdk.h"
#include "sdk/attribution/attribution_sdk.h"
#include "sdk/social/app_events.h"
#include "services/analytics/analytics_channels.h"
#include "services/analytics/mgr_analyse.h"
#include "services/analytics/sdk_loggers.h"
#include "support/captured_log.h"
#include "support/server_services.h"

namespace {

using game::AnalyseParam;
using game::AnalyseParams;
using game::MgrAnalyse;
using namespace std::chrono;

// A parameter whose value is missing.
AnalyseParam NoValue(std::string key) {
    // Only the key is set, so the value keeps its default state, and the channel tests expect that
    // state to be treated as no value.
    AnalyseParam p;
    p.SetKey(std::move(key));
    return p;
}

// Reads a file that holds one JSON document per line. A file that cannot be opened gives an empty
// list without a failure, so an empty result does not tell an absent file from one without lines.
std::vector<engine::Json> Lines(const std::filesystem::path& file) {
    std::vector<engine::Json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto json = engine::parse_json(line);
        EXPECT_TRUE(json) << line;
        // EXPECT_TRUE does not stop the function, so this check keeps a bad line from
        // dereferencing an empty result while the remaining lines are still read.
        if (json)
            lines.push_back(*json);
    }
    return lines;
}

class AnalyticsTest : public ::testing::Test {
protected:
    // Consent is deliberately not given here: each test starts in the state before it. Attribution
    // is opened with the other channels but has no switch to turn on.
    void SetUp() override {
        MgrAnalyse::Reset();
        game::OpenAnalyticsChannels(services_.dir().path());
        game::AnalyticsSdkLogger::SetEnabled(true);
        game::SocialSdkLogger::SetEnabled(true);
    }
    // Runs before the members are destroyed, so the channels are closed while services_ and the
    // directory it provides still exist.
    void TearDown() override {
        MgrAnalyse::Reset();
        game::CloseAnalyticsChannels();
        game::AnalyticsSdkLogger::SetEnabled(false);
        game::SocialSdkLogger::SetEnabled(false);
    }

    // Opens and parses the file anew on each call, so a test can call it midway and again later to
    // compare what was added.
    std::vector<engine::Json> AnalyticsLines() const {
        return Lines(services_.dir().path() / sdk::analytics::kFileName);
    }
    std::vector<engine::Json> SocialLines() const {
        return Lines(services_.dir().path() / sdk::social::kFileName);
    }
    std::vector<engine::Json> AttributionLines() const {
        return Lines(services_.dir().path() / sdk::attribution::kFileName);
    }

    // Declared first, so the log capture is built before the services and the engine and destroyed
    // after them.
    testing_support::CapturedLog log_;
    testing_support::ServerServices services_;
    engine::Engine engine_;
};

// Pins the text for each kind of value. A missing value becomes the string "null", not a JSON
// null, and nested parameters become lists of name/value objects at every depth, which keeps their
// order.
TEST_F(AnalyticsTest, ValuesBecomeTheServersJson) {
    struct Case {
        std::string name;
        game::AnalyseValue value;
        std::string json;
    };
    // 5000000000 does not fit in 32 bits, so it shows that the wide integer is not cut. The floats
    // 0.5 and 2.0 are exact in binary, so widening them cannot add stray digits to the expected
    // text.
    const Case cases[] = {
        {"none", std::monostate{}, R"("null")"},
        {"string", std::string("a\"b"), R"("a\"b")"},
        {"int", -7, "-7"},
        {"long", std::int64_t{5'000'000'000}, "5000000000"},
        {"double", 1.5, "1.5"},
        {"bool", true, "true"},
        {"strings", std::vector<std::string>{"x", "y"}, R"(["x","y"])"},
        {"ints", std::vector<int>{1, 2}, "[1,2]"},
        {"floats", std::vector<float>{0.5f, 2.0f}, "[0.5,2.0]"},
        {"empty list", std::vector<int>{}, "[]"},
        {"params",
         std::vector<AnalyseParam>{{"a", 1},
                                   {"b", std::vector<AnalyseParam>{{"c", "d"}, {"e", 2.5}}}},
         R"([{"name":"a","value":1},{"name":"b","value":[{"name":"c","value":"d"},)"
         R"({"name":"e","value":2.5}]}])"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::dump_json(MgrAnalyse::ParamValueToJson(c.value)), c.json) << c.name;
}

TEST_F(AnalyticsTest, TheEventAndTheBodyArePinned) {
    // 05:06:07 UTC in a zone two hours east.
    testing_support::FakeClock clock(
        sys_days(year(2026) / 3 / 4) + hours(5) + minutes(6) + seconds(7), hours(2));
    // Must come before BuildEventsJson, which stamps the event with the current time. The instant
    // is 05:06:07 UTC and the offset two hours, so the expected local time is 07:06:07.
    clock.install();
    const std::string text = MgrAnalyse::BuildEventsJson(
        "G_L", {{"tms", "1700"}, {"session_id", "s1"}, {"mono_tms", std::int64_t{42}}});
    const auto body = engine::parse_json(text);
    ASSERT_TRUE(body);
    std::vector<std::string> keys;
    // The keys are collected in iteration order and compared as a list, so a changed order fails
    // just as a missing key does.
    for (const auto& [key, value] : body->items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"_dvsp", "_ak", "_st", "_hs", "_pn", "events"}));
    ASSERT_EQ(body->at("events").size(), 1u);
    EXPECT_EQ(engine::dump_json(body->at("events")[0]),
              R"({"time":"2026-03-04 07:06:07","eventName":"G_L","parameters":[)"
              R"({"name":"tms","value":"1700"},{"name":"session_id","value":"s1"},)"
              R"({"name":"mono_tms","value":42}]})");

    // With no parameters the "parameters" key is left out altogether instead of holding an empty
    // list.
    const auto bare = engine::parse_json(MgrAnalyse::BuildEventsJson("G_B", {}));
    EXPECT_EQ(engine::dump_json(bare->at("events")[0]),
              R"({"time":"2026-03-04 07:06:07","eventName":"G_B"})");
}

// Goes through four different logging calls. Each adds its name to one string joined by "|", the
// parameters are lost, and nothing enters the cache for the own server.
TEST_F(AnalyticsTest, BeforeConsentOnlyTheNamesAreKeptAndNothingReachesAChannel) {
    MgrAnalyse::LogEventAll("L_C", {{"n", 1}});
    MgrAnalyse::LogEventSelfAndPromote("RTT_2");
    MgrAnalyse::LogEvent("G_B");
    MgrAnalyse::SendSelfEventAtOnce("G_P", {});
    EXPECT_EQ(MgrAnalyse::CachedCount(), 0);
    EXPECT_EQ(game::SaveTool::GetString(MgrAnalyse::kMissingKey), "L_C|RTT_2|G_B|G_P");
    EXPECT_TRUE(AnalyticsLines().empty());
    EXPECT_TRUE(SocialLines().empty());
    EXPECT_TRUE(AttributionLines().empty());

    // The report waits for consent: sent without it, it would be remembered and the
    // names emptied.
    MgrAnalyse::SendMissingLogEvent();
    EXPECT_EQ(game::SaveTool::GetString(MgrAnalyse::kMissingKey), "L_C|RTT_2|G_B|G_P");
}

// Logs 205 names without consent. The oldest go first: E0 to E4 are dropped and E5 to E204 stay,
// which is 200 names.
TEST_F(AnalyticsTest, TheRememberedNamesAreBounded) {
    for (int i = 0; i < 205; ++i)
        MgrAnalyse::LogEvent("E" + std::to_string(i));
    const std::string names = game::SaveTool::GetString(MgrAnalyse::kMissingKey);
    // There is one separator fewer than there are names, so 199 separators plus one gives 200.
    EXPECT_EQ(std::count(names.begin(), names.end(), '|') + 1,
              static_cast<long>(MgrAnalyse::kMaxMissingNames));
    EXPECT_TRUE(names.starts_with("E5|E6|")) << names.substr(0, 20);
    EXPECT_TRUE(names.ends_with("|E204"));
}

// An integer name gets a prefix that depends on the channel: "10" becomes "F10" for analytics and
// "B10" for social. Analytics keeps the 64-bit value as a number but writes the boolean and the
// list as text. The parameter without a value is left out.
TEST_F(AnalyticsTest, EachChannelGetsTheEventInItsOwnShape) {
    game::PrivacyFlag::SetFirstFlag();
    MgrAnalyse::LogEventAll("10", {{"i", 3},
                                   {"l", std::int64_t{5'000'000'000}},
                                   {"d", 0.25},
                                   {"s", "text"},
                                   {"b", true},
                                   {"list", std::vector<int>{1, 2}},
                                   NoValue("none")});
    const auto analytics = AnalyticsLines();
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0].at("name"), "F10");
    EXPECT_EQ(engine::dump_json(analytics[0].at("parameters")),
              R"({"i":3,"l":5000000000,"d":0.25,"s":"text","b":"true","list":"[1,2]"})");
    EXPECT_TRUE(analytics[0].at("time").is_string());

    const auto social = SocialLines();
    ASSERT_EQ(social.size(), 1u);
    EXPECT_EQ(social[0].at("name"), "B10");
    // Social keeps int and double as numbers but writes the 64-bit value as text, unlike
    // analytics.
    const engine::Json& sp = social[0].at("parameters");
    EXPECT_EQ(sp.at("i"), 3);
    EXPECT_EQ(sp.at("d"), 0.25);
    EXPECT_EQ(sp.at("l"), "5000000000");
    EXPECT_EQ(sp.at("b"), "true");
    EXPECT_FALSE(sp.contains("none"));
    EXPECT_FALSE(sp.contains("valueToSum"));

    // Not a promotion event: the attribution channel hears nothing.
    EXPECT_TRUE(AttributionLines().empty());
    // The own server keeps the name as it was given.
    const auto body = engine::parse_json(MgrAnalyse::BuildEventsJson("10", {}));
    EXPECT_EQ(body->at("events")[0].at("eventName"), "10");
}

TEST_F(AnalyticsTest, NamesThatAreNotIntegersKeepTheirName) {
    game::PrivacyFlag::SetFirstFlag();
    // Only a whole string that reads as an int gets the prefix. "-3" does and becomes "F-3" or
    // "B-3"; "10a" and "1.5" have characters left over, and 99999999999 is above the 32-bit
    // maximum of 2147483647.
    for (const char* name : {"G_B", "10a", "1.5", "-3", "99999999999"})
        MgrAnalyse::LogEventAll(name);
    std::vector<std::string> analytics, social;
    for (const auto& line : AnalyticsLines())
        analytics.push_back(line.at("name"));
    for (const auto& line : SocialLines())
        social.push_back(line.at("name"));
    EXPECT_EQ(analytics, (std::vector<std::string>{"G_B", "10a", "1.5", "F-3", "99999999999"}));
    EXPECT_EQ(social, (std::vector<std::string>{"G_B", "10a", "1.5", "B-3", "99999999999"}));
}

TEST_F(AnalyticsTest, DirectionsAndPromotionEventsChooseTheChannels) {
    game::PrivacyFlag::SetFirstFlag();
    MgrAnalyse::LogEvent("L_C");                              // own server only
    MgrAnalyse::LogEventSelfAndPromote("RTT_2", {{"d", 2}});  // + attribution
    MgrAnalyse::LogPromoteEvent("G_B");                       // no token: nowhere
    MgrAnalyse::LogPromoteEvent("L_C_5", {{"n", 5}});         // everywhere
    // L_C, RTT_2 and L_C_5 are cached for the own server. G_B adds nothing, as a promotion call
    // without a token is dropped for every destination.
    EXPECT_EQ(MgrAnalyse::CachedCount(), 3);

    std::vector<std::string> attribution;
    for (const auto& line : AttributionLines())
        attribution.push_back(line.at("name"));
    EXPECT_EQ(attribution, (std::vector<std::string>{"RTT_2", "L_C_5"}));
    // The integer 2 arrives as the string "2": attribution parameters are written as text.
    EXPECT_EQ(AttributionLines()[0].at("parameters"), (engine::Json{{"d", "2"}}));
    ASSERT_EQ(AnalyticsLines().size(), 1u);
    EXPECT_EQ(AnalyticsLines()[0].at("name"), "L_C_5");
    ASSERT_EQ(SocialLines().size(), 1u);
}

// A repeated key or a missing value drops the whole attribution event, not just the parameter at
// issue. Of three events only the last is written, while the cache for the own server takes all
// three.
TEST_F(AnalyticsTest, AnAttributionEventThatCannotBeWrittenWholeIsDropped) {
    game::PrivacyFlag::SetFirstFlag();
    MgrAnalyse::LogEventSelfAndPromote("L_C", {{"a", 1}, {"a", 2}});
    MgrAnalyse::LogEventSelfAndPromote("L_C", {{"a", 1}, NoValue("b")});
    MgrAnalyse::LogEventSelfAndPromote("L_C", {{"a", 1}});
    const auto lines = AttributionLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("parameters"), (engine::Json{{"a", "1"}}));
    // The own server still got all three.
    EXPECT_EQ(MgrAnalyse::CachedCount(), 3);
}

TEST_F(AnalyticsTest, ChannelsStaySilentUntilEnabledAndOpened) {
    game::PrivacyFlag::SetFirstFlag();
    // Undoes what SetUp enabled while the channels stay open, so this half tests the switches
    // alone.
    game::AnalyticsSdkLogger::SetEnabled(false);
    game::SocialSdkLogger::SetEnabled(false);
    MgrAnalyse::LogEventAll("L_C");
    EXPECT_TRUE(AnalyticsLines().empty());
    EXPECT_TRUE(SocialLines().empty());
    EXPECT_EQ(AttributionLines().size(), 1u);  // attribution has no switch

    // The second half is the reverse: switches on, channels closed. The attribution count stays at
    // 1 because the second event finds its channel closed too.
    game::CloseAnalyticsChannels();
    game::AnalyticsSdkLogger::SetEnabled(true);
    game::SocialSdkLogger::SetEnabled(true);
    MgrAnalyse::LogEventAll("L_C");
    EXPECT_TRUE(AnalyticsLines().empty());
    EXPECT_EQ(AttributionLines().size(), 1u);
}

TEST_F(AnalyticsTest, AnEmptyNameIsRefused) {
    // Consent is given so that the refusal can only come from the name. The event is neither
    // cached nor written, and an error is logged.
    game::PrivacyFlag::SetFirstFlag();
    MgrAnalyse::LogEventAll("");
    EXPECT_EQ(MgrAnalyse::CachedCount(), 0);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "eventName is null"));
    EXPECT_TRUE(AnalyticsLines().empty());
}

TEST_F(AnalyticsTest, DamagedStoredEventsAreDroppedAndLoggingGoesOn) {
    game::PrivacyFlag::SetFirstFlag();
    struct Case {
        std::string name;
        std::string stored;
        // How many events survive loading. In the list with junk, the number, the string and the
        // null are skipped and the one event object stays, so the count is 1, then 2 after "B" is
        // logged.
        int kept;
    };
    const Case cases[] = {
        {"not JSON", "{\"time\":", 0},
        {"not a list", R"({"eventName":"A"})", 0},
        {"list with junk", R"([1,"x",{"eventName":"A","time":"t"},null])", 1},
    };
    for (const Case& c : cases) {
        // The reset comes before the stored text is replaced, so that the count is taken from that
        // text and not from events held since the previous case.
        MgrAnalyse::Reset();
        game::SaveTool::SetString(MgrAnalyse::kUndeliveredKey, c.stored);
        EXPECT_EQ(MgrAnalyse::CachedCount(), c.kept) << c.name;
        MgrAnalyse::LogEvent("B");
        EXPECT_EQ(MgrAnalyse::CachedCount(), c.kept + 1) << c.name;
    }
}

}  // namespace
