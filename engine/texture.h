#pragma once
// Textures: pictures the GPU samples. A texture keeps its CPU copy (alpha hit tests read
// it) and a revision; the device uploads it on first use and again after each update, so
// a texture that does not change costs no upload. Render targets are textures the GPU
// draws into; they have no CPU copy.

#include "engine/bitmap.h"

#include <cstdint>
#include <memory>

namespace engine {

enum class TextureFilter { Linear, Nearest };

class Texture : public std::enable_shared_from_this<Texture> {
    struct Key {};

public:
    static std::shared_ptr<Texture> create(Bitmap pixels,
                                           TextureFilter filter = TextureFilter::Linear);
    Texture(Key, Bitmap pixels, TextureFilter filter, bool render_target, int width, int height);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const Bitmap& pixels() const { return pixels_; }
    bool is_render_target() const { return render_target_; }

    // Replaces the content (and size); uploaded at the next draw that uses it. Refused
    // (logged) for render targets.
    void update(Bitmap pixels);
    TextureFilter filter() const { return filter_; }
    void set_filter(TextureFilter filter);

    // Changes with every update or filter change.
    std::uint64_t revision() const { return revision_; }
    // Unique in the process and never reused (devices key their copies by it).
    std::uint64_t serial() const { return serial_; }

private:
    friend class RenderTarget;

    Bitmap pixels_;
    TextureFilter filter_;
    bool render_target_;
    int width_;
    int height_;
    std::uint64_t revision_ = 1;
    std::uint64_t serial_;
};

class RenderTarget {
    struct Key {};

public:
    // Sizes are clamped to 1 .. 4096.
    static std::shared_ptr<RenderTarget> create(int width, int height);
    RenderTarget(Key, int width, int height);

    int width() const { return texture_->width(); }
    int height() const { return texture_->height(); }
    // What was drawn; a sprite made from it shows it (rows top to bottom as drawn).
    const std::shared_ptr<Texture>& texture() const { return texture_; }

private:
    std::shared_ptr<Texture> texture_;
};

}  // namespace engine
