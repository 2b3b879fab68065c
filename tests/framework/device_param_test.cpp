/*
 * Tests the JSON record that describes the device and the game, together with the language, hash,
 * version and device id helpers behind it. The fixture installs a fake device, a fake provider and
 * a fixed clock, and the tests read the finished record back as parsed JSON. Building is cached,
 * so a test that changes a fake value or a privacy flag clears the cache before it reads again.
 * The later tests call the helpers directly and need no fixture.
 */
#include "engine/screen.h"
#include "framework/device_param.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/engine.h"
#include "framework/mgr_adid.h"
#include "framework/native_plugin.h"
#include "framework/package_identity.h"
#include "framework/save_tool.h"
#include "support/captured_log.h"
#include "support/server_services.h"

namespace {

using game::DeviceParam;
using game::DeviceParamUtil;
using game::SystemLanguage;
using namespace std::chrono;

// Device whose answers a test can change between two builds, through the public fields. The other
// answers are constants, so the expected record values can be written out as literals.
class FakeFacts : public game::DeviceFacts {
public:
    std::string id = "device-7";
    SystemLanguage language = SystemLanguage::English;
    std::vector<game::RefreshRate> rates;
    std::string model = "Desk 1";
    int failAt = -1;  // which memory figure throws: 0 in use ... 3 reserved
    // Multiplies the memory figures, so a second build can be told from the first: at scale 2 the
    // heap in use goes from 3 MiB to 6 MiB.
    std::int64_t scale = 1;

    std::string DeviceUniqueIdentifier() override { return id; }
    std::string DeviceName() override { return "Ann's computer"; }
    std::string DeviceModel() override { return model; }
    std::string OperatingSystem() override { return "Linux 6.1"; }
    std::string ProcessorType() override { return "CPU x"; }
    std::string EngineVersion() override { return "1.0.0"; }
    int SystemMemorySize() override { return 16000; }
    int GraphicsMemorySize() override { return 2048; }
    int ScreenWidth() override { return 1080; }
    int ScreenHeight() override { return 1920; }
    float ScreenDpi() override { return 420.5f; }
    std::vector<game::RefreshRate> ScreenRefreshRates() override { return rates; }
    SystemLanguage Language() override { return language; }
    std::int64_t ManagedHeapInUse() override { return Figure(0, 3 << 20); }
    // One byte above 5 MiB: rounding up would report 6, cutting off reports 5.
    std::int64_t ManagedHeapReserved() override { return Figure(1, (5 << 20) + 1); }
    std::int64_t TotalAllocatedMemory() override { return Figure(2, 7 << 20); }
    std::int64_t TotalReservedMemory() override { return Figure(3, 9 << 20); }
    float RealtimeSinceStartup() override { return 12.5f; }

private:
    // The default failAt of -1 matches no index, so nothing throws until a test picks a figure
    // from 0 to 3.
    std::int64_t Figure(int which, std::int64_t bytes) {
        if (which == failAt)
            throw std::runtime_error("no figure");
        return bytes * scale;
    }
};

class Provider : public game::ILogicParamProvider {
public:
    std::string GetSocModelName() override { return "SoC 9"; }
    // Given in local time and exactly 24 hours before the fixture's clock, which is 10:03:04 UTC
    // plus a two hour offset. The seconds since the install are therefore 86400.
    game::DateTime GetInstallTime() override {
        return game::DateTime(local_days(year(2024) / 5 / 31)) + hours(12) + minutes(3) +
               seconds(4);
    }
    std::string GetSessionId() override { return "session-1"; }
};

class DeviceParamTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto facts = std::make_unique<FakeFacts>();
        // Taken before the move empties facts, so that the tests can still reach the fake after
        // handing it over.
        facts_ = facts.get();
        DeviceParamUtil::SetDeviceFacts(std::move(facts));
        DeviceParamUtil::SetProvider(std::make_shared<Provider>());
        // 2024-06-01 12:03:04 local time, one day after the install.
        testing_support::FakeClock(
            sys_days(year(2024) / 6 / 1) + hours(10) + minutes(3) + seconds(4), hours(2))
            .install();
    }

    // Dereferences the parse result without a check, so the record has to be valid JSON. It may
    // also return a cached record: call ClearCache first when a fake has changed within the frame.
    engine::Json Record() { return *engine::parse_json(DeviceParam::GetDeviceParamJson()); }

    testing_support::ServerServices services_;
    FakeFacts* facts_ = nullptr;
};

// Compares a vector and not a set, so two swapped members fail the test just as a missing one
// does.
TEST_F(DeviceParamTest, TheRecordKeepsItsMemberOrder) {
    std::vector<std::string> keys;
    const engine::Json record = Record();
    for (const auto& [key, value] : record.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "w0",  "w1",  "w2",   "w3",   "w4",   "w5",   "w6",   "w7",  "w8",
                        "w9",  "w10", "w11",  "w12",  "w13",  "w14",  "w15",  "w16", "w17",
                        "w18", "w19", "pf_t", "cs_a", "cs_r", "nv_a", "nv_r", "w30", "w31",
                        "w32", "w33", "w34",  "w35",  "w36",  "w37",  "w38",  "w39", "w40"}));
}

TEST_F(DeviceParamTest, TheRecordCarriesTheDeviceAndTheGame) {
    // Without this flag w0 and w11 would come out empty, and the comparisons below would fail.
    game::PrivacyFlag::SetFirstFlag();
    // Each rate is a numerator and a denominator. 120000/1001 is about 119.88, the highest of the
    // three although it isn't the last, and w35 reports it cut down to 119.
    facts_->rates = {{60, 1}, {120000, 1001}, {90, 1}};
    const engine::Json r = Record();
    EXPECT_EQ(r["w0"], "device-7");
    EXPECT_EQ(r["w2"], -1);
    EXPECT_EQ(r["w3"], "");
    EXPECT_EQ(r["w4"], std::string(game::kAppVersionName));
    EXPECT_EQ(r["w5"], game::GameVersionSettings::GetBuildNumber());
    EXPECT_EQ(r["w7"], std::string(game::kPackageName));
    EXPECT_EQ(r["w8"], "android");
    EXPECT_EQ(r["w11"], "Ann's computer");
    EXPECT_EQ(r["w12"], 2048);
    // The screen figures are stored as text while w12 is a number. JSON comparison keeps the two
    // apart, so changing the type of a member breaks the test even when the digits stay the same.
    EXPECT_EQ(r["w14"], "1080");
    EXPECT_EQ(r["w15"], "1920");
    EXPECT_EQ(r["w16"], "420.5");
    EXPECT_EQ(r["w17"], "en");
    EXPECT_EQ(r["w19"], 35850);
    EXPECT_EQ(r["pf_t"], 12.5);
    // The memory members are whole mebibytes: 3 << 20 bytes become 3.
    EXPECT_EQ(r["cs_a"], 3);
    EXPECT_EQ(r["cs_r"], 5);  // truncated
    EXPECT_EQ(r["nv_a"], 7);
    EXPECT_EQ(r["nv_r"], 9);
    EXPECT_EQ(r["w30"], DeviceParamUtil::Md5Hex("device-7"));
    EXPECT_EQ(r["w31"], "2024-05-31 12:03:04");
    EXPECT_EQ(r["w32"], 86400);
    EXPECT_EQ(r["w33"], "session-1");
    EXPECT_EQ(r["w35"], 119);
    EXPECT_EQ(r["w40"], "SoC 9");
}

// Walks through the three consent states: identifiers are empty before the first flag, present
// after it, and empty again once the second flag is set, even though the first still stands. The
// cache is cleared after each flag so that the next record is a new build.
TEST_F(DeviceParamTest, IdentifiersWaitForConsentAndStopAtTheOptOut) {
    game::MgrADID::Value_advtsid("ad-1");
    engine::Json r = Record();
    EXPECT_EQ(r["w0"], "");
    EXPECT_EQ(r["w1"], "");
    EXPECT_EQ(r["w11"], "");
    // The digest isn't blanked along with w0. It keeps its 32 hex digits, so the length is checked
    // here and not emptiness.
    EXPECT_EQ(r["w30"].get<std::string>().size(), 32u);

    game::PrivacyFlag::SetFirstFlag();
    DeviceParam::ClearCache();
    r = Record();
    EXPECT_EQ(r["w0"], "device-7");
    EXPECT_EQ(r["w1"], "ad-1");
    EXPECT_EQ(r["w11"], "Ann's computer");

    game::PrivacyFlag::SetSecondFlag();
    DeviceParam::ClearCache();
    r = Record();
    EXPECT_EQ(r["w0"], "");
    EXPECT_EQ(r["w1"], "");
    EXPECT_EQ(r["w11"], "");
}

// While identifiers are withheld, w10 is read again on each build and follows the fake to Desk 0.
// The first build after the flag reads Desk 1 and keeps it, so the later change to Desk 2 doesn't
// show. The language in w17 lies outside the kept block and still follows the fake.
TEST_F(DeviceParamTest, TheConstantBlockIsFilledOnceIdentifiersFlow) {
    Record();
    facts_->model = "Desk 0";
    DeviceParam::ClearCache();
    EXPECT_EQ(Record()["w10"], "Desk 0");  // withheld identifiers refill it each time
    game::PrivacyFlag::SetFirstFlag();
    DeviceParam::ClearCache();
    facts_->model = "Desk 1";
    Record();
    facts_->model = "Desk 2";
    DeviceParam::ClearCache();
    EXPECT_EQ(Record()["w10"], "Desk 1");  // kept from the first build
    facts_->language = SystemLanguage::Finnish;
    DeviceParam::ClearCache();
    EXPECT_EQ(Record()["w17"], "fi");  // filled on every build
}

// The second read in a frame returns the cached text and the count stays at 1. Clearing the cache
// forces a second build within the same frame, and moving to the next frame leads to a third
// without any clearing.
TEST_F(DeviceParamTest, BuiltAtMostOncePerFrame) {
    engine::Engine engine;
    engine.advance_frames(1);
    const std::string first = DeviceParam::GetDeviceParamJson();
    EXPECT_EQ(DeviceParam::GetDeviceParamJson(), first);
    EXPECT_EQ(DeviceParam::BuildCount(), 1);
    DeviceParam::ClearCache();
    EXPECT_FALSE(DeviceParam::GetDeviceParamJson().empty());
    EXPECT_EQ(DeviceParam::BuildCount(), 2);
    engine.advance_frames(1);
    DeviceParam::GetDeviceParamJson();
    EXPECT_EQ(DeviceParam::BuildCount(), 3);
}

TEST_F(DeviceParamTest, NotificationStatusClearsTheCacheUnlessNotRequested) {
    engine::Engine engine;
    engine.advance_frames(1);
    DeviceParam::GetDeviceParamJson();
    // Status 0 leaves the cache alone, so the read that follows builds nothing.
    DeviceParam::OnValueChanged(0);
    DeviceParam::GetDeviceParamJson();
    EXPECT_EQ(DeviceParam::BuildCount(), 1);
    // Status 1 drops the cache within the same frame. Without that, w18 would still show the old
    // status.
    DeviceParam::OnValueChanged(1);
    EXPECT_EQ(Record()["w18"], 1);
    EXPECT_EQ(DeviceParam::BuildCount(), 2);
}

// The second figure throws after the first has been stored, so cs_a is the new 3 * 2 = 6. The
// failure also ends the reading of the later figures: nv_a and nv_r keep 7 and 9, where scale 2
// would have given 14 and 18.
TEST_F(DeviceParamTest, AFailingMemoryFigureKeepsTheRestAsTheyWere) {
    Record();
    facts_->failAt = 1;
    facts_->scale = 2;
    DeviceParam::ClearCache();
    const engine::Json r = Record();
    EXPECT_EQ(r["cs_a"], 6);
    EXPECT_EQ(r["cs_r"], 5);
    EXPECT_EQ(r["nv_a"], 7);
    EXPECT_EQ(r["nv_r"], 9);
    EXPECT_EQ(r["w32"], 86400);  // the build went on
}

// Covers two ways to get an empty w3. With no plugin set, the failed call is logged as an error;
// with the desktop plugin set, the value is still empty but nothing about it is logged. The first
// capture ends with its block, so its error can't be mistaken for one from the second build.
TEST_F(DeviceParamTest, AnUnreachablePluginIsLoggedAndLeavesTheCountryCodeEmpty) {
    {
        testing_support::CapturedLog log;
        EXPECT_EQ(Record()["w3"], "");
        EXPECT_TRUE(log.has(engine::LogKind::Error, "[Main] GetMcc Fail"));
    }
    engine::MainThreadQueue queue;
    game::NativePlugin::Set(game::MakeDesktopNativePlugin(queue, services_.dir().path()));
    testing_support::CapturedLog log;
    DeviceParam::ClearCache();
    EXPECT_EQ(Record()["w3"], "");
    EXPECT_FALSE(log.has(engine::LogKind::Error, "GetMcc"));
}

// Chinese is split by script and Unknown has a word of its own. Hindi stands for a language
// without a code in the table, which comes out as its number in text form.
TEST(DeviceParamUtilLanguage, CodesOfTheEngineLanguages) {
    struct Case {
        SystemLanguage language;
        std::string code;
    };
    const Case cases[] = {{SystemLanguage::Afrikaans, "af"},
                          {SystemLanguage::Finnish, "fi"},
                          {SystemLanguage::Norwegian, "nn"},
                          {SystemLanguage::SerboCroatian, "sr"},
                          {SystemLanguage::Vietnamese, "vi"},
                          {SystemLanguage::ChineseSimplified, "zh_Hans"},
                          {SystemLanguage::ChineseTraditional, "zh_Hant"},
                          {SystemLanguage::Unknown, "default"},
                          {SystemLanguage::Hindi, "42"}};
    for (const auto& c : cases)
        EXPECT_EQ(DeviceParamUtil::LanguageCode(c.language), c.code);
}

// The encoding after the dot and the modifier after the @ play no part. The region matters for
// Chinese, where TW gives Traditional and CN gives Simplified. The C locale and an empty name give
// Unknown.
TEST(DeviceParamUtilLanguage, LocalesNameTheirLanguage) {
    EXPECT_EQ(game::LanguageFromLocale("fi_FI.UTF-8"), SystemLanguage::Finnish);
    EXPECT_EQ(game::LanguageFromLocale("nb_NO.UTF-8"), SystemLanguage::Norwegian);
    EXPECT_EQ(game::LanguageFromLocale("zh_TW.UTF-8"), SystemLanguage::ChineseTraditional);
    EXPECT_EQ(game::LanguageFromLocale("zh_CN"), SystemLanguage::ChineseSimplified);
    EXPECT_EQ(game::LanguageFromLocale("hi_IN"), SystemLanguage::Hindi);
    EXPECT_EQ(game::LanguageFromLocale("de_DE@euro"), SystemLanguage::German);
    EXPECT_EQ(game::LanguageFromLocale("C"), SystemLanguage::Unknown);
    EXPECT_EQ(game::LanguageFromLocale(""), SystemLanguage::Unknown);
}

// Both digests are well-known MD5 test vectors, so they check the algorithm independently of this
// code, and the letters check the case.
TEST(DeviceParamUtilHash, Md5IsLowercaseHex) {
    EXPECT_EQ(DeviceParamUtil::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(DeviceParamUtil::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

// Takes the text after the last dot, or the whole text when there is no dot. An empty field, a
// letter and a number too large for int all throw std::invalid_argument; std::stoi would throw
// std::out_of_range for the last one, so a caller has one type to catch.
TEST(GameVersionSettingsTest, TheBuildNumberIsTheLastField) {
    EXPECT_EQ(game::GameVersionSettings::ParseBuildNumber("1.4.27"), 27);
    EXPECT_EQ(game::GameVersionSettings::ParseBuildNumber("12"), 12);
    EXPECT_THROW(game::GameVersionSettings::ParseBuildNumber("1.4."), std::invalid_argument);
    EXPECT_THROW(game::GameVersionSettings::ParseBuildNumber("1.4.b7"), std::invalid_argument);
    EXPECT_THROW(game::GameVersionSettings::ParseBuildNumber("1.99999999999"),
                 std::invalid_argument);
    EXPECT_GE(game::GameVersionSettings::GetBuildNumber(), 0);
}

// The first call makes the missing engine folder and the file, and the second reads the same id
// back. A different file gets a different id, which shows that the id doesn't come from the
// machine. An empty path gives an empty id.
TEST(DesktopDeviceFactsTest, TheDeviceIdIsMadeOnceAndKept) {
    testing_support::TempDir dir;
    const auto file = dir / "engine" / "device_id";
    const std::string id = game::LoadOrCreateDeviceId(file);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(game::LoadOrCreateDeviceId(file), id);
    // The comparison is exact, so any right for the group or for others fails it as well as a
    // missing owner right.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    testing_support::TempDir other;
    EXPECT_NE(game::LoadOrCreateDeviceId(other / "device_id"), id);
    EXPECT_EQ(game::LoadOrCreateDeviceId({}), "");
}

TEST(DesktopDeviceFactsTest, DesktopSourcesGiveValues) {
    game::DesktopDeviceFacts facts;
    EXPECT_FALSE(facts.OperatingSystem().empty());
    EXPECT_FALSE(facts.ProcessorType().empty());
    EXPECT_GT(facts.SystemMemorySize(), 0);
    EXPECT_GT(facts.TotalAllocatedMemory(), 0);
    // Reserved memory includes what is allocated, so it can be equal but not smaller.
    EXPECT_GE(facts.TotalReservedMemory(), facts.TotalAllocatedMemory());
    EXPECT_EQ(facts.DeviceUniqueIdentifier(), "");  // no id file, no id
}

}  // namespace

namespace {

TEST(DesktopDeviceFactsScreen, ReportsTheEngineScreen) {
    engine::screen().set_size(720, 1280);
    engine::screen().set_dpi(320);
    game::DesktopDeviceFacts facts;
    EXPECT_EQ(facts.ScreenWidth(), 720);
    EXPECT_EQ(facts.ScreenHeight(), 1280);
    EXPECT_FLOAT_EQ(facts.ScreenDpi(), 320);
    // The screen is shared by the whole process, so it is put back for the tests that follow. The
    // checks above use EXPECT, which carries on after a failure, so a wrong value doesn't skip
    // this line.
    engine::reset_screen();
}

}  // namespace
