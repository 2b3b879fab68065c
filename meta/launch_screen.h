#pragma once
// The first screen of a run: the privacy acceptance (a switch, the policy link, a
// warning and the play button) and, once accepted, a progress bar while the launch and
// preload routines of the app root run. It opens the first level and fades out, taking
// the start scene's splash background with it.
//
// On the template of AddressLocal::LaunchScreen; the app root makes it under the page
// layer with Create and hands it the routines with Init.

#include <functional>
#include <string>

#include "engine/canvas.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/label.h"
#include "engine/math2d.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/routine.h"
#include "engine/toggle.h"

namespace game {

class LaunchScreen : public engine::Cloneable<LaunchScreen> {
public:
    using RoutineFactory = std::function<engine::Routine()>;

    // Set from the template (Bind finds them by path).
    engine::Object* NotAgreedState = nullptr;
    engine::Object* AgreedState = nullptr;
    engine::Object* playBtn = nullptr;
    engine::Toggle* privacyToggle = nullptr;
    engine::Label* warningText = nullptr;
    engine::Label* hyperLinkTxt = nullptr;
    engine::Label* playBtnText = nullptr;
    engine::RectTransform* bgRect = nullptr;
    engine::RectTransform* sliderRect = nullptr;
    engine::CanvasGroup* pageCanvasGroup = nullptr;
    engine::CanvasGroup* sliderCanvas = nullptr;
    // Present in the template; nothing drives them.
    engine::Object* slider = nullptr;
    engine::Label* progressText = nullptr;

    std::string acceptFormat = "Accept the {0}";
    std::string policyText = "Privacy Policy";
    std::string linkFormat = "<color=#73f227><u>{0}</color></u>";
    std::string warningKey = "Please accept the Privacy Policy to continue.";
    std::string playKey = "Play";
    float fadeTime = 0.3f;

    // Where the bar's end goes while the routines run, and at the end.
    static constexpr float kLoadingAnchor = 0.95f;
    static constexpr float kShowTime = 0.2f;
    static constexpr float kFillTime = 0.8f;
    static constexpr float kFinishTime = 0.2f;

    // Registers the component with the template registry (once is enough).
    static void Register();
    // Loads the template and makes the screen as the last child of `parent` (the page
    // layer); null (logged) when the template is missing or incomplete.
    static LaunchScreen* Create(engine::Object& parent);

    // Finds the scene references; false (logged) when one is missing.
    bool Bind();

    // `splashBg` may be null (no splash to fade). With consent given before, the
    // progress starts at once; otherwise the screen waits for the play button.
    void Init(engine::Object* splashBg, RoutineFactory launchRoutine,
              RoutineFactory preloadRoutine);

    void OnPlayClicked();
    void OnPolicyClicked();
    // The bar, the two routines in order, then the first level and the fade.
    engine::Routine ProgressRoutine(bool first);
    void AdaptFullScreenBg();
    // The background's scale for the screen: it is drawn for 1080 x 2560.
    static float GetAdaptRatio();
    static float GetAdaptRatio(engine::Vec2 reference);
    void OnFadeDone();

    bool Progressing() const { return progressing; }
    engine::Object* SplashBg() const { return splashBg.get(); }

protected:
    void awake() override { Bind(); }
    // A screen taken away before its fade ended leaves no input block behind.
    void on_destroy() override { ReleaseBlock(); }

private:
    void ApplyTexts();
    void ReleaseBlock();
    void ShowState(bool agreed);
    void StartProgress(bool first);
    static engine::Routine RunStage(const RoutineFactory& factory, std::string what);

    RoutineFactory launchRoutine;
    RoutineFactory preloadRoutine;
    engine::Handle<engine::Object> splashBg;
    engine::Handle<engine::CanvasGroup> splashBgGroup;
    bool progressing = false;
    bool blocked = false;
    bool faded = false;
    bool fromBundle = false;
};

}  // namespace game
