#pragma once
// The user-rights form: the player writes a request about their data. Submitting sends it
// (UserFeedbackModule, an empty request too), switches data sharing off for good and
// tells the player with the form's toast. Also the about-screen components, which an
// about screen wires itself.

#include "bundles/address_local.h"
#include "engine/component.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scroll_rect.h"
#include "meta/pop_feedback.h"
#include "ui/ui_base.h"

namespace game {

// On the user-rights template's root; Bind finds the parts under "PopRoot/popup".
class PopUserRightContent : public engine::Cloneable<PopUserRightContent>, public TextFormParts {
public:
    // The scrolling information text (the content of "infoView").
    engine::RectTransform* infoArea = nullptr;

    bool Bind();

protected:
    void awake() override { Bind(); }
};

class PopUserRight : public PopUI {
public:
    const AssetAddress& GetAddress() override { return AddressLocal::PopUserRight; }
    void InitComponents() override;
    void OnBeforeShow() override;
    void OnBackKey() override;
    void ApplyLanguage(int language) override;

    void Submit();

    PopUserRightContent* Content() const { return content; }

private:
    void LocaliseToast();

    PopUserRightContent* content = nullptr;
};

// Parts of an about pop-up; no behaviour of its own.
class PopAboutCtr : public engine::Cloneable<PopAboutCtr> {
public:
    engine::Object* closeBtn = nullptr;
    engine::Object* privacyPolicyBtn = nullptr;
    engine::Object* userRightBtn = nullptr;
    engine::Label* versionTxt = nullptr;
};

// Parts of an about page; no behaviour of its own.
class PageAboutCtr : public engine::Cloneable<PageAboutCtr> {
public:
    engine::Object* backBtn = nullptr;
    engine::Object* privacyPolicyBtn = nullptr;
    engine::Object* userRightBtn = nullptr;
    engine::RectTransform* net = nullptr;
    engine::Label* versionTxt = nullptr;
};

}  // namespace game
