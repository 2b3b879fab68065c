#pragma once
// The engine's clocks: scaled game time, unscaled real time and the frame count,
// advanced once at the start of every frame.

#include <cstdint>

namespace engine {

// Waits treat a clock within this many seconds of their target as arrived, so sums of
// float steps (ten steps of 0.1 make 0.9999999999999999) resume on the intended frame.
inline constexpr double kTimeEpsilon = 1e-6;

class Time {
public:
    // Seconds of game time since the engine started; stops while the time scale is 0.
    double time() const { return time_; }
    // Real seconds since the engine started, whatever the time scale.
    double unscaled_time() const { return unscaled_time_; }
    // Game seconds of the current frame (the real step times the time scale).
    double delta_time() const { return delta_time_; }
    double unscaled_delta_time() const { return unscaled_delta_time_; }
    // Frames run so far; the first frame is frame 1, before it the count is 0.
    std::int64_t frame_count() const { return frame_count_; }

    double time_scale() const { return time_scale_; }
    // Negative or non-finite scales are taken as 0. Takes effect from the next frame.
    void set_time_scale(double scale);

    // Starts the next frame: `real_dt` seconds passed (negative or non-finite counts as 0).
    void advance(double real_dt);

private:
    double time_ = 0;
    double unscaled_time_ = 0;
    double delta_time_ = 0;
    double unscaled_delta_time_ = 0;
    double time_scale_ = 1;
    std::int64_t frame_count_ = 0;
};

}  // namespace engine
