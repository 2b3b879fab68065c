#pragma once
// The screen the game draws to: its size in pixels, its dots per inch and the safe area
// (the part not covered by notches or rounded corners). The window keeps it current; tests
// set it directly. One per process, reached through screen().

#include "engine/math2d.h"

#include <cstdint>

namespace engine {

// A display's refresh rate in frames per second, as a fraction; 0 when unknown.
struct RefreshRate {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;
};

// The frame rate the game aims for on a screen: its refresh rate in whole frames, but 120
// whenever that is 120 or less (or unknown), so slower screens are never the limit.
int target_frame_rate_for(RefreshRate rate);

class Screen {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    float dpi() const { return dpi_; }
    // Of the display the window is on; unknown offscreen and until the window reads it.
    RefreshRate refresh_rate() const { return refresh_rate_; }
    // In pixels from the bottom-left corner; the whole screen unless one was set.
    Rect safe_area() const;

    // Sizes below 1 pixel are taken as 1.
    void set_size(int width, int height);
    // Non-positive or non-finite values fall back to the default.
    void set_dpi(float dpi);
    void set_refresh_rate(RefreshRate rate) { refresh_rate_ = rate; }
    // Clipped to the screen; an empty area resets to the whole screen.
    void set_safe_area(Rect area);

    // Seconds of idleness before the display sleeps: kNeverSleep, kSystemSleep (the
    // system's own setting) or a positive count. The window applies it every frame.
    int sleep_timeout() const { return sleep_timeout_; }
    void set_sleep_timeout(int timeout) { sleep_timeout_ = timeout; }
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSleep = -2;

    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
    static constexpr float kDefaultDpi = 160;

private:
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    float dpi_ = kDefaultDpi;
    RefreshRate refresh_rate_;
    int sleep_timeout_ = kSystemSleep;
    bool has_safe_area_ = false;
    Rect safe_area_;
};

Screen& screen();
// Back to 540 x 960, 160 dpi, no cut-outs, unknown refresh rate (between tests).
void reset_screen();

}  // namespace engine
