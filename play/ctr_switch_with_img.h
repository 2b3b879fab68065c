#pragma once
// An on/off switch of a setting: a coloured track (`bg`) with a knob (`checkMark`) that sits
// right (+btOff) when on and left when off. The owner gives the state and the click action;
// a click runs the action, reads the state back and slides to it with the toggle sound.
// Its click area is tagged "IgnoreClick": the general button click sound skips it.
//
// Template fields: the paths of the parts below the switch's own object ("clickArea", empty
// for the object itself; "bg"; "checkMark") and the look (ani_time, btOff, the colours).

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/image.h"
#include "engine/math2d.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "framework/audio_assets.h"

namespace game {

class CtrSwitchWithImg : public engine::Cloneable<CtrSwitchWithImg> {
public:
    std::string clickAreaPath;
    std::string bgPath = "bg";
    std::string checkMarkPath = "bg/checkMark";
    float ani_time = 0.2f;
    float btOff = 37;
    engine::Color onColor{25 / 255.0f, 211 / 255.0f, 78 / 255.0f, 1};
    engine::Color offColor{60 / 255.0f, 2 / 255.0f, 122 / 255.0f, 1};

    engine::Object* clickArea = nullptr;
    engine::Image* bg = nullptr;
    engine::RectTransform* checkMark = nullptr;
    engine::Image* checkMarkImg = nullptr;

    // "switch.wav" of the local UI sounds.
    static const AudioAddress& ToggleAudioClip();
    static void Register();

    void Init(std::function<bool()> getState, std::function<void()> onToggle);
    void Refresh();
    // At once, without a slide.
    void SetState(bool on);
    void OnClick();
    void AnimateState();
    bool IsOn() const { return isOn; }

protected:
    void awake() override { Bind(); }

private:
    void Bind();
    void KillTweens();

    std::function<bool()> getState;
    std::function<void()> onToggle;
    bool isOn = false;
};

}  // namespace game
