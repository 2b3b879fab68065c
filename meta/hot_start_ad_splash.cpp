/*
 * Covers the screen around an ad with one shared splash object, animated by clips and a
 * canvas-group fade. Show raises it and Hide takes it down, and both report back through a timer
 * as long as the clip, not through the animation itself. A missing splash, clip or canvas group
 * therefore doesn't hold up the caller: the wait falls back to a short fixed time and the end
 * action still runs. Pending timers are tied to the life of the instance.
 */
#include "meta/hot_start_ad_splash.h"

#include <exception>
#include <string>
#include <utility>

#include "bundles/address_local.h"
#include "bundles/res_manager.h"
#include "engine/component_tweens.h"
#include "engine/ease.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "framework/debug_tool.h"
#include "framework/time_manager.h"
#include "ui/ui_manager.h"

namespace game {
namespace {

std::unique_ptr<HotStartADSplash>& InstanceSlot() {
    static std::unique_ptr<HotStartADSplash> instance;
    return instance;
}

std::function<engine::Object*(engine::Object&)>& TemplateSlot() {
    static std::function<engine::Object*(engine::Object&)> source;
    return source;
}

// A source set by SetTemplateSource wins over the bundle. Null means that no splash could be made,
// which Init logs.
engine::Object* MakeSplash(engine::Object& parent) {
    if (TemplateSlot())
        return TemplateSlot()(parent);
    BundleAsset asset = ResManager::LoadAsset(AddressLocal::ADSplash, BundleAssetType::Template);
    return asset ? engine::instantiate_template(parent.scene(), asset, &parent) : nullptr;
}

// Kills the tweens that target this group. The check comes first because there may be no current
// tween system.
void StopFade(engine::CanvasGroup& group) {
    if (engine::Tweens::has_current())
        engine::Tweens::current().kill(&group);
}

}  // namespace

HotStartADSplash& HotStartADSplash::GetInstance() {
    if (!InstanceSlot())
        InstanceSlot() = std::make_unique<HotStartADSplash>();
    return *InstanceSlot();
}

void HotStartADSplash::ShowStatic(Action endAction) {
    GetInstance().Show(std::move(endAction));
}

void HotStartADSplash::HideStatic(Action endAction) {
    GetInstance().Hide(std::move(endAction));
}

// Destroying the instance expires its alive token, which turns pending timers into no-ops. The
// flag is static and would outlive the instance, so it is cleared by hand.
void HotStartADSplash::Reset() {
    InstanceSlot().reset();
    IsShowing = false;
}

void HotStartADSplash::SetTemplateSource(std::function<engine::Object*(engine::Object&)> source) {
    TemplateSlot() = std::move(source);
}

HotStartADSplash::HotStartADSplash() {
    Init();
}

// Called again by each Show, so a splash that couldn't be made earlier, or has been destroyed
// since, gets another try.
void HotStartADSplash::Init() {
    if (splash)
        return;
    engine::RectTransform* layer = UIManager::RootToast();
    engine::Object* made = layer ? MakeSplash(layer->object()) : nullptr;
    if (!made) {
        DebugTool::LogError(DebugTag::G_AD, "ADSplash: no splash object (" +
                                                AddressLocal::ADSplash.assetName + ")");
        return;
    }
    splash = engine::Handle<engine::Object>(made);
    animation = engine::Handle<engine::Animation>(made->get_component<engine::Animation>());
    canvasGroup = engine::Handle<engine::CanvasGroup>(made->get_component<engine::CanvasGroup>());
    if (engine::CanvasGroup* group = canvasGroup.get())
        group->set_alpha(0);
    made->set_active(false);
}

void HotStartADSplash::Show(Action endAction) {
    Init();
    if (engine::CanvasGroup* group = canvasGroup.get()) {
        // A fade left over from Hide would go on pulling the alpha to 0 under the new splash.
        StopFade(*group);
        group->set_alpha(1);
    }
    Activate();
    const float length = PlayClip(kInClip);
    After(length,
          [endAction = std::move(endAction)] { RunGuarded(endAction, "ADSplash Appear:"); });
}

void HotStartADSplash::Hide(Action endAction) {
    const float length = PlayClip(kOutClip);
    if (engine::CanvasGroup* group = canvasGroup.get()) {
        // The fade starts from full alpha and lasts as long as the out-clip, so both end together;
        // without the clip it takes 0.1 seconds.
        StopFade(*group);
        group->set_alpha(1);
        engine::tween_alpha(*group, 0, length).set_ease(engine::Ease::InSine);
    }
    After(length, [this, endAction = std::move(endAction)] {
        // Down before the end action runs, so the action already sees IsShowing as false and may
        // show the splash again.
        Deactivate();
        RunGuarded(endAction, "ADSplash DisAppear:");
    });
}

float HotStartADSplash::PlayClip(std::string_view name) {
    engine::Animation* anim = animation.get();
    if (!anim || !anim->clip(name))
        return kMissingClipTime;
    anim->set_default_clip(name);
    anim->play(name);
    return static_cast<float>(anim->length(name));
}

// The flag is set even without a splash object, so IsShowing follows the Show and Hide calls and
// not what is on screen.
void HotStartADSplash::Activate() {
    IsShowing = true;
    if (engine::Object* shown = splash.get())
        shown->set_active(true);
}

void HotStartADSplash::Deactivate() {
    IsShowing = false;
    if (engine::Object* shown = splash.get())
        shown->set_active(false);
}

// The timer holds only a weak reference to the token, which dies with the instance. This check is
// what lets Hide capture a plain this.
void HotStartADSplash::After(float seconds, Action action) {
    TimeManager::DelaySeconds(seconds,
                              [alive = std::weak_ptr<int>(alive), action = std::move(action)] {
                                  if (!alive.expired())
                                      action();
                              });
}

// Exceptions stop here and are logged with the given prefix, so a failing end action doesn't break
// out into the timer that called it. An empty action is allowed.
void HotStartADSplash::RunGuarded(const Action& action, std::string_view what) {
    if (!action)
        return;
    try {
        action();
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::G_AD, std::string(what) + e.what());
    } catch (...) {
        DebugTool::LogError(DebugTag::G_AD, std::string(what) + "unknown exception");
    }
}

}  // namespace game
