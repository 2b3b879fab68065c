#pragma once
// The full-screen cover put up in front of the hot-start interstitial when the player
// comes back to the game: it plays "ADSplashIn" before the ad and "ADSplashOut" after it.
// One instance, made on first use, on the toast layer from AddressLocal::ADSplash.
// IsShowing holds from Show until the end of Hide, so a second hot start waits for it.

#include <functional>
#include <memory>
#include <string_view>

#include "engine/animation.h"
#include "engine/canvas.h"
#include "engine/handle.h"
#include "engine/object.h"

namespace game {

class HotStartADSplash {
public:
    using Action = std::function<void()>;
    static constexpr std::string_view kInClip = "ADSplashIn";
    static constexpr std::string_view kOutClip = "ADSplashOut";
    // The wait when a clip is missing.
    static constexpr float kMissingClipTime = 0.1f;

    static inline bool IsShowing = false;

    static HotStartADSplash& GetInstance();
    // The forms on the shared instance.
    static void ShowStatic(Action endAction);
    static void HideStatic(Action endAction);
    // Forgets the instance and the flag; timers still pending do nothing (tests).
    static void Reset();
    // Makes the splash object under `parent` in place of the bundle's template (tests).
    static void SetTemplateSource(std::function<engine::Object*(engine::Object& parent)> source);

    HotStartADSplash();
    HotStartADSplash(const HotStartADSplash&) = delete;
    HotStartADSplash& operator=(const HotStartADSplash&) = delete;

    // Makes the splash object, hidden; nothing while it exists.
    void Init();
    // Up at once; endAction runs when the in-clip has played.
    void Show(Action endAction);
    // Fades out over the out-clip; then it is down and endAction runs.
    void Hide(Action endAction);
    // Plays the clip and gives its length; kMissingClipTime without it.
    float PlayClip(std::string_view name);
    void Activate();
    void Deactivate();

    engine::Object* Splash() const { return splash.get(); }

private:
    // Runs `action` after `seconds` of game time unless the instance is gone by then.
    void After(float seconds, Action action);
    static void RunGuarded(const Action& action, std::string_view what);

    engine::Handle<engine::Object> splash;
    engine::Handle<engine::Animation> animation;
    engine::Handle<engine::CanvasGroup> canvasGroup;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace game
