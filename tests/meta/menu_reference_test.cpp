// The menu, the language pop-up and the feedback and user-rights forms of the content, drawn
// offscreen in English, Arabic and Korean with the shipped tables and fonts, compared with reviewed
// pictures in tests/reference/. To redraw them after a deliberate change:
//   GAME_UPDATE_REFERENCES=1 build/<dir>/tests/meta_tests --gtest_filter='MenuReference*'
// then look at each PNG before keeping it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/font_registry.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "engine/template.h"
#include "framework/localization_manager.h"
#include "framework/localized_text.h"
#include "framework/save_tool.h"
#include "meta/meta_components.h"
#include "meta/pop_language.h"
#include "meta/pop_menu.h"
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
// Half of the 1080 x 1920 reference resolution of the canvas in both directions, so the shape
// stays 9:16 and nothing is cropped or stretched.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kTolerance = 8;
constexpr int kEdgePixels = 120;

// The name is used twice, as the suffix of the picture file and as the name of the test case. It
// must stay valid for GoogleTest, and changing it means renaming the pictures too.
struct Shot {
    GameLanguage language;
    const char* name;
};

class MenuReference : public ::testing::TestWithParam<Shot> {
protected:
    // The order counts: the screen check comes first so a skip leaves nothing behind, the
    // components are registered before a template is placed, and the text tables are in use before
    // the localization manager starts.
    void SetUp() override {
        offscreen_ = testing_support::Offscreen::get(kWidth, kHeight);
        if (!offscreen_)
            GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
        engine::reset_fonts();
        ASSERT_EQ(engine::fonts().use_font_folder(testing_support::PackageDir() / "fonts"),
                  engine::kScriptCount);
        game::RegisterUIComponents();
        game::RegisterPlayComponents();
        game::RegisterMetaComponents();
        sprites_.Install();
        game::SaveTool::Open(dir_ / "settings.json");
        LocalizationManager::Reset();
        testing_support::UseShippedTextTables();
        LocalizationManager::Init();
        canvas_ = &engine_.scene().create("canvas");
        canvas_->add_component<engine::Canvas>().set_reference_resolution({1080, 1920}, 1);
        // A flat colour behind the views, so the parts they leave transparent look the same in
        // each picture.
        canvas_->add_component<engine::Image>().set_color({0.55f, 0.72f, 0.86f, 1});
    }
    // GoogleTest also calls this after a skipped SetUp, so these calls run even when nothing was
    // opened or loaded.
    void TearDown() override {
        LocalizationManager::Reset();
        game::SaveTool::Detach();
        engine::reset_fonts();
        engine::reset_screen();
    }
    engine::Object* Place(const char* bundleFolder, const char* file, engine::Object* parent) {
        return engine::instantiate_template_file(
            engine_.scene(), kContent / "bundles/local" / bundleFolder / file, parent);
    }
    // The view base's path: its tracker translates the authored keys.
    void Translate(engine::Object& view) {
        // The tracker lives for this one call and gets the language directly; the localization
        // manager is not switched. Call it after the children are in place, as the language pop-up
        // does with its rows.
        game::LanguagesCmpt tracker(&view);
        tracker.OnLanguageChanged(GetParam().language);
    }
    testing::AssertionResult Matches(const std::string& what) {
        // One frame lets the changes made by the test reach the layout before drawing. The file is
        // named after the view and the language, for example "menu_ar.png".
        engine_.advance_frames(1);
        const fs::path reference = fs::path(__FILE__).parent_path().parent_path() / "reference" /
                                   (what + "_" + GetParam().name + ".png");
        return testing_support::matches_reference(offscreen_->draw(engine_.scene()), reference,
                                                  kTolerance, kEdgePixels);
    }

    testing_support::TempDir dir_;
    testing_support::PackageSprites sprites_;
    testing_support::Offscreen* offscreen_ = nullptr;
    engine::Engine engine_;
    engine::Object* canvas_ = nullptr;
};

TEST_P(MenuReference, Menu) {
    engine::Object* menu = Place("prefab_popmenu_popmenu_prefab", "PopMenu.json", canvas_);
    ASSERT_NE(menu, nullptr);
    auto* content = menu->get_component<game::PopMenuContent>();
    // The fields used below are filled by Bind, so the test stops here if the component is missing
    // or the binding fails.
    ASSERT_TRUE(content && content->Bind());
    Translate(*menu);
    // Sound and notifications off, the others on.
    content->soundBtnOffImg->set_active(true);
    content->notifyBtnOffImg->set_active(true);
    content->musicBtnOffImg->set_active(false);
    content->vibrateBtnOffImg->set_active(false);
    // A fixed version keeps the picture independent of the build. It is set as raw text after
    // Translate, so the translation can't replace it.
    game::EnhanceTextMeshPro::SetRawText(*content->versionText, "1.6.0(35850)");
    EXPECT_TRUE(Matches("menu"));
}

TEST_P(MenuReference, LanguagePopUp) {
    engine::Object* pop =
        Place("prefab_pagelanguage_poplanguage_prefab", "PopLanguage.json", canvas_);
    ASSERT_NE(pop, nullptr);
    engine::Object* list = pop->find("PopRoot/popup/Panel/Content/Scroll View/Viewport/List");
    ASSERT_NE(list, nullptr);
    std::vector<game::CtrLangItem*> items;
    // The rows come from the manager's own list, so adding or reordering languages changes all
    // three pictures of this pop-up.
    for (GameLanguage language : LocalizationManager::GetLanguages()) {
        engine::Object* made =
            Place("prefab_pagelanguage_ctrlangitem_prefab", "CtrLangItem.json", list);
        ASSERT_NE(made, nullptr);
        auto* item = made->get_component<game::CtrLangItem>();
        item->Init(language);
        // Exactly the row of the language under test is switched on, so the pictures differ in the
        // marked row as well as in the texts.
        item->SetOn(language == GetParam().language);
        items.push_back(item);
    }
    // Layout is static and works on the finished rows, so the pop-up doesn't have to be opened. It
    // runs after the loop because it needs the full list.
    game::PopLanguage::Layout(items, *list->get_component<engine::RectTransform>(), 786, 13, 20,
                              50);
    Translate(*pop);
    EXPECT_TRUE(Matches("language"));
}

TEST_P(MenuReference, FeedbackForm) {
    engine::Object* form =
        Place("prefab_pageabout_popfeedback_prefab", "PopFeedback.json", canvas_);
    ASSERT_NE(form, nullptr);
    Translate(*form);
    // The toast is hidden if the template has one, so the picture shows the form alone.
    if (engine::Object* toast = form->find("PopRoot/popup/toast"))
        toast->set_active(false);
    EXPECT_TRUE(Matches("feedback"));
}

TEST_P(MenuReference, UserRightsForm) {
    engine::Object* form =
        Place("prefab_pageabout_popuserright_prefab", "PopUserRight.json", canvas_);
    ASSERT_NE(form, nullptr);
    Translate(*form);
    // As in the feedback form, a template without a toast is accepted.
    if (engine::Object* toast = form->find("PopRoot/popup/toast"))
        toast->set_active(false);
    EXPECT_TRUE(Matches("user_rights"));
}

// Four tests in three languages give twelve pictures. Arabic brings right-to-left text and Korean
// its own script, which a Latin picture alone would not exercise.
INSTANTIATE_TEST_SUITE_P(Scripts, MenuReference,
                         ::testing::Values(Shot{GameLanguage::English, "en"},
                                           Shot{GameLanguage::Arabic, "ar"},
                                           Shot{GameLanguage::Korean, "ko"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
