#pragma once
// The breathing of a rewarded-video button: its "btnAD" clip loops while a video is ready
// and breathing is enabled; otherwise the button rests at scale 1. A button whose
// animation's default clip is not "btnAD" never breathes, and every call does nothing.

#include "engine/animation.h"
#include "engine/handle.h"
#include "engine/object.h"

namespace game {

class CmptAdBreath {
public:
    static constexpr const char* kClip = "btnAD";

    explicit CmptAdBreath(engine::Object* target);

    engine::Handle<engine::Object> breathTarget;
    engine::Handle<engine::Animation> breathAnim;
    bool breathEnabled = true;

    bool CanBreathe() const { return breathAnim.get() != nullptr; }
    // Plays (from the start) while a video is ready and breathing is enabled; else rests.
    void Refresh();
    // Disables breathing and rests.
    void Stop();
    // Enables breathing, then as Refresh without restarting a clip already playing.
    void Resume();

private:
    void Apply(bool restart);
    void Rest();
};

// The controller the pop-ups hold for their video button.
class AdBreathCtr {
public:
    // A missing object is logged; the controller then does nothing.
    explicit AdBreathCtr(engine::Object* go);

    void Refresh() { breath_.Refresh(); }
    void Stop() { breath_.Stop(); }
    void Resume() { breath_.Resume(); }
    const CmptAdBreath& Breath() const { return breath_; }

private:
    CmptAdBreath breath_;
};

}  // namespace game
