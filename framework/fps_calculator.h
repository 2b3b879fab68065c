#pragma once
// The game's frame-rate figures for the device parameters: the current rate and
// averages over about the last minute and the last three minutes, from one
// sample about every half second.
//
// And the screen's sleep time-out: pages that keep the screen on switch it to
// "never sleep" and back to the system's setting.

#include <memory>

#include "engine/component.h"
#include "framework/deque.h"

namespace game {

class FPSCalculator : public engine::Component {
public:
    static constexpr const char* kObjectName = "FPSCalculator";

    // Makes the meter once, on its own scene object (not kept across scene loads).
    static void Init();
    // 1 / the frame's time; 0 without a meter, and 0 for a frame of no time
    // (time scale 0), whose rate would be unbounded.
    static float GetCurrentFps();
    // 0 without a meter or before the first sample.
    static float GetRecentAverageFps();
    static float GetLongAverageFps();

    // One frame: closes a window once more than half a second has gathered.
    void Sample();

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    FPSCalculator();

protected:
    void update() override { Sample(); }

private:
    static FPSCalculator* Meter();

    float LongSum = 0;
    float ShortSum = 0;
    // Sized up front with one slot for the sample added before the oldest goes,
    // so neither ever grows. Samples are whole numbers, so the float sums stay
    // exact and need no recomputing.
    Deque<float> LongSamples{361};
    Deque<float> ShortSamples{121};
    float WindowTime = 0;
    float WindowFrames = 0;
};

class ScreenTimeOutUtil {
public:
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    static void KeepScreenOn();
    static void RestoreScreenTimeout();
    // The sleep time-out asked for last; also handed to the engine's screen.
    static int SleepTimeout();
};

}  // namespace game
