/*
 * Drives a two-state switch whose real state lives with the owner: the getter is asked for it, and
 * isOn holds just the last answer. Register exposes the template fields, Bind turns the stored
 * paths into parts, and Init, which needs Bind's click area, stores the callbacks, shows the state
 * and hooks the click. Refresh snaps the look into place, while a click toggles, asks again and
 * slides there.
 */
#include "play/ctr_switch_with_img.h"

#include "engine/component_registry.h"
#include "engine/component_tweens.h"
#include "engine/tween.h"
#include "framework/input_manager.h"
#include "framework/object_tag.h"
#include "play/water_hooks.h"

namespace game {
namespace {

constexpr const char* kIgnoreClick = "IgnoreClick";

}  // namespace

const AudioAddress& CtrSwitchWithImg::ToggleAudioClip() {
    static const AudioAddress kAddress{"local/sound_ui",
                                       "Assets/AssetBundles/Local/sound/UI/switch.wav"};
    return kAddress;
}

void CtrSwitchWithImg::Register() {
    // A second call finds the name and returns, so the fields are registered once.
    if (engine::component_registry().find("CtrSwitchWithImg"))
        return;
    engine::component_registry()
        .add<CtrSwitchWithImg>("CtrSwitchWithImg")
        .field("clickArea", &CtrSwitchWithImg::clickAreaPath)
        .field("bg", &CtrSwitchWithImg::bgPath)
        .field("checkMark", &CtrSwitchWithImg::checkMarkPath)
        .field("ani_time", &CtrSwitchWithImg::ani_time)
        .field("btOff", &CtrSwitchWithImg::btOff)
        .field("onColor", &CtrSwitchWithImg::onColor)
        .field("offColor", &CtrSwitchWithImg::offColor);
}

void CtrSwitchWithImg::Bind() {
    engine::Object& root = object();
    // An empty path makes the whole object clickable; a path that finds nothing leaves null, and
    // Init then hooks no click.
    clickArea = clickAreaPath.empty() ? &root : root.find(clickAreaPath);
    engine::Object* track = root.find(bgPath);
    bg = track ? track->get_component<engine::Image>() : nullptr;
    engine::Object* knob = root.find(checkMarkPath);
    checkMark = knob ? knob->get_component<engine::RectTransform>() : nullptr;
    checkMarkImg = knob ? knob->get_component<engine::Image>() : nullptr;
}

void CtrSwitchWithImg::Init(std::function<bool()> state, std::function<void()> toggle) {
    getState = std::move(state);
    onToggle = std::move(toggle);
    Refresh();
    if (!clickArea)
        return;
    ObjectTag* tag = clickArea->get_component<ObjectTag>();
    if (!tag)
        tag = &clickArea->add_component<ObjectTag>();
    tag->tag = kIgnoreClick;
    InputManger::AddClick(*clickArea, [this](engine::Object&) { OnClick(); });
}

void CtrSwitchWithImg::Refresh() {
    SetState(getState ? getState() : false);
}

void CtrSwitchWithImg::SetState(bool on) {
    isOn = on;
    // A tween still running would overwrite the snapped values on its next step.
    KillTweens();
    if (bg)
        bg->set_color(on ? onColor : offColor);
    if (checkMark) {
        const engine::Vec2 at = checkMark->anchored_position();
        // With btOff at 30 the knob sits at x 30 when on and -30 when off; y stays.
        checkMark->set_anchored_position({on ? btOff : -btOff, at.y});
    }
}

void CtrSwitchWithImg::OnClick() {
    if (onToggle)
        onToggle();
    // Asked again rather than flipped, so if the owner refuses the toggle the switch shows the
    // unchanged state; without a getter it shows off.
    isOn = getState ? getState() : false;
    WaterHooks::Audio().PlaySound(ToggleAudioClip());
    AnimateState();
}

void CtrSwitchWithImg::AnimateState() {
    KillTweens();
    if (bg)
        engine::tween_color(*bg, isOn ? onColor : offColor, ani_time).set_link(object());
    if (checkMark) {
        const engine::Vec2 at = checkMark->anchored_position();
        engine::tween_anchored_position(*checkMark, {isOn ? btOff : -btOff, at.y}, ani_time)
            .set_link(object());
    }
}

void CtrSwitchWithImg::KillTweens() {
    // current() is asked for only once a tween set exists.
    if (!engine::Tweens::has_current())
        return;
    for (const void* target : {static_cast<const void*>(bg), static_cast<const void*>(checkMark),
                               static_cast<const void*>(checkMarkImg)})
        if (target)
            engine::Tweens::current().kill(target);
}

}  // namespace game
