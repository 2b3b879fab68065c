/*
 * Keeps a texture's pixels, size and filter, and bumps a revision on each change so that a device
 * can compare it with the one it last uploaded.
 */
#include "engine/texture.h"

#include "engine/log.h"

#include <algorithm>
#include <atomic>

namespace engine {
namespace {

std::uint64_t next_serial() {
    // Atomic, so textures made on different threads still get different serials; the first is 1.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

}  // namespace

std::shared_ptr<Texture> Texture::create(Bitmap pixels, TextureFilter filter) {
    // Read before the call, because the bitmap is moved from among its arguments.
    const int w = pixels.width(), h = pixels.height();
    return std::make_shared<Texture>(Key{}, std::move(pixels), filter, false, w, h);
}

Texture::Texture(Key, Bitmap pixels, TextureFilter filter, bool render_target, int width,
                 int height)
    : pixels_(std::move(pixels)),
      filter_(filter),
      render_target_(render_target),
      width_(width),
      height_(height),
      serial_(next_serial()) {}

void Texture::update(Bitmap pixels) {
    if (render_target_) {
        log_error("Texture: a render target's pixels come from drawing; update refused");
        return;
    }
    width_ = pixels.width();
    height_ = pixels.height();
    pixels_ = std::move(pixels);
    ++revision_;
}

void Texture::set_filter(TextureFilter filter) {
    // Setting the same filter leaves the revision alone, which spares an upload.
    if (filter_ == filter)
        return;
    filter_ = filter;
    ++revision_;
}

std::shared_ptr<RenderTarget> RenderTarget::create(int width, int height) {
    return std::make_shared<RenderTarget>(Key{}, width, height);
}

RenderTarget::RenderTarget(Key, int width, int height) {
    // 0 becomes 1 and 5000 becomes 4096. The size is passed separately because the bitmap is
    // empty.
    const int w = std::clamp(width, 1, 4096), h = std::clamp(height, 1, 4096);
    texture_ =
        std::make_shared<Texture>(Texture::Key{}, Bitmap(), TextureFilter::Linear, true, w, h);
}

}  // namespace engine
