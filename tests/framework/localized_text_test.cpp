/*
 * Checks how labels get translated texts and follow language changes. EnhanceTextMeshPro writes a
 * label and its LocalizedLabel record, a LanguagesCmpt tracks the labels below an object and
 * rewrites those that hold keys, and LanguageFreeCmpt does this for as long as its object lives.
 * Trackers come from a shared pool: Get takes one and Release hands it back. The fixture resets
 * that pool and starts each test in English with two small tables.
 */
#include "framework/localized_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "framework/h_size_fitter_with_limit_bound.h"
#include "framework/localization_manager.h"
#include "framework/save_tool.h"
#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

using game::EnhanceTextMeshPro;
using game::GameLanguage;
using game::LanguageFreeCmpt;
using game::LanguagesCmpt;
using game::LocalizationManager;
using game::LocalizedLabel;
using game::TranslateState;

// Has to match entry 0 of the English table letter for letter, because the English text itself is
// the key.
const char* kQuit = "Are you sure you want to quit the game?";

class LocalizedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalizationManager::Reset();
        LanguagesCmpt::ResetPool();
        game::SaveTool::Open(dir_ / "settings.json");
        // A stored "0" makes Init choose English whatever the device's language is.
        game::SaveTool::SetString("LocalizationManagerKey", "0");
        LocalizationManager::SetTableLoader(
            [](const std::string&, const std::string& name) -> std::optional<std::string> {
                // The third entry needs two arguments in English but three in French, which the
                // test with too few arguments relies on.
                static const std::map<std::string, std::string> tables = {
                    {"en.json", R"({"txts":["Are you sure you want to quit the game?",
                                   "Level {0}","{0} of {1}"]})"},
                    {"fr.json", R"({"txts":["Voulez-vous vraiment quitter le jeu ?",
                                   "Niveau {0}","{0} sur {1} de {2}"]})"},
                };
                auto found = tables.find(name);
                if (found == tables.end())
                    return std::nullopt;
                return found->second;
            });
        LocalizationManager::Init();
    }
    void TearDown() override {
        LocalizationManager::Reset();
        game::SaveTool::Detach();
    }
    engine::Label& MakeLabel(engine::Object& parent, const std::string& name,
                             const std::string& text) {
        auto& label = parent.create_child(name).add_component<engine::Label>();
        label.set_text(text);
        return label;
    }

    testing_support::TempDir dir_;
    engine::Engine engine_;
};

TEST_F(LocalizedTextTest, TrackerTranslatesKeysAndLeavesOtherTextsForGood) {
    engine::Object& view = engine_.scene().create("QuitView");
    engine::Label& title = MakeLabel(view, "title", kQuit);
    engine::Label& count = MakeLabel(view, "count", "42");
    engine::Label& name = MakeLabel(view, "name", "");
    name.object().set_active(false);  // inactive labels are tracked too
    EnhanceTextMeshPro::SetRawText(name, "Ann");

    LanguagesCmpt* tracker = LanguagesCmpt::Get(&view);
    ASSERT_EQ(tracker->TrackedCount(), 3u);
    EnhanceTextMeshPro::SetRawText(name, "Ann");
    // Called on the tracker directly, so the manager's own current language stays English.
    tracker->OnLanguageChanged(GameLanguage::French);
    EXPECT_EQ(title.text(), "Voulez-vous vraiment quitter le jeu ?");
    EXPECT_EQ(LocalizedLabel::Of(title).TransState, TranslateState::Required);
    EXPECT_EQ(count.text(), "42");
    // "42" is no key, so the label is marked as needing no translation. The mark lasts: "43", set
    // below, is left alone as well.
    EXPECT_EQ(LocalizedLabel::Of(count).TransState, TranslateState::NotRequired);
    EXPECT_EQ(name.text(), "Ann");

    // A text set behind the tracker's back gives way to the recorded key.
    title.set_text("something else");
    count.set_text("43");
    tracker->OnLanguageChanged(GameLanguage::English);
    EXPECT_EQ(title.text(), kQuit);
    EXPECT_EQ(count.text(), "43");
    LanguagesCmpt::Release(tracker);
}

TEST_F(LocalizedTextTest, WhatThePlayerTypedIsNeverTranslatedButThePlaceholderIs) {
    engine::Object& view = engine_.scene().create("FeedbackView");
    engine::Object& input = view.create_child("Input");
    engine::Label& typed = MakeLabel(input, "Text", "");
    engine::Label& hint = MakeLabel(input, "Placeholder", kQuit);
    auto& field = input.add_component<engine::InputField>();
    std::vector<std::string> changes;
    field.add_value_changed_listener([&](const std::string& t) { changes.push_back(t); });
    // The typed text is itself a key, so it would be translated if the field's own label were
    // tracked.
    field.SetText(kQuit);
    engine_.advance_frames(1);
    EXPECT_EQ(typed.text(), kQuit);

    LanguagesCmpt* tracker = LanguagesCmpt::Get(&view);
    // Two labels lie below the view, but only the placeholder counts.
    EXPECT_EQ(tracker->TrackedCount(), 1u);
    tracker->OnLanguageChanged(GameLanguage::French);
    EXPECT_EQ(hint.text(), "Voulez-vous vraiment quitter le jeu ?");
    EXPECT_EQ(typed.text(), kQuit);
    LanguagesCmpt::Release(tracker);

    // Clearing the field is a change its listeners hear of.
    game::EnhanceText::ClearInput(&field);
    // A null field is ignored: the list of changes below has one entry for the typed text and one
    // for the clearing, and no third.
    game::EnhanceText::ClearInput(nullptr);
    EXPECT_EQ(field.GetText(), "");
    EXPECT_EQ(changes, (std::vector<std::string>{kQuit, ""}));
}

TEST_F(LocalizedTextTest, NoChangeMeansNothingHappens) {
    engine::Object& view = engine_.scene().create("view");
    engine::Label& title = MakeLabel(view, "title", kQuit);
    LanguagesCmpt* tracker = LanguagesCmpt::Get(&view);
    title.set_text("edited");
    // The tracker already stands at English, so the call returns without touching the label and
    // the edited text survives. The same holds for the second call with French below.
    tracker->OnLanguageChanged(GameLanguage::English);
    EXPECT_EQ(title.text(), "edited");
    tracker->OnLanguageChanged(GameLanguage::French);
    title.set_text("edited");
    tracker->OnLanguageChanged(GameLanguage::French);
    EXPECT_EQ(title.text(), "edited");
    LanguagesCmpt::Release(tracker);
}

TEST_F(LocalizedTextTest, SetLocalizedTextCases) {
    engine::Object& object = engine_.scene().create("o");
    engine::Label& label = object.add_component<engine::Label>();
    EnhanceTextMeshPro::SetLocalizedText(&label, "Level {0}", std::vector<std::string>{"7"});
    EXPECT_EQ(label.text(), "Level 7");
    // The position of "Level {0}" in the English table.
    EXPECT_EQ(LocalizedLabel::Of(label).lankey, 1);

    EnhanceTextMeshPro::SetLocalizedText(&label, "");
    EXPECT_EQ(label.text(), "");
    // An empty text clears what is shown, but the key recorded earlier stays.
    EXPECT_EQ(LocalizedLabel::Of(label).enKey, "Level {0}");

    EnhanceTextMeshPro::SetLocalizedText(&label, "Score {0}", std::vector<std::string>{"9"});
    // The text is no key and is therefore not translated, yet its arguments are still filled in.
    EXPECT_EQ(label.text(), "Score 9");
    EXPECT_EQ(LocalizedLabel::Of(label).TransState, TranslateState::NotRequired);

    testing_support::CapturedLog log;
    EnhanceTextMeshPro::SetLocalizedText(nullptr, "Level {0}");
    EXPECT_TRUE(log.has(engine::LogKind::Error, "tmp is null"));
}

TEST_F(LocalizedTextTest, TranslationWithTooFewArgumentsKeepsTheOldText) {
    engine::Object& object = engine_.scene().create("o");
    engine::Label& label = object.add_component<engine::Label>();
    EnhanceTextMeshPro::SetLocalizedText(&label, "{0} of {1}", std::vector<std::string>{"1", "2"});
    EXPECT_EQ(label.text(), "1 of 2");
    testing_support::CapturedLog log;
    // The French text asks for argument {2} and only two are given. Formatting fails as a whole,
    // so the label keeps its old text and the log shows the raw translation.
    EnhanceTextMeshPro::SetLocalizedTextIn(&label, GameLanguage::French, "{0} of {1}",
                                           std::vector<std::string>{"1", "2"});
    EXPECT_EQ(label.text(), "1 of 2");
    EXPECT_TRUE(log.has(engine::LogKind::Error, "TranslationError! translate:{0} sur {1} de {2}"));
}

// Doubled braces stand for one literal brace, so "{{{0}}}" is a brace, the argument and a brace. A
// width pads with spaces: {1,4} puts two before "bc", and a negative width puts them after it. A
// suffix such as :N2 has no effect on a text. An index without an argument, or a brace without its
// partner, yields no result at all.
TEST_F(LocalizedTextTest, FormatTextTable) {
    const std::vector<std::string> args = {"a", "bc"};
    struct Case {
        const char* format;
        std::optional<std::string> expected;
    };
    // The last two: a damaged table must not ask for a text of any size.
    const Case cases[] = {
        {"{0}-{1}", "a-bc"},
        {"{{{0}}}", "{a}"},
        {"{1,4}", "  bc"},
        {"{1,-4}|", "bc  |"},
        {"{0:N2}", "a"},
        {"{2}", std::nullopt},
        {"{0", std::nullopt},
        {"a}", std::nullopt},
        {"{x}", std::nullopt},
        {"plain", "plain"},
        {"{0,-1000000}", std::nullopt},
        {"{1,99999999999999}", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::FormatText(c.format, args), c.expected) << c.format;
}

TEST_F(LocalizedTextTest, LanguageFreeFollowsTheLanguageUntilDestroyed) {
    LocalizationManager::SetLanguage(GameLanguage::French);
    engine::Object& toast = engine_.scene().create("toast");
    engine::Label& label = MakeLabel(toast, "text", kQuit);
    // Adding the component translates the labels at once, without waiting for the next language
    // change.
    LanguageFreeCmpt::Add(&toast);
    EXPECT_EQ(label.text(), "Voulez-vous vraiment quitter le jeu ?");
    LocalizationManager::SetLanguage(GameLanguage::English);
    EXPECT_EQ(label.text(), kQuit);

    toast.destroy();
    // Once the frame has passed, the destroyed object's tracker is back in the pool.
    engine_.advance_frames(1);
    EXPECT_EQ(LanguagesCmpt::PoolSize(), 1);
    // The old label no longer exists, so a handler left behind would now write to a destroyed
    // object.
    LocalizationManager::SetLanguage(GameLanguage::French);  // no handler left to reach it

    // The recycled tracker holds only the new object's labels.
    engine::Object& other = engine_.scene().create("other");
    MakeLabel(other, "a", kQuit);
    LanguagesCmpt* tracker = LanguagesCmpt::Get(&other);
    EXPECT_EQ(LanguagesCmpt::PoolSize(), 0);
    EXPECT_EQ(tracker->TrackedCount(), 1u);
    // A tracker handed out by Get starts at English although the manager is set to French at this
    // point, so a following change to French is not mistaken for no change.
    EXPECT_EQ(tracker->Language(), GameLanguage::English);
    LanguagesCmpt::Release(tracker);
}

TEST_F(LocalizedTextTest, ApplyToTreeRefitsWidthsInTheSameFrame) {
    engine::Object& toast = engine_.scene().create("toast");
    engine::Object& box = toast.create_child("box");
    auto& rect = box.add_component<engine::RectTransform>();
    auto& label = box.add_component<engine::Label>();
    label.set_text("Level {0}");
    auto& fitter = box.add_component<game::HSizeFitterWithLimitBound>();
    // While inactive the box is not refitted by a frame, and no frame is advanced below either, so
    // a new width can only come from ApplyToTree.
    box.set_active(false);
    const float before = rect.rect().width;
    EnhanceTextMeshPro::SetLocalizedTextIn(&label, GameLanguage::French, kQuit, {});
    game::LocalizationUtil::ApplyToTree(&toast);
    EXPECT_NE(rect.rect().width, before);
    // The limit was not set here, so the fitter's default bound of 400 applies.
    EXPECT_FLOAT_EQ(rect.rect().width, std::min(fitter.PreferredWidth(), 400.0f));
    game::LocalizationUtil::ApplyToTree(nullptr);
}

}  // namespace
