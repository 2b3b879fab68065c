// The toast and the pop-ups of the content, drawn offscreen in four scripts with
// the shipped tables and fonts, compared with reviewed pictures in tests/reference/.
// To redraw them after a deliberate change:
//   GAME_UPDATE_REFERENCES=1 build/<dir>/tests/ui_tests --gtest_filter='TextReference*'
// then look at each PNG before keeping it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/canvas.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/font_registry.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/screen.h"
#include "engine/template.h"
#include "framework/localization_manager.h"
#include "framework/localized_text.h"
#include "framework/save_tool.h"
#include "meta/meta_components.h"
#include "play/play_components.h"
#include "support/offscreen.h"
#include "support/package_dir.h"
#include "support/package_sprites.h"
#include "support/screen_tests.h"
#include "support/shipped_texts.h"
#include "support/temp_dir.h"
#include "ui/ui_components.h"

namespace {

namespace fs = std::filesystem;
using game::GameLanguage;
using game::LocalizationManager;

const fs::path kContent = testing_support::ContentSourceDir();

// A quarter of the 1080 x 1920 reference resolution in each direction, so the layout keeps its
// proportions.
constexpr int kWidth = 270;
constexpr int kHeight = 480;
// Software rasterisers may round a channel differently; glyph edges may differ more.
constexpr int kTolerance = 8;
// Allowance for the glyph edges, handed to each comparison together with kTolerance.
constexpr int kEdgePixels = 40;

// The fonts the build cut for the package.
fs::path ShippedFonts() {
    return testing_support::PackageDir() / "fonts";
}

// The name ends up both in the picture's file name and in the test's name, so it may hold only
// letters, digits and underscores, as GoogleTest requires.
struct Shot {
    GameLanguage language;
    const char* name;
};

// Sets up fonts, components, sprites, texts and a canvas for one language per run. Each test
// places a template, brings it into the wanted state and compares one drawn frame with its
// picture.
class TextReference : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override {
        // Null where no offscreen context can be had. The test is then skipped, but TearDown still
        // runs, so its calls must cope with a setup that stopped here.
        offscreen_ = testing_support::Offscreen::get(kWidth, kHeight);
        if (!offscreen_)
            GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
        engine::reset_fonts();
        // The game draws with the shipped subsets, so the pictures are of those.
        ASSERT_EQ(engine::fonts().use_font_folder(ShippedFonts()), engine::kScriptCount)
            << "no shipped fonts in " << ShippedFonts() << " (the text_content target)";
        // Types must be registered before Place reads a template. TearDown leaves the global
        // registry as it is, so the play components may already be there from an earlier test;
        // looking up CtrStar avoids registering them twice.
        game::RegisterUIComponents();
        // The pop-ups carry the press animations and their content components.
        if (!engine::component_registry().find("CtrStar"))
            game::RegisterPlayComponents();
        game::RegisterMetaComponents();
        sprites_.Install();
        // The settings go to a temporary folder, so a run neither reads nor changes settings from
        // elsewhere.
        game::SaveTool::Open(dir_ / "settings.json");
        // The order matters: old state is cleared, the shipped tables are put in place, and only
        // then does Init run.
        LocalizationManager::Reset();
        testing_support::UseShippedTextTables();
        LocalizationManager::Init();
        canvas_ = &engine_.scene().create("canvas");
        auto& canvas = canvas_->add_component<engine::Canvas>();
        // 480 / 1920 and 270 / 1080 both give a scale of 0.25.
        canvas.set_reference_resolution({1080, 1920}, 1);
        // An opaque backdrop, so the pictures do not depend on what the target held before.
        canvas_->add_component<engine::Image>().set_color({0.55f, 0.72f, 0.86f, 1});
    }
    void TearDown() override {
        // Undoes the global state, which would otherwise carry over into tests of other suites in
        // the same program.
        LocalizationManager::Reset();
        game::SaveTool::Detach();
        engine::reset_fonts();
        engine::reset_screen();
    }
    // Parents the new object to the canvas so that it is scaled and drawn with it. The tests check
    // the result for null before using it.
    engine::Object* Place(const char* bundleFolder, const char* file) {
        return engine::instantiate_template_file(
            engine_.scene(), kContent / "bundles/local" / bundleFolder / file, canvas_);
    }
    engine::Bitmap Draw() {
        // Runs one engine frame first, so that the work components do in a frame is part of the
        // picture.
        engine_.advance_frames(1);
        return offscreen_->draw(engine_.scene());
    }
    // Climbs from tests/ui/ to tests/ and then into reference/. It relies on the source path known
    // when this was compiled, so the source tree must still be there when the test runs.
    static fs::path Reference(const std::string& name) {
        return fs::path(__FILE__).parent_path().parent_path() / "reference" / name;
    }

    // Members are destroyed in reverse order, so engine_ and its scene go before the sprites and
    // the folder.
    testing_support::TempDir dir_;
    testing_support::PackageSprites sprites_;
    testing_support::Offscreen* offscreen_ = nullptr;
    engine::Engine engine_;
    engine::Object* canvas_ = nullptr;
};

TEST_P(TextReference, Toast) {
    engine::Object* toast = Place("prefab_uiroot_toast_prefab", "toast.json");
    ASSERT_NE(toast, nullptr);
    engine::Object* text = toast->find("AnimLayer/toast/Grid/Text");
    ASSERT_NE(text, nullptr);
    // The toast's text is set from code, not authored as a key in the template, so it is
    // translated here directly. The language is passed in, which leaves the current one alone.
    game::EnhanceTextMeshPro::SetLocalizedTextIn(text->get_component<engine::Label>(),
                                                 GetParam().language,
                                                 "You can only add up to 1 extra bottle.", {});
    EXPECT_TRUE(testing_support::matches_reference(
        Draw(), Reference(std::string("toast_") + GetParam().name + ".png"), kTolerance,
        kEdgePixels));
}

TEST_P(TextReference, PopUp) {
    engine::Object* pop = Place("prefab_popexitgame_popexitgame_prefab", "PopExitGame.json");
    ASSERT_NE(pop, nullptr);
    // The view base's path: its tracker translates the authored keys.
    game::LanguagesCmpt tracker(pop);
    // Translates the labels under the pop-up for the given language. Without this the picture
    // would show the authored keys.
    tracker.OnLanguageChanged(GetParam().language);
    EXPECT_TRUE(testing_support::matches_reference(
        Draw(), Reference(std::string("popup_") + GetParam().name + ".png"), kTolerance,
        kEdgePixels));
}

TEST_P(TextReference, RatePopUp) {
    engine::Object* pop = Place("prefab_poprate_poprate_prefab", "PopRate.json");
    ASSERT_NE(pop, nullptr);
    game::LanguagesCmpt tracker(pop);
    tracker.OnLanguageChanged(GetParam().language);
    // Three stars chosen: the lit stars and the liked button.
    for (int i = 1; i <= 3; ++i) {
        // Stars are numbered from 1, giving paths such as Stars/Star2/animLayer/star.
        engine::Object* star =
            pop->find("PopRoot/popup/bg/Stars/Star" + std::to_string(i) + "/animLayer/star");
        ASSERT_NE(star, nullptr);
        // White at full alpha shows the star's sprite in its own colours.
        star->get_component<engine::Image>()->set_color({1, 1, 1, 1});
    }
    // The two states are switched as a pair, so that just the liked one is drawn. The paths must
    // match the template, as the results are used unchecked.
    pop->find("PopRoot/popup/bg/BtnLike/eff_layer/btn_layer/like_on")->set_active(true);
    pop->find("PopRoot/popup/bg/BtnLike/eff_layer/btn_layer/like_off")->set_active(false);
    EXPECT_TRUE(testing_support::matches_reference(
        Draw(), Reference(std::string("pop_rate_") + GetParam().name + ".png"), kTolerance,
        kEdgePixels));
}

// Only the language is applied here; everything else is drawn as the template has it.
TEST_P(TextReference, GetToolPopUp) {
    engine::Object* pop = Place("prefab_gameplay_popgetprop_prefab", "PopGetProp.json");
    ASSERT_NE(pop, nullptr);
    game::LanguagesCmpt tracker(pop);
    tracker.OnLanguageChanged(GetParam().language);
    EXPECT_TRUE(testing_support::matches_reference(
        Draw(), Reference(std::string("pop_get_tool_") + GetParam().name + ".png"), kTolerance,
        kEdgePixels));
}

// Runs every test above once per language: 4 tests x 5 languages = 20 pictures. A new language
// therefore needs four more, such as toast_ar.png and popup_ar.png for Arabic. The last argument
// names each run after its Shot, so a filter can pick out a single language.
INSTANTIATE_TEST_SUITE_P(Scripts, TextReference,
                         ::testing::Values(Shot{GameLanguage::English, "en"},
                                           Shot{GameLanguage::Arabic, "ar"},
                                           Shot{GameLanguage::Thai, "th"},
                                           Shot{GameLanguage::Japanese, "ja"},
                                           Shot{GameLanguage::ChineseSimplified, "zh_chs"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
