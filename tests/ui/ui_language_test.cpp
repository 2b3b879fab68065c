// The shipped text tables and templates on the UI: views, toasts and pages
// follow a language change; a text that is no key shows as it is.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/animation.h"
#include "engine/animation_clip.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/screen.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "framework/device_facts.h"
#include "framework/device_param.h"
#include "framework/input_manager.h"
#include "framework/localization_manager.h"
#include "framework/localized_text.h"
#include "framework/save_tool.h"
#include "framework/ui_fade_manager.h"
#include "play/play_components.h"
#include "support/captured_log.h"
#include "support/package_dir.h"
#include "support/package_sprites.h"
#include "support/shipped_texts.h"
#include "support/temp_dir.h"
#include "ui/start_scene.h"
#include "ui/toast.h"
#include "ui/ui_components.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;
using game::GameLanguage;
using game::LocalizationManager;
using game::UIManager;

const fs::path kContent = testing_support::ContentSourceDir();
const fs::path kTables = kContent / "bundles/local/localization";

// Content templates by asset name: the folder of their bundle and their source file.
fs::path TemplateFile(const std::string& assetName) {
    // An empty path means that no content file belongs to the name, and ContentLoader then builds
    // a bare view.
    if (assetName == "Assets/AssetBundles/Local/prefab/PopExitGame/PopExitGame.prefab")
        return kContent / "bundles/local/prefab_popexitgame_popexitgame_prefab/PopExitGame.json";
    return {};
}

// The bool, which asks for an asynchronous load, is ignored: done has run by the time this
// returns.
void ContentLoader(const game::AssetAddress& address, bool, engine::Object& parent,
                   std::function<void(engine::Object*)> done) {
    const fs::path file = TemplateFile(address.assetName);
    if (file.empty()) {
        // A bare view for test pages.
        engine::Object& object = parent.scene().create(address.assetName, &parent);
        object.add_component<engine::RectTransform>();
        if (address.assetName == "FadingPop") {
            // The clip lasts one second and moves nothing; its length sets how long the fade in
            // the start scene test has to run.
            auto clip = engine::AnimationClip::parse(
                R"({"name": "Common_Pop_In", "length": 1, "tracks": [{"property": "rotation",)"
                R"( "keys": [{"t": 0, "v": 0}]}]})");
            auto& anim = object.add_component<engine::Animation>();
            anim.set_play_automatically(false);
            anim.add_clip(std::make_shared<engine::AnimationClip>(*clip), "Common_Pop_In");
        }
        done(&object);
        return;
    }
    done(engine::instantiate_template_file(parent.scene(), file, &parent));
}

class ExitPop : public game::PopUI {
public:
    const game::AssetAddress& GetAddress() override {
        // A static local, because the caller gets a reference that must outlive the call.
        static const game::AssetAddress address(
            "local/prefab_popexitgame_popexitgame_prefab",
            "Assets/AssetBundles/Local/prefab/PopExitGame/PopExitGame.prefab");
        return address;
    }
    void OnBackKey() override {}
    // Gives null before the view has loaded, for a path that leads nowhere and for an object
    // without a label.
    engine::Label* Find(const char* path) const {
        engine::Object* found = ViewObject ? ViewObject->find(path) : nullptr;
        return found ? found->get_component<engine::Label>() : nullptr;
    }
};

// A pop-up whose show clip lasts a second and that fades with it.
class FadingPop : public game::PopUI {
public:
    const game::AssetAddress& GetAddress() override {
        static const game::AssetAddress address("local/test", "FadingPop");
        return address;
    }
    void OnBackKey() override {}

protected:
    // With this on, the show goes through UIFadeManger, which holds the view under its own canvas
    // for as long as the fade runs.
    bool UseFade() override { return true; }
};

class AwakePage : public game::PageUI {
public:
    const game::AssetAddress& GetAddress() override {
        static const game::AssetAddress address("local/test", "AwakePage");
        return address;
    }
    void OnBackKey() override {}

protected:
    bool KeepScreenOn() override { return true; }
};

// Leaves KeepScreenOn as the base class has it, as the counterpart of AwakePage.
class PlainPage : public game::PageUI {
public:
    const game::AssetAddress& GetAddress() override {
        static const game::AssetAddress address("local/test", "PlainPage");
        return address;
    }
    void OnBackKey() override {}
};

// Fixes the device language, so the tests start in English whatever the machine is set to.
class EnglishDevice : public game::DesktopDeviceFacts {
public:
    game::SystemLanguage Language() override { return game::SystemLanguage::English; }
};

class UILanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::InputManger::Reset();
        // Registration comes before any template is built from a file. The registry outlives a
        // single test, so the play components are added just when CtrStar is not there yet.
        game::RegisterUIComponents();
        // The pop-up's buttons carry the press animations.
        if (!engine::component_registry().find("CtrStar"))
            game::RegisterPlayComponents();
        // Each test gets a settings file in its own temporary folder, so a language chosen in one
        // does not reach the next.
        game::SaveTool::Open(dir_ / "settings.json");
        // Device facts and text tables have to be in place before LocalizationManager::Init, which
        // settles the starting language.
        game::DeviceParamUtil::SetDeviceFacts(std::make_unique<EnglishDevice>());
        LocalizationManager::Reset();
        testing_support::UseShippedTextTables();
        LocalizationManager::Init();
        sprites_.Install();
        // Builds the layers that UIManager::Init reads.
        game::BuildStartScene(engine_.scene());
        UIManager::SetViewLoader(ContentLoader);
        UIManager::Init(10);
        game::Toast::SetTemplateSource([](engine::Object& parent) {
            return engine::instantiate_template_file(
                parent.scene(), kContent / "bundles/local/prefab_uiroot_toast_prefab/toast.json",
                &parent);
        });
    }
    // Undoes the static state while the engine and the temporary folder still exist; as members
    // they go after this.
    void TearDown() override {
        game::Toast::Reset();
        game::Toast::SetTemplateSource(nullptr);
        UIManager::Reset();
        UIManager::SetViewLoader(nullptr);
        LocalizationManager::Reset();
        game::DeviceParamUtil::SetDeviceFacts(nullptr);
        game::SaveTool::Detach();
        engine::reset_screen();
    }
    ExitPop& OpenExitPop() {
        ExitPop* shown = nullptr;
        UIManager::ShowPop<ExitPop>([&](ExitPop& pop) { shown = &pop; });
        engine_.advance_frames(3);
        EXPECT_NE(shown, nullptr);
        return *shown;
    }
    // Looks the text up straight in the tables for the given language, so the expected value does
    // not depend on what the UI did. A missing key fails the test and is named in the message.
    static std::string In(GameLanguage language, const std::string& key) {
        int index = -1;
        EXPECT_TRUE(LocalizationManager::TryGetKeyIndex(key, index)) << key;
        return LocalizationManager::TranslateIndex(index, language);
    }
    const std::string& ToastText() { return game::Toast::Instance()->TextLabel()->text(); }

    testing_support::TempDir dir_;
    testing_support::PackageSprites sprites_;
    testing_support::CapturedLog log_;
    engine::Engine engine_;
    // Takes engine_ in its constructor, so it must be declared after it.
    engine::Tweens tweens_{engine_};
};

TEST_F(UILanguageTest, SwitchingTheLanguageTranslatesAnOpenPopUpAgain) {
    ExitPop& pop = OpenExitPop();
    engine::Label* title = pop.Find("PopRoot/popup/bg/Panel/Des");
    engine::Label* yes = pop.Find("PopRoot/popup/bg/Bottom/BtnExit/btn/Text");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(yes, nullptr);
    const std::string quit = "Are you sure you want to quit the game?";
    EXPECT_EQ(title->text(), quit);
    // A raw text drops the label's link to its key: 42 has to survive every switch below.
    game::EnhanceTextMeshPro::SetRawText(*yes, "42");

    // English comes last, so the loop also covers the way back from a translation.
    for (GameLanguage language : {GameLanguage::French, GameLanguage::Arabic, GameLanguage::Thai,
                                  GameLanguage::ChineseSimplified, GameLanguage::English}) {
        LocalizationManager::SetLanguage(language);
        EXPECT_EQ(title->text(), In(language, quit)) << game::GameLanguageName(language);
        EXPECT_EQ(yes->text(), "42");
    }
    // Guards the loop above: if the tables held the key itself for French, an untranslated label
    // would pass there too.
    EXPECT_NE(In(GameLanguage::French, quit), quit);
}

TEST_F(UILanguageTest, APopUpOpenedLaterShowsTheCurrentLanguage) {
    // The language is set before the pop-up exists, so no later change can correct its label; the
    // text must be right from the start.
    LocalizationManager::SetLanguage(GameLanguage::Japanese);
    ExitPop& pop = OpenExitPop();
    EXPECT_EQ(pop.Find("PopRoot/popup/bg/Bottom/BtnContinue/btn/Text")->text(),
              In(GameLanguage::Japanese, "Continue"));
}

TEST_F(UILanguageTest, AToastOnScreenFollowsTheLanguage) {
    LocalizationManager::SetLanguage(GameLanguage::ChineseSimplified);
    game::Toast::AddToast(game::ToastType::Offline, game::Toast::Txt_Offline);
    ASSERT_NE(game::Toast::Instance(), nullptr);
    EXPECT_EQ(ToastText(), In(GameLanguage::ChineseSimplified, game::Toast::Txt_Offline));
    engine_.advance_frames(2);
    // The toast has been up for two frames, so this changes a text already on screen rather than a
    // new one.
    LocalizationManager::SetLanguage(GameLanguage::Russian);
    EXPECT_EQ(ToastText(), In(GameLanguage::Russian, game::Toast::Txt_Offline));
}

TEST_F(UILanguageTest, ATextThatIsNoKeyShowsItself) {
    LocalizationManager::SetLanguage(GameLanguage::German);
    game::Toast::AddToast(game::ToastType::Normal, "Not in any table");
    EXPECT_EQ(ToastText(), "Not in any table");
    ExitPop& pop = OpenExitPop();
    engine::Label* title = pop.Find("PopRoot/popup/bg/Panel/Des");
    // The format is in no table, so the text itself serves as the pattern and {0} becomes 3. After
    // the next switch the label must still show the same argument.
    game::EnhanceTextMeshPro::SetLocalizedText(title, "Bottles left: {0}",
                                               std::vector<std::string>{"3"});
    EXPECT_EQ(title->text(), "Bottles left: 3");
    LocalizationManager::SetLanguage(GameLanguage::Korean);
    EXPECT_EQ(title->text(), "Bottles left: 3");
}

TEST_F(UILanguageTest, APageThatKeepsTheScreenOnHoldsItOnlyWhileInFront) {
    EXPECT_EQ(engine::screen().sleep_timeout(), engine::Screen::kSystemSleep);
    UIManager::ShowPage<AwakePage>();
    engine_.advance_frames(3);
    EXPECT_EQ(engine::screen().sleep_timeout(), engine::Screen::kNeverSleep);
    // AwakePage is still in the history behind this one, yet the timeout must follow the page in
    // front; going back to AwakePage keeps the screen on again.
    UIManager::ShowPage<PlainPage>();
    engine_.advance_frames(3);
    EXPECT_EQ(engine::screen().sleep_timeout(), engine::Screen::kSystemSleep);
    UIManager::ReturnToPreviousPage();
    engine_.advance_frames(3);
    EXPECT_EQ(engine::screen().sleep_timeout(), engine::Screen::kNeverSleep);
}

TEST_F(UILanguageTest, TheStartSceneGivesTheManagerItsLayersAndTheFade) {
    ASSERT_NE(UIManager::RootToast(), nullptr);
    // Each layer must sort above the one before, so toasts cover effects, effects cover pop-ups
    // and pop-ups cover pages.
    EXPECT_LT(UIManager::RootPage_Layer(), UIManager::RootPop_Layer());
    EXPECT_LT(UIManager::RootPop_Layer(), UIManager::RootEffect_Layer());
    EXPECT_LT(UIManager::RootEffect_Layer(), UIManager::RootToast_Layer());
    ASSERT_NE(UIManager::PageBlackMask(), nullptr);
    EXPECT_FALSE(UIManager::PageBlackMask()->object().active_self());
    ASSERT_TRUE(game::UIFadeManger::Init(20.0f / static_cast<float>(engine::screen().height())));
    game::UIFadeManger* fade = game::UIFadeManger::Instance();

    UIManager::ShowPop<FadingPop>();
    engine_.advance_frames(2);
    ASSERT_NE(UIManager::CurPop(), nullptr);
    engine::Object* view = UIManager::CurPop()->GetViewObject();
    ASSERT_NE(view, nullptr);
    // While the fade runs, the view hangs under the fade canvas rather than under its own layer.
    EXPECT_EQ(fade->ActiveFades(), 1);
    EXPECT_EQ(view->parent(), fade->fadeCanvas);
    // The clip lasts one second, so 1.1 s is enough for the fade to end; with no fade left the
    // manager's object must be off.
    engine_.advance_seconds(1.1);
    EXPECT_EQ(fade->ActiveFades(), 0);
    EXPECT_FALSE(fade->object().active_self());
    // Back under its layer once the fade is over.
    EXPECT_EQ(view->parent(), &UIManager::RootPop()->object());
}

}  // namespace
