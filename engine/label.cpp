/*
 * Turns a label's text into positioned quads whose pixels live in the shared atlas. Setters only
 * record values and mark the label dirty when something changed. ensure_layout() compares that
 * flag, the font revision, the scale and, where it matters, the area with the last layout, and
 * when they differ runs spans(), fit() and render() in turn. Measuring and build_mesh() call it
 * first, so they work from a current layout even before late_update() has run.
 */
#include "engine/label.h"

#include "engine/canvas.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/utf8.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kMaxFontSize = 500;

// NaN and infinity give 24, since clamping cannot mend a NaN; 0 becomes 1 and 900 becomes 500.
float clamp_size(float size) {
    return std::isfinite(size) ? std::clamp(size, 1.0f, kMaxFontSize) : 24.0f;
}

}  // namespace

Label::Label(const Label& other)
    : Cloneable(other),
      text_(other.text_),
      rich_text_(other.rich_text_),
      mark_begin_(other.mark_begin_),
      mark_end_(other.mark_end_),
      mark_color_(other.mark_color_),
      font_size_(other.font_size_),
      line_spacing_(other.line_spacing_),
      align_x_(other.align_x_),
      align_y_(other.align_y_),
      wrap_(other.wrap_),
      best_fit_(other.best_fit_),
      fit_min_(other.fit_min_),
      fit_max_(other.fit_max_) {}

void Label::set_text(std::string text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    dirty_ = true;
}

void Label::set_rich_text(bool on) {
    // The old flag is kept in the condition so that an unchanged value does not cancel a layout
    // still owed to an earlier setter.
    dirty_ = dirty_ || on != rich_text_;
    rich_text_ = on;
}

void Label::set_marked_range(std::size_t begin, std::size_t end, Color32 color) {
    // Every empty or reversed range becomes 0, 0, so an empty mark that moves along with the text
    // does not count as a change.
    if (begin >= end)
        begin = end = 0;
    dirty_ = dirty_ || begin != mark_begin_ || end != mark_end_ || color != mark_color_;
    mark_begin_ = begin;
    mark_end_ = end;
    mark_color_ = color;
}

std::vector<TextSpan> Label::spans() const {
    if (rich_text_ || mark_begin_ >= mark_end_)
        return rich_text_ ? parse_rich_text(text_) : plain_text(text_);
    // Characters wholly before the mark, and those that start before its end.
    std::u32string text;
    std::size_t from = 0, to = 0;
    for (std::size_t pos = 0; pos < text_.size();) {
        const std::size_t start = pos;
        text.push_back(next_utf8(text_, pos));
        // `from` counts characters that end by the mark's start, `to` those that begin before its
        // end. In "aéb" (bytes 61 C3 A9 62) a mark of 2 to 3 cuts into "é"; `from` is 1 and `to`
        // is 2, so "é" is marked whole.
        if (pos <= mark_begin_)
            from = text.size();
        if (start < mark_end_)
            to = text.size();
    }
    std::vector<TextSpan> out;
    if (from > 0)
        out.push_back({text.substr(0, from), std::nullopt});
    if (to > from)
        out.push_back({text.substr(from, to - from), mark_color_});
    if (to < text.size())
        out.push_back({text.substr(to), std::nullopt});
    return out;
}

void Label::set_font_size(float size) {
    size = clamp_size(size);
    dirty_ = dirty_ || size != font_size_;
    font_size_ = size;
}

void Label::set_line_spacing(float spacing) {
    if (!std::isfinite(spacing) || spacing <= 0)
        return;
    dirty_ = dirty_ || spacing != line_spacing_;
    line_spacing_ = spacing;
}

void Label::set_alignment(TextAlignX x, TextAlignY y) {
    // Placement is worked out at each draw; nothing to lay out again.
    align_x_ = x;
    align_y_ = y;
}

void Label::set_wrap(bool on) {
    dirty_ = dirty_ || on != wrap_;
    wrap_ = on;
}

void Label::set_best_fit(bool on, float min_size, float max_size) {
    min_size = clamp_size(min_size);
    // A maximum below the minimum is raised to it: 30 and 20 give the single size 30.
    max_size = std::max(min_size, clamp_size(max_size));
    dirty_ = dirty_ || on != best_fit_ || min_size != fit_min_ || max_size != fit_max_;
    best_fit_ = on;
    fit_min_ = min_size;
    fit_max_ = max_size;
}

int Label::line_count() const {
    ensure_layout();
    return lines_;
}

Vec2 Label::text_size() const {
    ensure_layout();
    const float scale = made_.scale > 0 ? made_.scale : 1;
    return size_px_ / scale;
}

float Label::used_font_size() const {
    ensure_layout();
    const float scale = made_.scale > 0 ? made_.scale : 1;
    return static_cast<float>(pixels_) / scale;
}

// The nearest canvas decides, starting at the label's own object. If its scale is not a positive
// finite number the result is 1, without looking further up. Callers divide by this value, so it
// must stay above zero.
float Label::raster_scale() const {
    for (const Object* o = &object(); o; o = o->parent()) {
        if (const Canvas* canvas = o->get_component<Canvas>()) {
            const float s = canvas->scale_factor();
            if (std::isfinite(s) && s > 0)
                return s;
            break;
        }
    }
    return 1;
}

void Label::late_update() {
    ensure_layout();
}

TextLayout Label::fit(const std::vector<TextSpan>& spans, Vec2 area) const {
    const float scale = made_.scale;
    LayoutOptions options;
    options.line_spacing = line_spacing_;
    // 0 stands for no wrapping, so a wrapped label in an empty rectangle still gets a width of 1.
    options.wrap_width =
        wrap_ ? std::max(1, static_cast<int>(std::floor(area.x * scale + 0.5f))) : 0;
    const auto pixels_of = [&](float size) {
        return std::max(1, static_cast<int>(std::lround(size * scale)));
    };
    if (!best_fit_) {
        options.pixels = pixels_of(font_size_);
        return lay_out(spans, options, fonts());
    }
    // The half pixel matches the rounding of the wrap width: an area 99.6 pixels wide wraps at
    // 100, and a line of 100 must then count as fitting.
    const float width = area.x * scale + 0.5f, height = area.y * scale + 0.5f;
    const auto fits = [&](const TextLayout& t) {
        return !t.missing_font && t.width <= width && t.height <= height;
    };
    // The largest whole size that fits; the smallest when none does.
    int lo = static_cast<int>(std::ceil(fit_min_)), hi = static_cast<int>(std::floor(fit_max_));
    // A range holding no whole size, such as 10.2 to 10.8, rounds to 11 and 10; this leaves the
    // one size 11.
    hi = std::max(lo, hi);
    options.pixels = pixels_of(static_cast<float>(lo));
    TextLayout best = lay_out(spans, options, fonts());
    // Without a font no size counts as fitting, so the search would be wasted work.
    if (best.missing_font || !fits(best))
        return best;
    ++lo;
    // Binary search, assuming that once a size is too large all larger ones are too. For 10 to 40,
    // size 10 is tried first, then 25, then 33 or 17. `best` holds the largest layout that has
    // fitted so far.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        options.pixels = pixels_of(static_cast<float>(mid));
        TextLayout tried = lay_out(spans, options, fonts());
        if (fits(tried)) {
            best = std::move(tried);
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

void Label::render(const TextLayout& layout) const {
    quads_.clear();
    FontRegistry& registry = fonts();
    TextAtlas& atlas = text_atlas();
    for (const LaidLine& line : layout.lines) {
        // Spare line height is split evenly above and below the glyphs: top 0, height 30, ascent
        // 18 and descent 6 put the baseline at (30 - 24) / 2 + 18 = 21.
        const int baseline =
            line.top + (line.height - (line.ascent + line.descent)) / 2 + line.ascent;
        for (const LaidRun& run : line.runs) {
            const FontFace* face = registry.face(run.script, layout.pixels);
            if (!face || run.utf8.empty())
                continue;
            const RunPixels pixels =
                registry.render(*face, run.script, run.utf8, run.right_to_left);
            if (pixels.width <= 0 || pixels.height <= 0)
                continue;
            Quad quad;
            quad.region = atlas.add(pixels.width, pixels.height, pixels.alpha.data());
            // A run the atlas has no region for is left out; the others are still drawn.
            if (!quad.region.valid())
                continue;
            quad.x = run.x;
            quad.y = baseline - face->ascent() - pixels.above_ascent;
            quad.line_width = line.width;
            quad.color = run.color;
            quads_.push_back(std::move(quad));
            if (run.underline)
                add_underline(run, line.width, baseline, layout.pixels);
        }
    }
    // Runs on one page follow each other, so the texture switches as rarely as it can.
    std::stable_sort(quads_.begin(), quads_.end(), [](const Quad& a, const Quad& b) {
        return a.region.texture() < b.region.texture();
    });
}

void Label::add_underline(const LaidRun& run, int line_width, int baseline, int pixels) const {
    // A sixteenth of the font size, at least one pixel: 40 gives 2, 12 gives 1. The bar starts one
    // thickness below the baseline, leaving a gap of the same size.
    const int thickness = std::max(1, pixels / 16);
    if (run.width <= 0)
        return;
    const std::vector<std::uint8_t> solid(static_cast<std::size_t>(run.width) * thickness, 255);
    Quad quad;
    quad.region = text_atlas().add(run.width, thickness, solid.data());
    if (!quad.region.valid())
        return;
    quad.x = run.x;
    quad.y = baseline + thickness;
    quad.line_width = line_width;
    quad.color = run.color;
    quads_.push_back(std::move(quad));
}

void Label::ensure_layout() const {
    const float scale = raster_scale();
    const RectTransform* rt = rect_transform();
    const Vec2 area = rt ? rt->rect().size() : Vec2{};
    // Without wrapping or best fit the layout does not depend on the rectangle, so resizing such a
    // label costs nothing here.
    const bool uses_area = wrap_ || best_fit_;
    const bool current = !dirty_ && made_.valid && made_.fonts_revision == fonts().revision() &&
                         made_.scale == scale && (!uses_area || made_.area == area);
    if (current)
        return;
    // Must be set before fit(), which reads the scale from `made_`.
    made_ = {true, fonts().revision(), scale, area};
    dirty_ = false;
    const TextLayout layout = fit(spans(), area);
    render(layout);
    lines_ = static_cast<int>(layout.lines.size());
    size_px_ = {static_cast<float>(layout.width), static_cast<float>(layout.height)};
    pixels_ = layout.pixels;
}

void Label::build_mesh(MeshBuilder& mesh) const {
    ensure_layout();
    if (quads_.empty())
        return;
    const float k = 1 / made_.scale;
    const Rect area = mesh.rect();
    const float fx = align_x_ == TextAlignX::Left ? 0 : align_x_ == TextAlignX::Center ? 0.5f : 1;
    const float fy = align_y_ == TextAlignY::Top ? 0 : align_y_ == TextAlignY::Middle ? 0.5f : 1;
    // In raster pixels from the rectangle's top-left corner, whole so glyphs stay sharp.
    const float area_w = area.width * made_.scale, area_h = area.height * made_.scale;
    // Half or all of the spare height goes above the text: 100 pixels of area and 40 of text give
    // 30 for Middle and 60 for Bottom. Text taller than the area gives a negative offset and
    // sticks out.
    const float top = std::round((area_h - size_px_.y) * fy);
    const Color32 base = mesh.color();
    const Texture* page = nullptr;
    bool started = false;
    for (const Quad& quad : quads_) {
        quad.region.flush();
        // `started` makes the first quad open a piece even if its texture is null, which would
        // equal the initial `page`.
        if (!started || quad.region.texture() != page) {
            page = quad.region.texture();
            mesh.begin_piece(page);
            started = true;
        }
        // Each line is aligned by its own width, and the run's x is then added within it: a
        // 120-pixel line centred in 200 starts at 40.
        const float left = std::round((area_w - static_cast<float>(quad.line_width)) * fx);
        const float x = area.x + (left + static_cast<float>(quad.x)) * k;
        // Layout y runs down from the top while the rectangle's y runs up, so it is subtracted
        // from the top edge.
        const float y_top = area.y + area.height - (top + static_cast<float>(quad.y)) * k;
        const float w = static_cast<float>(quad.region.width()) * k;
        const float h = static_cast<float>(quad.region.height()) * k;
        Color32 color = base;
        if (quad.color) {
            color = *quad.color;
            // Adding 127 rounds the product to the nearest step: 200 and 200 give 40127 / 255 =
            // 157, where plain division would give 156.
            color.a = static_cast<std::uint8_t>((quad.color->a * base.a + 127) / 255);
        }
        const Rect local{x, y_top - h, w, h};
        // The quad's place in the label's rectangle as fractions from 0 to 1. An empty rectangle
        // would divide by zero, so the full range is used instead.
        const Rect across =
            area.width > 0 && area.height > 0
                ? Rect{(local.x - area.x) / area.width, (local.y - area.y) / area.height,
                       w / area.width, h / area.height}
                : Rect{0, 0, 1, 1};
        mesh.add_quad(local, quad.region.uv(), across, color);
    }
}

}  // namespace engine
