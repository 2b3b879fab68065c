/*
 * Stands in for real drawing by recording what each submitted pass held, with the target deciding
 * whether the batches and view size are also kept.
 */
#include "engine/null_device.h"

#include "engine/screen.h"
#include "engine/texture.h"

namespace engine {

void NullDevice::submit(const RenderPass& pass) {
    ++counters_.passes;
    counters_.draw_calls += pass.batches.size();
    if (!pass.target) {
        screen_batches_.assign(pass.batches.begin(), pass.batches.end());
        screen_size_ = pass.view.pixels;
    }
}

Bitmap NullDevice::read_pixels(const RenderTarget* target) {
    if (target)
        return Bitmap(target->width(), target->height());
    // Until a screen pass has given a size, the screen's own is used.
    const Vec2 size = screen_size_.x > 0 ? screen_size_ : screen().size();
    return Bitmap(static_cast<int>(size.x), static_cast<int>(size.y));
}

}  // namespace engine
