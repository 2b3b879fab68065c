/*
 * Packs the coverage of text runs into square pages. TextAtlas::add() asks the pages in turn for a
 * place, writes the pixels to the page's staging bitmap and marks the page dirty; a flush, from
 * the atlas or a region, then uploads that bitmap, so it must come between add() and drawing. A
 * region shares ownership of its page and returns its span when destroyed, so a page outlives the
 * atlas while a region still uses it.
 */
#include "engine/text_atlas.h"

#include "engine/log.h"

#include <algorithm>
#include <string>

namespace engine {
namespace detail {

struct Span {
    int x;
    int width;
};

struct Shelf {
    int y;
    int height;
    // Free spans, in x order, never touching.
    std::vector<Span> free;
};

struct AtlasPage {
    int size;
    Bitmap staging;
    std::shared_ptr<Texture> texture;
    std::vector<Shelf> shelves;
    int next_y = 0;
    // Places taken and not yet given back; regions keep shelf indices, so shelves are cleared only
    // when this is zero.
    int used = 0;
    bool dirty = false;

    explicit AtlasPage(int s)
        : size(s), staging(s, s, {255, 255, 255, 0}), texture(Texture::create(staging)) {}

    // A place for w x h (padding included), or false.
    bool take(int w, int h, int& shelf_index, int& x) {
        // A run with h = 20 accepts shelves 20 to 34 high, and the lowest with a wide enough span
        // wins.
        int best = -1;
        for (std::size_t i = 0; i < shelves.size(); ++i) {
            const Shelf& s = shelves[i];
            // Keep tall shelves for tall runs.
            if (s.height < h || s.height > h + h / 2 + 4)
                continue;
            for (const Span& span : s.free) {
                if (span.width >= w) {
                    if (best < 0 || s.height < shelves[best].height)
                        best = static_cast<int>(i);
                    break;
                }
            }
        }
        if (best < 0) {
            // Rounding up to a multiple of 4 (18 becomes 20) lets runs of nearly the same height
            // share a shelf.
            const int height = (h + 3) / 4 * 4;
            if (next_y + height > size || w > size)
                return false;
            shelves.push_back({next_y, height, {{0, size}}});
            next_y += height;
            best = static_cast<int>(shelves.size()) - 1;
        }
        Shelf& s = shelves[best];
        for (auto it = s.free.begin(); it != s.free.end(); ++it) {
            if (it->width >= w) {
                x = it->x;
                it->x += w;
                it->width -= w;
                if (it->width == 0)
                    s.free.erase(it);
                break;
            }
        }
        shelf_index = best;
        ++used;
        return true;
    }

    // x and w must be the values take() worked with, padding included, or the free list no longer
    // matches the page.
    void give_back(int shelf_index, int x, int w) {
        Shelf& s = shelves[shelf_index];
        auto it = std::lower_bound(s.free.begin(), s.free.end(), x,
                                   [](const Span& span, int v) { return span.x < v; });
        it = s.free.insert(it, {x, w});
        // Joining the right neighbour first keeps `it` usable for the left one. With {0, 10} and
        // {30, 20} free, giving back x = 10, w = 20 ends as the single span {0, 50}.
        if (it + 1 != s.free.end() && it->x + it->width == (it + 1)->x) {
            it->width += (it + 1)->width;
            s.free.erase(it + 1);
        }
        if (it != s.free.begin() && (it - 1)->x + (it - 1)->width == it->x) {
            (it - 1)->width += it->width;
            s.free.erase(it);
        }
        if (--used == 0) {
            shelves.clear();
            next_y = 0;
        }
    }
};

}  // namespace detail

namespace {
// Transparent pixels around each run so filtering never picks up a neighbour.
constexpr int kPadding = 1;
constexpr int kMaxPageSize = 4096;
}  // namespace

AtlasRegion::~AtlasRegion() {
    release();
}

AtlasRegion::AtlasRegion(AtlasRegion&& other) noexcept {
    *this = std::move(other);
}

AtlasRegion& AtlasRegion::operator=(AtlasRegion&& other) noexcept {
    if (this != &other) {
        release();
        page_ = std::move(other.page_);
        x_ = other.x_;
        y_ = other.y_;
        width_ = other.width_;
        height_ = other.height_;
        shelf_ = other.shelf_;
        span_x_ = other.span_x_;
        span_width_ = other.span_width_;
        other.page_.reset();
    }
    return *this;
}

void AtlasRegion::release() {
    if (page_)
        page_->give_back(shelf_, span_x_, span_width_);
    page_.reset();
}

const Texture* AtlasRegion::texture() const {
    return page_ ? page_->texture.get() : nullptr;
}

void AtlasRegion::flush() const {
    if (page_ && page_->dirty) {
        // Uploads the whole page, other regions' additions included, so their flush() then has
        // nothing to do.
        page_->texture->update(page_->staging);
        page_->dirty = false;
    }
}

Rect AtlasRegion::uv() const {
    if (!page_)
        return {};
    const float s = static_cast<float>(page_->size);
    // Rows count from the top, so the bottom edge is y_ + height_. With size 512, x_ = 1, y_ = 1
    // and a 100 x 20 run: {1/512, 21/512, 100/512, -20/512}.
    return {x_ / s, (y_ + height_) / s, width_ / s, -height_ / s};
}

TextAtlas::TextAtlas(int page_size) : page_size_(std::clamp(page_size, 64, kMaxPageSize)) {}
TextAtlas::~TextAtlas() = default;

AtlasRegion TextAtlas::add(int width, int height, const std::uint8_t* alpha) {
    AtlasRegion region;
    const int w = width + 2 * kPadding, h = height + 2 * kPadding;
    if (width <= 0 || height <= 0)
        return region;
    // The limit includes the padding, so 4094 pixels is the longest side accepted.
    if (w > kMaxPageSize || h > kMaxPageSize) {
        log_error("Text: a run of " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels is too large to draw");
        return region;
    }
    int shelf = 0, x = 0;
    std::shared_ptr<detail::AtlasPage> page;
    for (auto& candidate : pages_) {
        if (candidate->take(w, h, shelf, x)) {
            page = candidate;
            break;
        }
    }
    if (!page) {
        // Pages stay small, so a change uploads little; a run larger than one gets a page
        // of its own size.
        int size = page_size_;
        while (size < w || size < h)
            size *= 2;
        // Doubling can pass the maximum (3000 becomes 6000); capping at 4096 still holds the run,
        // whose padded sides were checked above.
        page = std::make_shared<detail::AtlasPage>(std::min(size, kMaxPageSize));
        pages_.push_back(page);
        if (!page->take(w, h, shelf, x))
            return region;
    }
    const int top = page->shelves[shelf].y;
    // Clear the padded place, then write the coverage inside it (white, straight alpha).
    std::uint8_t* base = page->staging.data();
    // Writes the padding too, since a reused place still holds the pixels of an earlier run.
    for (int row = 0; row < h; ++row) {
        std::uint8_t* out = base + (static_cast<std::size_t>(top + row) * page->size + x) * 4;
        const std::uint8_t* in = row >= kPadding && row < kPadding + height
                                     ? alpha + static_cast<std::size_t>(row - kPadding) * width
                                     : nullptr;
        for (int col = 0; col < w; ++col) {
            // White even at zero alpha, so filtering at an edge blends coverage only and not the
            // colour.
            out[col * 4 + 0] = out[col * 4 + 1] = out[col * 4 + 2] = 255;
            const bool inside = in && col >= kPadding && col < kPadding + width;
            out[col * 4 + 3] = inside ? in[col - kPadding] : 0;
        }
    }
    page->dirty = true;
    region.page_ = page;
    region.x_ = x + kPadding;
    region.y_ = top + kPadding;
    region.width_ = width;
    region.height_ = height;
    region.shelf_ = shelf;
    region.span_x_ = x;
    region.span_width_ = w;
    return region;
}

void TextAtlas::flush() {
    for (auto& page : pages_) {
        if (page->dirty) {
            page->texture->update(page->staging);
            page->dirty = false;
        }
    }
}

namespace {
std::unique_ptr<TextAtlas>& atlas_instance() {
    static std::unique_ptr<TextAtlas> instance = std::make_unique<TextAtlas>();
    return instance;
}
}  // namespace

TextAtlas& text_atlas() {
    return *atlas_instance();
}

// Destroys the old atlas, so a reference from text_atlas() must not be kept across this call.
void reset_text_atlas() {
    atlas_instance() = std::make_unique<TextAtlas>();
}

}  // namespace engine
