/*
 * Runs CheckTextTables over folders of localization tables and reads the list of faults it
 * returns. The shipped folder must give none. The fixture then builds a small complete set in a
 * temporary folder, and its tests spoil one table at a time to see that the fault is reported
 * under that table's name.
 */
#include "tools/content/text_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/package_dir.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShippedTables =
    testing_support::ContentSourceDir() / "bundles" / "local" / "localization";

void Write(const fs::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // check reads it. An existing file is replaced.
    std::ofstream(file, std::ios::binary) << text;
}

bool Mentions(const std::vector<std::string>& faults, const std::string& file,
              const std::string& text) {
    // rfind at position 0 tests for a prefix: "fr.json: ..." matches the file "fr.json", and a
    // fault that names it further on does not.
    for (const auto& fault : faults)
        if (fault.rfind(file + ":", 0) == 0 && fault.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(TextTables, TheShippedTablesAnswerEveryEnglishKey) {
    const auto faults = content::CheckTextTables(kShippedTables);
    for (const auto& fault : faults)
        ADD_FAILURE() << fault;
}

// A complete set of three-key tables, then one fault written over one of them.
class TextTableFaults : public ::testing::Test {
protected:
    // Also called by hand to restore the whole set, so it has to rewrite every table.
    void SetUp() override {
        for (const auto& name : content::TextTableFiles())
            Write(dir_ / name, R"({"txts":["Play","Level {0}","Next"]})");
        Write(dir_ / "en.json", R"({"txts":["Play","Level {0}","Next"]})");
    }
    testing_support::TempDir dir_;
};

TEST_F(TextTableFaults, ACompleteSetPasses) {
    EXPECT_TRUE(content::CheckTextTables(dir_.path()).empty());
}

TEST_F(TextTableFaults, EachFaultIsNamedWithItsTable) {
    struct Case {
        const char* file;
        const char* text;  // nullptr: the file is removed
        const char* expected;
    };
    // Entries count from 0, so "entry 2" is the third text. The English texts serve as keys, which
    // is why a repeated one is a fault.
    const Case cases[] = {
        {"fr.json", R"({"txts":["Jouer","Niveau {0}"]})", "no entry 2 for \"Next\""},
        {"ja.json", R"({"txts":["Play","レベル","Next"]})", "formats other arguments"},
        {"th.json", R"({"txts":["Play","{1}","Next"]})", "formats other arguments"},
        {"ru.json", R"({"txts":["Play","",""]})", "empty entry 1"},
        {"de.json", nullptr, "missing"},
        {"zh_cht.json", "{\"txts\": [", "not a JSON object"},
        {"ko.json", R"({"texts":["Play","Level {0}","Next"]})", "no \"txts\" array"},
        {"vi.json", R"({"txts":["Play",3,"Next"]})", "entry 1 is not a string"},
        {"en.json", R"({"txts":["Play","Level {0}","Play"]})", "repeated key \"Play\""},
    };
    for (const auto& c : cases) {
        // Undoes the previous case, bringing back a spoiled or removed table.
        SetUp();
        if (c.text)
            Write(dir_ / c.file, c.text);
        else
            fs::remove(dir_ / c.file);
        const auto faults = content::CheckTextTables(dir_.path());
        EXPECT_TRUE(Mentions(faults, c.file, c.expected)) << c.file << ": " << c.expected;
    }
}

TEST_F(TextTableFaults, AnUnreadableEnglishTableStopsTheCheck) {
    Write(dir_ / "en.json", "no json");
    const auto faults = content::CheckTextTables(dir_.path());
    // Without the English keys there is nothing to compare with, so the other tables must add no
    // faults.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "en.json: not a JSON object");
}

}  // namespace
