/*
 * Checks how the language is chosen, stored and used for lookups. Init prefers the stored language
 * number and falls back to the device's language. The English texts serve as keys: a key's
 * position in en.json is the index into every other table, and tables come through a loader that
 * the fixture replaces. All of this state is static, so the fixture resets it around each test and
 * leaves Init to the tests, which may first change the device or the stored value.
 */
#include "framework/localization_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/device_facts.h"
#include "framework/device_param.h"
#include "framework/save_tool.h"
#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

using game::GameLanguage;
using game::LocalizationManager;
using game::SaveTool;
using game::SystemLanguage;

// Desktop device facts with only the language replaced, so a test can pose as a device in any
// language.
class LanguageFacts : public game::DesktopDeviceFacts {
public:
    explicit LanguageFacts(SystemLanguage language) : language_(language) {}
    SystemLanguage Language() override { return language_; }

private:
    SystemLanguage language_;
};

class LocalizationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalizationManager::Reset();
        SaveTool::Open(dir_ / "settings.json");
        SetDevice(SystemLanguage::French);
        // Three tables are complete, the German one does not parse and the Italian one has one
        // entry of three. Thai is absent, so the loader returns nothing for it.
        tables_ = {
            {"en.json",
             R"({"txts":["Play","Level {0}","Are you sure you want to quit the game?"]})"},
            {"fr.json",
             R"({"txts":["Jouer","Niveau {0}","Voulez-vous vraiment quitter le jeu ?"]})"},
            {"ru.json", R"({"txts":["Играть","Уровень {0}","Выйти из игры?"]})"},
            {"de.json", "not json"},
            {"it.json", R"({"txts":["Gioca"]})"},
        };
        LocalizationManager::SetTableLoader(
            [this](const std::string& bundle,
                   const std::string& name) -> std::optional<std::string> {
                // Recorded before the lookup, so requests for missing tables are counted too.
                requests_.push_back(bundle + ":" + name);
                auto found = tables_.find(name);
                if (found == tables_.end())
                    return std::nullopt;
                return found->second;
            });
        LocalizationManager::SetFontPrimer(
            [this](std::string_view text) { primed_.emplace_back(text); });
    }
    void TearDown() override {
        // The loader and the font primer capture this fixture, so the manager is reset before the
        // fixture goes away.
        LocalizationManager::Reset();
        SaveTool::Detach();
        game::DeviceParamUtil::SetDeviceFacts(nullptr);
    }
    void SetDevice(SystemLanguage language) {
        game::DeviceParamUtil::SetDeviceFacts(std::make_unique<LanguageFacts>(language));
    }

    testing_support::TempDir dir_;
    std::map<std::string, std::string> tables_;
    std::vector<std::string> requests_;
    std::vector<std::string> primed_;
};

TEST_F(LocalizationManagerTest, FirstRunTakesTheDeviceLanguageAndStoresIt) {
    int events = 0;
    game::Delegate<GameLanguage> handler([&](GameLanguage) { ++events; });
    LocalizationManager::AddLanguageChanged(handler);
    LocalizationManager::Init();
    EXPECT_EQ(LocalizationManager::CurLanguage(), GameLanguage::French);
    // Languages are stored as their enum number in decimal; French is 4.
    EXPECT_EQ(SaveTool::GetString("LocalizationManagerKey"), "4");
    // The handler was added before Init, so 0 shows that choosing the first language raises no
    // change event.
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(primed_.empty());
    EXPECT_EQ(LocalizationManager::Translate("Play"), "Jouer");
    // The English table is requested first, since it supplies the keys for every other language.
    EXPECT_EQ(requests_.front(), "local/localization:en.json");
}

TEST_F(LocalizationManagerTest, StoredChoiceWinsAndBadValuesFallBackToTheDevice) {
    struct Case {
        const char* stored;
        SystemLanguage device;
        GameLanguage expected;
        bool primed;
    };
    // "99" is a number but no language, and "4x" must not pass as 4: the device is Japanese there,
    // so a French result would reveal it. The font step is expected when a stored value exists and
    // the result is English, even if that value was unusable, as in the Turkish case.
    const Case cases[] = {
        {"12", SystemLanguage::French, GameLanguage::Russian, false},
        {"abc", SystemLanguage::French, GameLanguage::French, false},
        {"99", SystemLanguage::French, GameLanguage::French, false},
        {"4x", SystemLanguage::Japanese, GameLanguage::Japanese, false},
        {"0", SystemLanguage::French, GameLanguage::English, true},
        {"abc", SystemLanguage::Turkish, GameLanguage::English, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        LocalizationManager::Reset();
        // Installed again after each Reset and before Init, because Init is what calls it.
        LocalizationManager::SetFontPrimer(
            [this](std::string_view text) { primed_.emplace_back(text); });
        primed_.clear();
        SetDevice(c.device);
        SaveTool::SetString("LocalizationManagerKey", c.stored);
        LocalizationManager::Init();
        EXPECT_EQ(LocalizationManager::CurLanguage(), c.expected);
        // A bad value is left in the store; falling back to the device does not overwrite it.
        EXPECT_EQ(SaveTool::GetString("LocalizationManagerKey"), c.stored);
        EXPECT_EQ(primed_.size(), c.primed ? 1u : 0u);
    }
    // The 94 are the printable ASCII characters from '!' (33) to '~' (126), without the space.
    ASSERT_EQ(LocalizationManager::EnglishFontCharacters().size(), 96u);  // 94 + two bytes of ×
    EXPECT_EQ(LocalizationManager::EnglishFontCharacters().substr(0, 3), "!\"#");
}

TEST_F(LocalizationManagerTest, FirstRunInAnUnsupportedLanguageIsEnglishWithoutFontStep) {
    SetDevice(SystemLanguage::Turkish);
    LocalizationManager::Init();
    EXPECT_EQ(LocalizationManager::CurLanguage(), GameLanguage::English);
    EXPECT_EQ(SaveTool::GetString("LocalizationManagerKey"), "0");
    // The result is English as in the stored "0" case above, but nothing was stored before, so the
    // fonts are not primed.
    EXPECT_TRUE(primed_.empty());
}

TEST_F(LocalizationManagerTest, KeysAndTextsThatAreNoKeys) {
    LocalizationManager::Init();
    // Starts at a value that is neither result, so the -1 below shows that a failed search writes
    // to the index too.
    int index = 7;
    EXPECT_TRUE(LocalizationManager::TryGetKeyIndex("Level {0}", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(LocalizationManager::TryGetKeyIndex("1234", index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(LocalizationManager::Translate("1234"), "1234");
    // Reads the Russian table by position although the current language is French.
    EXPECT_EQ(LocalizationManager::TranslateIndex(2, GameLanguage::Russian), "Выйти из игры?");
}

TEST_F(LocalizationManagerTest, BrokenMissingOrShortTablesShowEnglishAndLoadOnce) {
    testing_support::CapturedLog log;
    LocalizationManager::Init();
    EXPECT_EQ(LocalizationManager::TranslateIndex(0, GameLanguage::German), "Play");
    EXPECT_EQ(LocalizationManager::TranslateIndex(1, GameLanguage::German), "Level {0}");
    EXPECT_EQ(LocalizationManager::TranslateIndex(2, GameLanguage::Thai),
              "Are you sure you want to quit the game?");
    EXPECT_TRUE(log.has(engine::LogKind::Error, "GameLanguageData:de Tryload:"));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "GameLanguageData:th Tryload:"));
    // Taken after German and Thai have each failed once; the next German lookup must not add to
    // it, so a failed load is remembered.
    const int errors = log.count(engine::LogKind::Error);
    LocalizationManager::TranslateIndex(0, GameLanguage::German);
    EXPECT_EQ(log.count(engine::LogKind::Error), errors);
    // A short table answers what it has and shows English for the rest.
    EXPECT_EQ(LocalizationManager::TranslateIndex(0, GameLanguage::Italian), "Gioca");
    EXPECT_EQ(LocalizationManager::TranslateIndex(1, GameLanguage::Italian), "Level {0}");
    // Three German lookups were made, but the table was requested once.
    EXPECT_EQ(std::count(requests_.begin(), requests_.end(), "local/localization:de.json"), 1);
}

TEST_F(LocalizationManagerTest, SetLanguageStoresAndRaisesEveryTime) {
    LocalizationManager::Init();
    std::vector<GameLanguage> seen;
    game::Delegate<GameLanguage> handler([&](GameLanguage language) { seen.push_back(language); });
    LocalizationManager::AddLanguageChanged(handler);
    LocalizationManager::SetLanguage(GameLanguage::Russian);
    // Setting the language that is already current raises the event again, so handlers have to
    // cope with repeats.
    LocalizationManager::SetLanguage(GameLanguage::Russian);
    EXPECT_EQ(seen, (std::vector<GameLanguage>{GameLanguage::Russian, GameLanguage::Russian}));
    EXPECT_EQ(SaveTool::GetString("LocalizationManagerKey"), "12");
    EXPECT_EQ(LocalizationManager::Translate("Play"), "Играть");
    LocalizationManager::RemoveLanguageChanged(handler);
    LocalizationManager::SetLanguage(GameLanguage::English);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(LocalizationManager::Translate("Play"), "Play");
}

TEST_F(LocalizationManagerTest, SeventeenLanguagesWithTheirCodesAndNames) {
    LocalizationManager::Init();
    const std::vector<std::string> codes = {"en", "ar", "de", "es",     "fr",    "hu",
                                            "id", "it", "ja", "ko",     "pt",    "ro",
                                            "ru", "th", "vi", "zh_chs", "zh_cht"};
    auto languages = LocalizationManager::GetLanguages();
    ASSERT_EQ(languages.size(), 17u);
    for (size_t i = 0; i < languages.size(); ++i) {
        // The list position equals the enum number, which is also what gets stored ("4" French,
        // "12" Russian). Inserting a language in the middle would give existing stored numbers
        // another meaning.
        EXPECT_EQ(static_cast<size_t>(languages[i]), i);
        EXPECT_EQ(LocalizationManager::Find(languages[i])->Code, codes[i]);
    }
    EXPECT_EQ(languages.back(), GameLanguage::ChineseTraditional);
    EXPECT_EQ(LocalizationManager::GetLanguageName(GameLanguage::Russian), "Pусский");
    // The first letter of this name is the one-byte Latin P; the Cyrillic letter of the same shape
    // takes two bytes in UTF-8 and would fail here.
    EXPECT_EQ(LocalizationManager::GetLanguageName(GameLanguage::Russian)[0], 'P');
    EXPECT_EQ(LocalizationManager::GetLanguageName(GameLanguage::ChineseSimplified), "简体中文");

    testing_support::CapturedLog log;
    // Valid numbers run from 0 to 16. For 40 the name falls back to English and the number appears
    // in the log.
    EXPECT_EQ(LocalizationManager::GetLanguageName(static_cast<GameLanguage>(40)), "English");
    EXPECT_TRUE(log.has(engine::LogKind::Error, "No such GetLanguageName40"));
}

}  // namespace
