/*
 * Turns frame times into rate figures and holds the screen's sleep setting. Init puts one meter
 * component into the scene; its per-frame update calls Sample, which counts frames into a window
 * and feeds the closed window's sample to a long and a short queue. Each queue has a running sum,
 * so an average is one division rather than a walk over the samples.
 */
#include "framework/fps_calculator.h"

#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/screen.h"

namespace game {
namespace {

engine::Handle<FPSCalculator>& meter_slot() {
    static engine::Handle<FPSCalculator> handle;
    return handle;
}

int& sleep_timeout() {
    static int value = ScreenTimeOutUtil::kSystemSetting;
    return value;
}

}  // namespace

FPSCalculator::FPSCalculator() = default;

FPSCalculator* FPSCalculator::Meter() {
    return meter_slot().get();
}

void FPSCalculator::Init() {
    if (Meter())
        return;
    engine::Object& object = engine::Engine::current().scene().create(kObjectName);
    meter_slot() = engine::Handle<FPSCalculator>(object.add_component<FPSCalculator>());
}

float FPSCalculator::GetCurrentFps() {
    if (!Meter() || !engine::Engine::has_current())
        return 0;
    const double dt = engine::Engine::current().time().delta_time();
    return dt > 0 ? static_cast<float>(1.0 / dt) : 0.0f;
}

float FPSCalculator::GetRecentAverageFps() {
    const FPSCalculator* meter = Meter();
    if (!meter || meter->ShortSamples.Count() == 0)
        return 0;
    return meter->ShortSum / static_cast<float>(meter->ShortSamples.Count());
}

float FPSCalculator::GetLongAverageFps() {
    const FPSCalculator* meter = Meter();
    if (!meter || meter->LongSamples.Count() == 0)
        return 0;
    return meter->LongSum / static_cast<float>(meter->LongSamples.Count());
}

void FPSCalculator::Sample() {
    WindowTime += static_cast<float>(engine::Engine::current().time().delta_time());
    WindowFrames += 1;
    // With frames of 0.04 s, twelve give 0.48 and the window stays open; the thirteenth gives 0.52
    // and closes it with a sample of 26.
    if (!(WindowTime > 0.5f))
        return;
    // Twice the frames of the window, not frames over its time: the window is
    // taken as half a second.
    const float sample = WindowFrames * 2;
    LongSum += sample;
    ShortSum += sample;
    LongSamples.PushBack(sample);
    ShortSamples.PushBack(sample);
    // The sum loses exactly the value that leaves the queue, so it stays the total of what is
    // queued: at most 360 samples here and 120 below.
    if (LongSamples.Count() > 360)
        LongSum -= LongSamples.PopFront();
    if (ShortSamples.Count() > 120)
        ShortSum -= ShortSamples.PopFront();
    // Time beyond the half second is dropped, not carried into the next window.
    WindowTime = 0;
    WindowFrames = 0;
}

void ScreenTimeOutUtil::KeepScreenOn() {
    sleep_timeout() = kNeverSleep;
    engine::screen().set_sleep_timeout(engine::Screen::kNeverSleep);
}

void ScreenTimeOutUtil::RestoreScreenTimeout() {
    sleep_timeout() = kSystemSetting;
    engine::screen().set_sleep_timeout(engine::Screen::kSystemSleep);
}

int ScreenTimeOutUtil::SleepTimeout() {
    return sleep_timeout();
}

}  // namespace game
