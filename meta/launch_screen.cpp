/*
 * Takes the player from the privacy question to the first level. Create loads the template and
 * binds its parts, and Init then supplies the routines and either starts the progress or waits for
 * OnPlayClicked. ProgressRoutine moves the bar on fixed times, runs the launch stage before the
 * preload stage, starts the level under the page and fades the page out. During that fade input is
 * blocked, and OnFadeDone lifts the block and destroys both the splash and the screen. The
 * progressing, blocked and faded flags keep each of these steps from happening twice.
 */
#include "meta/launch_screen.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "bundles/address_local.h"
#include "bundles/res_manager.h"
#include "engine/component_registry.h"
#include "engine/component_tweens.h"
#include "engine/template.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/localization_manager.h"
#include "framework/localized_text.h"
#include "framework/save_tool.h"
#include "framework/time_manager.h"
#include "framework/ui_fade_manager.h"
#include "framework/ui_utils.h"
#include "meta/module_registry.h"
#include "meta/privacy_policy_link.h"
#include "puzzle/model_hooks.h"
#include "puzzle/water_game_module.h"
#include "services/analytics/mgr_analyse.h"

namespace game {
namespace {

// The background is drawn for this size; 2560 / 1080 is the tallest screen it covers
// at its width.
constexpr float kBgWidth = 1080;
constexpr float kBgHeight = 2560;

void Missing(const char* what) {
    DebugTool::LogError(DebugTag::UI, std::string("LaunchScreen: no ") + what);
}

}  // namespace

void LaunchScreen::Register() {
    // A second registration under the same name is skipped, since Create calls this each time.
    if (engine::component_registry().find("LaunchScreen"))
        return;
    engine::component_registry()
        .add<LaunchScreen>("LaunchScreen")
        .field("fadeTime", &LaunchScreen::fadeTime);
}

LaunchScreen* LaunchScreen::Create(engine::Object& parent) {
    Register();
    BundleAsset asset =
        ResManager::LoadAsset(AddressLocal::LaunchScreen, BundleAssetType::Template);
    engine::Object* made =
        asset ? engine::instantiate_template(parent.scene(), asset, &parent) : nullptr;
    auto* screen = made ? made->get_component<LaunchScreen>() : nullptr;
    // Bind is called here for its result, which awake drops. An incomplete screen is destroyed
    // again, so the caller gets either a whole screen or null.
    if (!screen || !screen->Bind()) {
        DebugTool::LogError(DebugTag::UI, "LaunchScreen: the template " +
                                              AddressLocal::LaunchScreen.assetName +
                                              " is missing or incomplete");
        if (made)
            made->destroy();
        return nullptr;
    }
    // Tells OnFadeDone to release the bundle; a screen made any other way must not release it.
    screen->fromBundle = true;
    return screen;
}

bool LaunchScreen::Bind() {
    engine::Object& root = object();
    NotAgreedState = root.find("NotAgreedState");
    AgreedState = root.find("AgreedState");
    playBtn = root.find("NotAgreedState/playBtn");
    privacyToggle = root.find_component<engine::Toggle>("NotAgreedState/privacy/toggle");
    hyperLinkTxt = root.find_component<engine::Label>("NotAgreedState/privacy/link");
    warningText = root.find_component<engine::Label>("NotAgreedState/warning");
    playBtnText = root.find_component<engine::Label>("NotAgreedState/playBtn/text");
    bgRect = root.find_component<engine::RectTransform>("bg");
    sliderCanvas = root.find_component<engine::CanvasGroup>("AgreedState/sliderCanvas");
    slider = root.find("AgreedState/sliderCanvas/slider");
    sliderRect =
        root.find_component<engine::RectTransform>("AgreedState/sliderCanvas/slider/sliderRect");
    progressText = root.find_component<engine::Label>("AgreedState/sliderCanvas/progressText");
    pageCanvasGroup = root.get_component<engine::CanvasGroup>();
    // The parts the screen can't do without. playBtnText, slider and progressText are looked up
    // but left out, so a template lacking them still passes.
    const std::pair<bool, const char*> parts[] = {
        {NotAgreedState != nullptr, "NotAgreedState"},
        {AgreedState != nullptr, "AgreedState"},
        {playBtn != nullptr, "playBtn"},
        {privacyToggle != nullptr, "privacyToggle"},
        {hyperLinkTxt != nullptr, "hyperLinkTxt"},
        {warningText != nullptr, "warningText"},
        {bgRect != nullptr, "bgRect"},
        {sliderCanvas != nullptr, "sliderCanvas"},
        {sliderRect != nullptr, "sliderRect"},
        {pageCanvasGroup != nullptr, "pageCanvasGroup"},
    };
    bool whole = true;
    // Goes through the whole list instead of stopping at the first gap, so one run logs every
    // missing part.
    for (const auto& [found, name] : parts) {
        if (!found) {
            Missing(name);
            whole = false;
        }
    }
    return whole;
}

void LaunchScreen::Init(engine::Object* splash, RoutineFactory launch, RoutineFactory preload) {
    // Its texts are set here and follow the language on their own.
    LanguageFreeCmpt::Add(&object());
    launchRoutine = std::move(launch);
    preloadRoutine = std::move(preload);
    // Held by handles because the splash belongs to the start scene and may be gone before the
    // fade.
    splashBg = engine::Handle<engine::Object>(splash);
    splashBgGroup = engine::Handle<engine::CanvasGroup>(
        splash ? splash->get_component<engine::CanvasGroup>() : nullptr);
    ApplyTexts();
    if (warningText)
        warningText->object().set_active(false);
    if (playBtn)
        InputManger::AddClick(*playBtn, [this](engine::Object&) { OnPlayClicked(); });
    if (hyperLinkTxt)
        InputManger::AddClick(hyperLinkTxt->object(),
                              [this](engine::Object&) { OnPolicyClicked(); });
    // Consent from an earlier run skips the question and starts the progress at once.
    const bool agreed = PrivacyFlag::IsConsentGiven();
    ShowState(agreed);
    AdaptFullScreenBg();
    if (agreed)
        StartProgress(false);
}

// The link line is built from the inside out: the translated policy name goes into linkFormat, and
// the result into the translated acceptFormat. In English this reads "Accept the Privacy Policy",
// with the last two words coloured and underlined. If a format can't be filled, the text without
// it is used. Being composed, the line is set as raw text, while the other two are set by key.
void LaunchScreen::ApplyTexts() {
    if (hyperLinkTxt) {
        const std::string policy = LocalizationManager::Translate(policyText);
        const std::string link = FormatText(linkFormat, {policy}).value_or(policy);
        const std::string accept = LocalizationManager::Translate(acceptFormat);
        EnhanceTextMeshPro::SetRawText(*hyperLinkTxt, FormatText(accept, {link}).value_or(accept));
    }
    if (warningText)
        EnhanceTextMeshPro::SetLocalizedText(warningText, warningKey);
    if (playBtnText)
        EnhanceTextMeshPro::SetLocalizedText(playBtnText, playKey);
}

void LaunchScreen::ShowState(bool agreed) {
    if (NotAgreedState)
        NotAgreedState->set_active(!agreed);
    if (AgreedState)
        AgreedState->set_active(agreed);
}

void LaunchScreen::OnPlayClicked() {
    // The flag is never cleared, so a second click can't start a second routine and open the level
    // twice.
    if (progressing)
        return;
    if (!privacyToggle || !privacyToggle->is_on()) {
        if (warningText && !warningText->object().active_self())
            warningText->object().set_active(true);
        return;
    }
    // Consent is recorded before the analytics calls below, so they run with it already given.
    PrivacyFlag::SetFirstFlag();
    ModelHooks::NewPlayerFunnel().LogStep(NewPlayerFunnelStep::Click_Start);
    MgrAnalyse::SendMissingLogEvent();
    ShowState(true);
    StartProgress(true);
}

void LaunchScreen::OnPolicyClicked() {
    OpenPrivacyPolicy("LaunchScreen");
}

void LaunchScreen::StartProgress(bool first) {
    progressing = true;
    object().start_routine(ProgressRoutine(first));
}

// The fixed waits add up to 1 second, 0.8 for the first fill and 0.2 for the finish, plus whatever
// the two stages take. The bar rests at 95 percent while they run, as its movement isn't tied to
// their real progress.
engine::Routine LaunchScreen::ProgressRoutine(bool) {
    co_await engine::next_frame();
    if (sliderCanvas)
        engine::tween_alpha(*sliderCanvas, 1, kShowTime);
    if (sliderRect)
        engine::tween_anchor_max(*sliderRect, {kLoadingAnchor, 0.5f}, kFillTime);
    // Waits out the fill tween, so a quick launch stage can't start the finishing tween while the
    // first still moves the same anchor.
    co_await engine::wait_seconds(kFillTime);
    co_await RunStage(launchRoutine, "launch");
    co_await engine::next_frame();
    co_await RunStage(preloadRoutine, "preload");
    co_await engine::next_frame();
    if (sliderRect)
        engine::tween_anchor_max(*sliderRect, {1, 0.5f}, kFinishTime);
    co_await engine::wait_seconds(kFinishTime);

    // Started while the page is still opaque, so the fade uncovers a level instead of an empty
    // scene. It comes after both stages.
    ModuleRegistry::waterGame().StartLevelFromSave(GameStartEntrance::ColdStart, true);
    if (UIFadeManger* fade = UIFadeManger::Instance(); fade && pageCanvasGroup)
        fade->FadeOut(pageCanvasGroup->object(), fadeTime);
    else if (pageCanvasGroup)
        engine::tween_alpha(*pageCanvasGroup, 0, fadeTime);
    // The page is still there while it fades, so input stays off until OnFadeDone. The flag beside
    // it records that this screen owes a release.
    InputManger::SetBlock(*this, true, "");
    blocked = true;
    if (engine::CanvasGroup* group = splashBgGroup.get())
        engine::tween_alpha(*group, 0, fadeTime);
    // On the timer, not on a tween: the block goes even if the splash went first.
    TimeManager::DelaySeconds(fadeTime, [self = engine::Handle<LaunchScreen>(this)] {
        // If the screen was destroyed during the fade, on_destroy has already lifted the block and
        // nothing is left to do here.
        if (LaunchScreen* screen = self.get())
            screen->OnFadeDone();
    });
}

// A stage that throws is logged and the launch goes on: a screen stuck on its bar
// would never let the player in.
engine::Routine LaunchScreen::RunStage(const RoutineFactory& factory, std::string what) {
    // An empty factory counts as a finished stage. The factory comes by reference and must outlive
    // the stage, because a coroutine lambda reads its captures from it; the callers pass members
    // of the screen.
    if (!factory)
        co_return;
    try {
        co_await factory();
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::UI,
                            "LaunchScreen: the " + what + " routine failed: " + e.what());
    } catch (...) {
        DebugTool::LogError(DebugTag::UI, "LaunchScreen: the " + what + " routine failed");
    }
}

// Scales by the side that needs more, so the background covers the screen without distortion. At
// 1080 x 2700 the screen is taller than the picture (2.5 against 2.37), which gives 2700 / 2560,
// about 1.05. At 1440 x 1920 it is wider, which gives 1440 / 1080, about 1.33. Smaller screens
// would come out below 1 and are held at 1, and a size of zero or less also gives 1, which avoids
// dividing by zero.
float LaunchScreen::GetAdaptRatio(engine::Vec2 reference) {
    const float w = reference.x;
    const float h = reference.y;
    if (w <= 0 || h <= 0)
        return 1;
    const float ratio = h / w >= kBgHeight / kBgWidth ? h / kBgHeight : w / kBgWidth;
    return std::max(ratio, 1.0f);
}

float LaunchScreen::GetAdaptRatio() {
    return GetAdaptRatio(UIUtils::GetReferenceResolution());
}

void LaunchScreen::AdaptFullScreenBg() {
    if (!bgRect)
        return;
    const float ratio = GetAdaptRatio();
    bgRect->set_local_scale({ratio, ratio, 0});
}

void LaunchScreen::OnFadeDone() {
    if (faded)
        return;
    faded = true;
    // Lifted here by hand, not left to on_destroy; the flag makes the later call do nothing.
    ReleaseBlock();
    if (engine::Object* splash = splashBg.get())
        splash->destroy();
    object().destroy();
    // Last, after the objects made from the bundle have been told to go.
    if (fromBundle)
        ResManager::ReleaseBundle(AddressLocal::LaunchScreen.bundleId);
}

// Reached from both OnFadeDone and on_destroy. The flag pairs each block with one release, and a
// screen that never blocked input releases nothing.
void LaunchScreen::ReleaseBlock() {
    if (!blocked)
        return;
    blocked = false;
    InputManger::SetBlock(*this, false, "");
}

}  // namespace game
