/*
 * Advances the real and the scaled clock together from one cleaned-up step per frame.
 */
#include "engine/time.h"

#include <cmath>

namespace engine {
namespace {

double non_negative(double value) {
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

}  // namespace

void Time::set_time_scale(double scale) {
    time_scale_ = non_negative(scale);
}

void Time::advance(double real_dt) {
    unscaled_delta_time_ = non_negative(real_dt);
    // A real step of 0.02 at scale 0.5 gives 0.01 of game time.
    delta_time_ = unscaled_delta_time_ * time_scale_;
    unscaled_time_ += unscaled_delta_time_;
    time_ += delta_time_;
    ++frame_count_;
}

}  // namespace engine
