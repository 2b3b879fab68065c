#pragma once
// The settings menu over the core-play page: the music, sound, vibration and notification
// switches (each with an overlay shown while the setting is off), the language pop-up,
// the feedback and user-rights forms (closing any of them closes the menu too), the
// privacy-policy page and the version. The settings live in UserSettingsModule.

#include <string>

#include "bundles/address_local.h"
#include "engine/component.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "framework/event_bus.h"
#include "ui/ui_base.h"

namespace game {

// On the menu template's root; Bind finds the parts under "PopRoot/popup".
class PopMenuContent : public engine::Cloneable<PopMenuContent> {
public:
    engine::Object* btnClose = nullptr;
    engine::Object* musicBtn = nullptr;
    engine::Object* soundBtn = nullptr;
    engine::Object* vibrateBtn = nullptr;
    engine::Object* notifyBtn = nullptr;
    engine::Object* musicBtnOffImg = nullptr;
    engine::Object* soundBtnOffImg = nullptr;
    engine::Object* vibrateBtnOffImg = nullptr;
    engine::Object* notifyBtnOffImg = nullptr;
    engine::Object* languageBtn = nullptr;
    engine::Object* feedbackBtn = nullptr;
    engine::RectTransform* feedbackRect = nullptr;
    engine::Object* userRightBtn = nullptr;
    engine::Object* privacyBtn = nullptr;
    engine::Label* versionText = nullptr;

    // False (logged) when a part is missing.
    bool Bind();

protected:
    void awake() override { Bind(); }
};

class PopMenu : public PopUI {
public:
    static constexpr int kBuildNumber = 35850;
    static constexpr const char* kInClip = "PageMenu_In";
    static constexpr const char* kOutClip = "PageMenu_Out";

    ~PopMenu() override;

    // "{app version}({build number})", with "(TestSever)" on a test-server bundle.
    static std::string GetVersionText();

    const AssetAddress& GetAddress() override { return AddressLocal::PopMenu; }
    std::string ShowAnimName() override { return kInClip; }
    std::string HideAnimName() override { return kOutClip; }
    void InitComponents() override;
    void OnBeforeShow() override;
    void OnBackKey() override;

    void OnMusicClick();
    void OnSoundClick();
    void OnVibrateClick();
    void OnNotifyClick();
    void OnPrivacyClick();

    PopMenuContent* Content() const { return content; }

protected:
    bool UseFade() override { return false; }

private:
    void RefreshOverlays();
    void SetNotif(bool on);
    void ListenForReturn();
    void StopListening();
    void RecheckNotif();
    template <typename T>
    void OpenChild();

    PopMenuContent* content = nullptr;
    EventAction onEnterGame;
    bool blocked = false;
};

}  // namespace game
