/*
 * Runs the settings menu: its switches flip values in the user settings module and then redraw the
 * "off" overlays from those values. Turning notifications on takes longer, since it depends on the
 * system permission: the menu asks for it, may send the player to the system settings, and on
 * return rereads the permission with input blocked. Callbacks that can outlive the menu hold weak
 * pointers, and the destructor gives back the listener and the input block. Language, feedback and
 * user-rights pop-ups open through OpenChild, which ties the menu's closing to theirs.
 */
#include "meta/pop_menu.h"

#include <memory>
#include <utility>

#include "bundles/qbundle_settings.h"
#include "framework/app_pause_info.h"
#include "framework/debug_tool.h"
#include "framework/device_param.h"
#include "framework/input_manager.h"
#include "framework/localized_text.h"
#include "framework/object_tag.h"
#include "framework/time_manager.h"
#include "meta/audio_manager.h"
#include "meta/module_registry.h"
#include "meta/notification_manager.h"
#include "meta/pop_feedback.h"
#include "meta/pop_language.h"
#include "meta/pop_user_right.h"
#include "meta/privacy_policy_link.h"
#include "meta/user_settings_module.h"
#include "play/water_hooks.h"
#include "ui/ui_manager.h"

namespace game {
namespace {

// Frames RecheckNotif waits, with input blocked, before it reads the system permission.
constexpr int kRecheckFrames = 2;

UserSettingsModule& Settings() {
    return ModuleRegistry::userSettings();
}

// The overlay marks the off state, so it is active exactly when the setting is false.
void ShowOverlay(engine::Object* overlay, bool settingOn) {
    if (overlay)
        overlay->set_active(!settingOn);
}

}  // namespace

// --- Content

bool PopMenuContent::Bind() {
    engine::Object& root = object();
    // Paths are relative to the popup node: "musicBtn/off" is looked up as
    // "PopRoot/popup/musicBtn/off".
    auto at = [&root](const char* path) { return root.find(std::string("PopRoot/popup/") + path); };
    btnClose = at("btnClose");
    musicBtn = at("musicBtn");
    soundBtn = at("soundBtn");
    vibrateBtn = at("vibrateBtn");
    notifyBtn = at("notifyBtn");
    musicBtnOffImg = at("musicBtn/off");
    soundBtnOffImg = at("soundBtn/off");
    vibrateBtnOffImg = at("vibrateBtn/off");
    notifyBtnOffImg = at("notifyBtn/off");
    languageBtn = at("languageBtn");
    feedbackBtn = at("feedbackBtn");
    feedbackRect = feedbackBtn ? feedbackBtn->get_component<engine::RectTransform>() : nullptr;
    userRightBtn = at("userRightBtn");
    privacyBtn = at("privacyBtn");
    engine::Object* version = at("versionText");
    versionText = version ? version->get_component<engine::Label>() : nullptr;
    // Pointers are held as const void* so that objects and the label fit in one table.
    // feedbackRect is not listed, so its absence is neither logged nor counted as a failure.
    const std::pair<const void*, const char*> parts[] = {
        {btnClose, "btnClose"},
        {musicBtn, "musicBtn"},
        {soundBtn, "soundBtn"},
        {vibrateBtn, "vibrateBtn"},
        {notifyBtn, "notifyBtn"},
        {musicBtnOffImg, "musicBtnOffImg"},
        {soundBtnOffImg, "soundBtnOffImg"},
        {vibrateBtnOffImg, "vibrateBtnOffImg"},
        {notifyBtnOffImg, "notifyBtnOffImg"},
        {languageBtn, "languageBtn"},
        {feedbackBtn, "feedbackBtn"},
        {userRightBtn, "userRightBtn"},
        {privacyBtn, "privacyBtn"},
        {versionText, "versionText"},
    };
    bool whole = true;
    for (const auto& [found, name] : parts) {
        if (!found) {
            DebugTool::LogError(DebugTag::UI, std::string("PopMenu: no ") + name);
            whole = false;
        }
    }
    return whole;
}

// --- Menu

PopMenu::~PopMenu() {
    // The listener and the input block are registered outside the menu, so a menu destroyed while
    // waiting for the permission has to release both here.
    StopListening();
    if (blocked)
        InputManger::SetBlock(*this, false, "");
}

std::string PopMenu::GetVersionText() {
    // App version 1.2.0 gives "1.2.0(35850)", or "1.2.0(35850)(TestSever)" on a test server.
    std::string text = DeviceParamUtil::GetAppVersion() + "(" + std::to_string(kBuildNumber) + ")";
    if (QBundleSettings::IsTestServer())
        text += "(TestSever)";
    return text;
}

void PopMenu::InitComponents() {
    PopUI::InitComponents();
    content = ViewObject ? ViewObject->get_component<PopMenuContent>() : nullptr;
    if (!content) {
        DebugTool::LogError(DebugTag::UI, "PopMenu: no PopMenuContent on the template");
        return;
    }
    // Wires a button to a member function and skips buttons that Bind did not find.
    auto on = [this](engine::Object* button, void (PopMenu::*handler)()) {
        if (button)
            InputManger::AddClick(*button,
                                  [this, handler](engine::Object&) { (this->*handler)(); });
    };
    if (content->btnClose)
        InputManger::AddClick(*content->btnClose,
                              [this](engine::Object&) { UIManager::HidePop(this); });
    on(content->musicBtn, &PopMenu::OnMusicClick);
    on(content->soundBtn, &PopMenu::OnSoundClick);
    on(content->vibrateBtn, &PopMenu::OnVibrateClick);
    on(content->notifyBtn, &PopMenu::OnNotifyClick);
    on(content->privacyBtn, &PopMenu::OnPrivacyClick);
    // The sound switch plays its own click, and only when it turns sound on.
    if (content->soundBtn) {
        // Reuses a tag component already on the button and adds one only when there is none.
        ObjectTag* tag = content->soundBtn->get_component<ObjectTag>();
        if (!tag)
            tag = &content->soundBtn->add_component<ObjectTag>();
        tag->tag = AudioManager::ignoreClickTag;
    }
    if (content->languageBtn)
        InputManger::AddClick(*content->languageBtn,
                              [this](engine::Object&) { OpenChild<PopLanguage>(); });
    if (content->feedbackBtn)
        InputManger::AddClick(*content->feedbackBtn,
                              [this](engine::Object&) { OpenChild<PopFeedback>(); });
    if (content->userRightBtn)
        InputManger::AddClick(*content->userRightBtn,
                              [this](engine::Object&) { OpenChild<PopUserRight>(); });
}

void PopMenu::OnBeforeShow() {
    PopUI::OnBeforeShow();
    // The settings are read again on each show, so changes made while the menu was hidden appear.
    RefreshOverlays();
    if (content && content->versionText)
        EnhanceTextMeshPro::SetRawText(*content->versionText, GetVersionText());
}

void PopMenu::OnBackKey() {
    UIManager::HidePop(this);
}

// Redraws all four overlays from the stored settings, so a switch handler need not say which value
// it changed.
void PopMenu::RefreshOverlays() {
    if (!content)
        return;
    ShowOverlay(content->musicBtnOffImg, Settings().IsMusicOn());
    ShowOverlay(content->soundBtnOffImg, Settings().IsSoundOn());
    ShowOverlay(content->vibrateBtnOffImg, Settings().IsVibrateOn());
    ShowOverlay(content->notifyBtnOffImg, Settings().IsNotifOn());
}

void PopMenu::OnMusicClick() {
    Settings().SetMusic(!Settings().IsMusicOn());
    RefreshOverlays();
}

void PopMenu::OnSoundClick() {
    Settings().SetSound(!Settings().IsSoundOn());
    // Read after the write above, so the click is heard when sound has just come on and not when
    // it has just gone off.
    if (Settings().IsSoundOn())
        AudioManager::PlaySound(GameSounds::UIClick());
    RefreshOverlays();
}

void PopMenu::OnVibrateClick() {
    Settings().SetVibrate(!Settings().IsVibrateOn());
    RefreshOverlays();
}

void PopMenu::SetNotif(bool on) {
    Settings().SetNotif(on);
    RefreshOverlays();
}

// Turning off takes effect at once. Turning on does so only if the system already allows
// notifications; otherwise the setting stays off until RecheckNotif has read the permission.
void PopMenu::OnNotifyClick() {
    if (Settings().IsNotifOn()) {
        SetNotif(false);
        return;
    }
    if (NotificationManager::CheckSystemNotifOn()) {
        SetNotif(true);
        return;
    }
    AppPauseInfo::hotQuitReason = HotQuitReason::Notif;
    std::weak_ptr<UIBase> weak = weak_from_this();
    NotificationUtil::RequestPermission(
        [weak] {
            // The setting is not written from the callback itself; RecheckNotif reads the real
            // system state first.
            if (auto self = weak.lock())
                static_cast<PopMenu&>(*self).RecheckNotif();
        },
        [weak] {
            AppPauseInfo::hotQuitReason = HotQuitReason::None;
            auto self = weak.lock();
            if (!self)
                return;
            // Listening first: the settings page may hand the app back at once.
            static_cast<PopMenu&>(*self).ListenForReturn();
            NotificationUtil::OpenSystemSettings();
        });
}

void PopMenu::ListenForReturn() {
    // Drops an earlier listener first, so repeated taps leave at most one registered for this
    // menu.
    StopListening();
    std::weak_ptr<UIBase> weak = weak_from_this();
    onEnterGame = EventAction([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& menu = static_cast<PopMenu&>(*self);
        // One return to the game is enough: the listener is removed before the recheck, so later
        // returns do not trigger another.
        menu.StopListening();
        menu.RecheckNotif();
    });
    EventManager::GetInstance().AddListener(GEventType::OnEnterGame, onEnterGame);
}

void PopMenu::StopListening() {
    if (!onEnterGame)
        return;
    EventManager::GetInstance().RemoveListener(GEventType::OnEnterGame, onEnterGame);
    // Emptying the action makes the test above turn a second call into a no-op, so the destructor
    // can call this at any time.
    onEnterGame = EventAction();
}

void PopMenu::RecheckNotif() {
    // The flag keeps blocks and releases paired. If two rechecks overlap, only the first sets the
    // block and only the first callback to run releases it, while both still read the permission.
    if (!blocked) {
        blocked = true;
        InputManger::SetBlock(*this, true, "");
    }
    std::weak_ptr<UIBase> weak = weak_from_this();
    TimeManager::DelayFrames(kRecheckFrames, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& menu = static_cast<PopMenu&>(*self);
        if (menu.blocked) {
            menu.blocked = false;
            InputManger::SetBlock(menu, false, "");
        }
        const bool allowed = NotificationUtil::IsSystemNotifOn();
        if (allowed)
            AudioManager::Vibrate(VibrateStrength::Medium);
        // Writes the result either way, so a permission that is still refused stores false and
        // shows the overlay.
        menu.SetNotif(allowed);
    });
}

void PopMenu::OnPrivacyClick() {
    OpenPrivacyPolicy("PopMenu");
}

template <typename T>
void PopMenu::OpenChild() {
    // The child may start hiding after the menu is gone, so its listener holds the menu weakly.
    // The cast to PopUI is valid because the pointer was taken from this PopMenu.
    std::weak_ptr<UIBase> weak = weak_from_this();
    UIManager::ShowPop<T>(
        [weak](T& child) {
            // Listens for the start of the child's hiding, so the menu begins to close along with
            // it instead of reappearing behind it.
            child.AddHideStartListener([weak] {
                if (auto self = weak.lock())
                    UIManager::HidePop(static_cast<PopUI*>(self.get()));
            });
        },
        nullptr, true);
}

}  // namespace game
