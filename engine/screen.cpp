/*
 * Sizes and dpi are corrected as they are set, whereas the safe area is stored as given and fitted
 * to the current size on each read, so size and area can be set in either order.
 */
#include "engine/screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// The division drops the fraction: 144000/1001 gives 143, while 60/1 is raised to 120.
int target_frame_rate_for(RefreshRate rate) {
    constexpr int kLowest = 120;
    if (rate.denominator == 0)
        return kLowest;
    const std::uint32_t whole = rate.numerator / rate.denominator;
    return whole <= static_cast<std::uint32_t>(kLowest)
               ? kLowest
               : static_cast<int>(std::min<std::uint32_t>(whole, std::numeric_limits<int>::max()));
}

Rect Screen::safe_area() const {
    const Rect whole{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    if (!has_safe_area_)
        return whole;
    // The screen may have shrunk since the area was set.
    const Vec2 lo{std::clamp(safe_area_.x, 0.0f, whole.width),
                  std::clamp(safe_area_.y, 0.0f, whole.height)};
    // Clamping from `lo` upwards keeps the size from going negative: on a 540 wide screen, an area
    // starting at 600 becomes zero wide at 540.
    const Vec2 hi{std::clamp(safe_area_.x + safe_area_.width, lo.x, whole.width),
                  std::clamp(safe_area_.y + safe_area_.height, lo.y, whole.height)};
    return Rect::from_min_max(lo, hi);
}

void Screen::set_size(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void Screen::set_dpi(float dpi) {
    dpi_ = std::isfinite(dpi) && dpi > 0 ? dpi : kDefaultDpi;
}

void Screen::set_safe_area(Rect area) {
    has_safe_area_ = std::isfinite(area.x) && std::isfinite(area.y) && std::isfinite(area.width) &&
                     std::isfinite(area.height) && area.width > 0 && area.height > 0;
    safe_area_ = has_safe_area_ ? area : Rect{};
}

Screen& screen() {
    static Screen instance;
    return instance;
}

void reset_screen() {
    // Assigns into the existing instance, so references obtained from screen() stay valid.
    screen() = Screen();
}

}  // namespace engine
