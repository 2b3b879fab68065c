#pragma once
// The screen the game draws to: its size in pixels, its dots per inch and the safe area
// (the part not covered by notches or rounded corners). The window keeps it current; tests
// set it directly. One per process, reached through screen().

#include "engine/math2d.h"

namespace engine {

class Screen {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    float dpi() const { return dpi_; }
    // In pixels from the bottom-left corner; the whole screen unless one was set.
    Rect safe_area() const;

    // Sizes below 1 pixel are taken as 1.
    void set_size(int width, int height);
    // Non-positive or non-finite values fall back to the default.
    void set_dpi(float dpi);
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
    int sleep_timeout_ = kSystemSleep;
    bool has_safe_area_ = false;
    Rect safe_area_;
};

Screen& screen();
// Back to 540 x 960, 160 dpi, no cut-outs (between tests).
void reset_screen();

}  // namespace engine
