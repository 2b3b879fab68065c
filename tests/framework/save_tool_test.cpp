/*
 * Checks which settings live only in memory and which reach the disk, and how two privacy flags
 * are kept as one text such as "1,0", first flag first. Each test has its own folder and opens a
 * store there, with the flags' remembered state reset before and after. StoredOnDisk reads the
 * file through a second store object, so it sees only what has been flushed.
 */
#include "framework/save_tool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

using game::PrivacyFlag;
using game::SaveTool;

class SaveToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrivacyFlag::Reset();
        SaveTool::Open(file_);
    }
    void TearDown() override {
        SaveTool::Detach();
        PrivacyFlag::Reset();
    }
    // What a later run of the game would read from disk.
    std::string StoredOnDisk(const std::string& key) {
        engine::StoredSettings other(file_);
        // The marker tells a missing key from a stored empty string.
        return other.has(key) ? other.get_string(key) : "<absent>";
    }
    // Writes a value to disk as an earlier run would have, then reopens.
    void Seed(const std::string& key, const std::string& value) {
        // The current store is let go first, so that it and the earlier one do not both work on
        // the file. The inner block ends before the reopening for the same reason.
        SaveTool::Detach();
        {
            engine::StoredSettings earlier(file_);
            earlier.set_string(key, value);
            ASSERT_TRUE(earlier.save());
        }
        SaveTool::Open(file_);
        // Drops flags already read, so that the next read takes the seeded text.
        PrivacyFlag::Reset();
    }

    testing_support::TempDir dir_;
    std::filesystem::path file_ = dir_ / "settings.db";
};

TEST_F(SaveToolTest, StringsStayInMemoryUntilSave) {
    EXPECT_FALSE(SaveTool::HasKey("ShopModule_Key"));
    EXPECT_EQ(SaveTool::GetString("ShopModule_Key", "{}"), "{}");
    EXPECT_EQ(SaveTool::GetString("ShopModule_Key"), "");
    SaveTool::SetString("ShopModule_Key", R"({"coins":5})");
    EXPECT_TRUE(SaveTool::HasKey("ShopModule_Key"));
    EXPECT_EQ(SaveTool::GetString("ShopModule_Key", "{}"), R"({"coins":5})");
    EXPECT_EQ(StoredOnDisk("ShopModule_Key"), "<absent>");
    SaveTool::Save();
    EXPECT_EQ(StoredOnDisk("ShopModule_Key"), R"({"coins":5})");

    // Deleting a key that was never stored is allowed and does nothing.
    SaveTool::DeleteKey("never");
    SaveTool::DeleteKey("ShopModule_Key");
    EXPECT_FALSE(SaveTool::HasKey("ShopModule_Key"));
}

TEST_F(SaveToolTest, WithoutAStoreNothingCrashesAndTheFirstUseIsLogged) {
    testing_support::CapturedLog log;
    SaveTool::Detach();
    SaveTool::SetString("k", "v");
    EXPECT_FALSE(SaveTool::HasKey("k"));
    EXPECT_EQ(SaveTool::GetString("k", "d"), "d");
    SaveTool::Save();
    // Four calls find no store, but one error is logged. Writes are dropped and reads give the
    // fallback.
    EXPECT_EQ(log.count(engine::LogKind::Error), 1);
}

TEST_F(SaveToolTest, FreshInstallWritesBothFlagsClearAndFlushes) {
    EXPECT_FALSE(PrivacyFlag::IsConsentGiven());
    EXPECT_FALSE(PrivacyFlag::IsSecondFlagSet());
    // Nothing here calls Save: the first read of the flags writes the default text and flushes it.
    EXPECT_EQ(StoredOnDisk("PrivacyFlag_Key"), "0,0");
}

TEST_F(SaveToolTest, SettersFlushAtOnce) {
    PrivacyFlag::SetSecondFlag();
    EXPECT_EQ(StoredOnDisk("PrivacyFlag_Key"), "0,1");
    PrivacyFlag::SetFirstFlag();
    EXPECT_EQ(StoredOnDisk("PrivacyFlag_Key"), "1,1");
    EXPECT_TRUE(PrivacyFlag::IsConsentGiven());
    EXPECT_TRUE(PrivacyFlag::IsSecondFlagSet());
}

// A setter called before any read must not overwrite the other stored flag.
TEST_F(SaveToolTest, SetterBeforeAnyReadKeepsTheOtherFlag) {
    Seed("PrivacyFlag_Key", "0,1");
    // The setter has to load "0,1" before it changes the first flag; starting from clear flags it
    // would write "1,0" and lose the second.
    PrivacyFlag::SetFirstFlag();
    EXPECT_EQ(StoredOnDisk("PrivacyFlag_Key"), "1,1");
}

TEST_F(SaveToolTest, StoredTextReadsOnlyExactOnesAsSet) {
    struct Case {
        const char* stored;
        bool consent;
        bool opt_out;
    };
    // The text is split at the commas and a field counts only if it is exactly "1". So "01,1" sets
    // just the second flag, "1" alone leaves the second clear, a third field is ignored, and " 1,1
    // " gives " 1" and "1 ", neither of which matches.
    const Case cases[] = {
        {"0,0", false, false},   {"1,0", true, false},    {"0,1", false, true}, {"1,1", true, true},
        {"true,1", false, true}, {"01,1", false, true},   {"1", true, false},   {"", false, false},
        {"1,1,0", true, true},   {" 1,1 ", false, false},
    };
    for (const auto& c : cases) {
        Seed("PrivacyFlag_Key", c.stored);
        EXPECT_EQ(PrivacyFlag::IsConsentGiven(), c.consent) << '"' << c.stored << '"';
        EXPECT_EQ(PrivacyFlag::IsSecondFlagSet(), c.opt_out) << '"' << c.stored << '"';
        // Reading never rewrites a value that is present.
        EXPECT_EQ(StoredOnDisk("PrivacyFlag_Key"), c.stored);
    }
}

// A second game started in the same process opens another data folder: its flags are its own.
TEST_F(SaveToolTest, AnotherStoreIsReadAnew) {
    PrivacyFlag::SetFirstFlag();
    ASSERT_TRUE(PrivacyFlag::IsConsentGiven());
    // No Reset comes between the stores, so flags remembered from one must not be used for the
    // other. Going back to the first file finds the flag set because its setter had flushed it.
    SaveTool::Open(dir_ / "other.db");
    EXPECT_FALSE(PrivacyFlag::IsConsentGiven());
    SaveTool::Open(file_);
    EXPECT_TRUE(PrivacyFlag::IsConsentGiven());
}

}  // namespace
