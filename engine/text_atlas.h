#pragma once
// Shared textures that hold the shaped runs of every label, so many labels draw in one
// call. Space is packed in shelves and handed back when a label changes; a page's texture
// is updated (and uploaded) only on frames where something was added to it.

#include "engine/math2d.h"
#include "engine/texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class TextAtlas;

namespace detail {
struct AtlasPage;
}

// A rectangle of an atlas page; gives its space back when destroyed.
class AtlasRegion {
public:
    AtlasRegion() = default;
    ~AtlasRegion();
    AtlasRegion(AtlasRegion&& other) noexcept;
    AtlasRegion& operator=(AtlasRegion&& other) noexcept;
    AtlasRegion(const AtlasRegion&) = delete;
    AtlasRegion& operator=(const AtlasRegion&) = delete;

    bool valid() const { return page_ != nullptr; }
    const Texture* texture() const;
    // Texture coordinates as a sprite's: (x, y) at the bottom-left, height negative.
    Rect uv() const;
    int width() const { return width_; }
    int height() const { return height_; }
    // Puts the page's new content into its texture, if it has any.
    void flush() const;

private:
    friend class TextAtlas;
    void release();

    std::shared_ptr<detail::AtlasPage> page_;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    // Shelf and the span taken, padding included.
    int shelf_ = 0, span_x_ = 0, span_width_ = 0;
};

class TextAtlas {
public:
    // Pages are page_size pixels square, or larger for a run that needs it.
    explicit TextAtlas(int page_size = 512);
    ~TextAtlas();

    // Copies `alpha` (width x height coverage, white) into a free place; an invalid region
    // (logged) when it is larger than 4096 pixels.
    AtlasRegion add(int width, int height, const std::uint8_t* alpha);
    // Puts what was added since the last flush into the textures.
    void flush();

    int page_count() const { return static_cast<int>(pages_.size()); }
    int page_size() const { return page_size_; }

private:
    int page_size_;
    std::vector<std::shared_ptr<detail::AtlasPage>> pages_;
};

// The atlas labels share.
TextAtlas& text_atlas();
// A fresh atlas (between tests); regions of the old one stay valid until dropped.
void reset_text_atlas();

}  // namespace engine
