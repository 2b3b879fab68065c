#pragma once
// A UI text label: text shaped with HarfBuzz in a font per script (right to left for
// Arabic), aligned, wrapped and optionally shrunk to fit its rect transform's rectangle,
// with <color=#RRGGBB> / <color=#RRGGBBAA> tags (their colour replaces the label's, the
// label's alpha still applies) and <u> underlines.
//
// Lines are shaped and drawn once, into runs kept in the atlas every label shares (see
// text_atlas.h), so labels batch together and a label that does not change costs no
// texture upload. Sizes are canvas units; runs are rasterised at the canvas's scale.

#include "engine/renderer.h"
#include "engine/text_atlas.h"
#include "engine/text_layout.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class TextAlignX { Left, Center, Right };
enum class TextAlignY { Top, Middle, Bottom };

class Label : public Cloneable<Label, Graphic> {
public:
    Label() = default;
    // A copy shares nothing drawn: it lays itself out again.
    Label(const Label& other);

    const std::string& text() const { return text_; }
    void set_text(std::string text);
    // Whether colour tags are read (on by default); off shows them as text.
    bool rich_text() const { return rich_text_; }
    void set_rich_text(bool on);
    // A byte range of the text drawn in its own colour (the label's alpha still applies):
    // the part of a typed text not yet committed. Read only while rich text is off; ends
    // inside a character widen to take it whole. An empty range marks nothing.
    void set_marked_range(std::size_t begin, std::size_t end, Color32 color);
    std::size_t marked_begin() const { return mark_begin_; }
    std::size_t marked_end() const { return mark_end_; }

    float font_size() const { return font_size_; }
    // Clamped to 1 .. 500.
    void set_font_size(float size);
    float line_spacing() const { return line_spacing_; }
    void set_line_spacing(float spacing);

    TextAlignX align_x() const { return align_x_; }
    TextAlignY align_y() const { return align_y_; }
    void set_alignment(TextAlignX x, TextAlignY y);

    // Breaks lines to the rectangle's width.
    bool wrap() const { return wrap_; }
    void set_wrap(bool on);
    // Picks the largest size from min to max (whole units) at which the text fits the
    // rectangle; the font size is then ignored.
    bool best_fit() const { return best_fit_; }
    float best_fit_min() const { return fit_min_; }
    float best_fit_max() const { return fit_max_; }
    void set_best_fit(bool on, float min_size = 10, float max_size = 40);

    // --- What the last layout made (laid out now if needed)
    int line_count() const;
    // The text's size in canvas units.
    Vec2 text_size() const;
    // The size used (the best fit's choice).
    float used_font_size() const;

    void build_mesh(MeshBuilder& mesh) const override;

protected:
    // Lays out ahead of drawing, so the atlas changes once a frame.
    void late_update() override;

private:
    struct Quad {
        AtlasRegion region;
        // Pixels from the text's top-left corner, and the line's width.
        int x = 0, y = 0;
        int line_width = 0;
        std::optional<Color32> color;
    };
    // Canvas pixels per unit, from the canvas above.
    float raster_scale() const;
    void ensure_layout() const;
    TextLayout fit(const std::vector<TextSpan>& spans, Vec2 area) const;
    std::vector<TextSpan> spans() const;
    void render(const TextLayout& layout) const;
    // A bar under the run, in the run's colour, just below the baseline.
    void add_underline(const LaidRun& run, int line_width, int baseline, int pixels) const;

    std::string text_;
    bool rich_text_ = true;
    std::size_t mark_begin_ = 0;
    std::size_t mark_end_ = 0;
    Color32 mark_color_{};
    float font_size_ = 24;
    float line_spacing_ = 1;
    TextAlignX align_x_ = TextAlignX::Left;
    TextAlignY align_y_ = TextAlignY::Top;
    bool wrap_ = false;
    bool best_fit_ = false;
    float fit_min_ = 10;
    float fit_max_ = 40;

    // The layout and what it was made for.
    struct Made {
        bool valid = false;
        std::uint64_t fonts_revision = 0;
        float scale = 0;
        Vec2 area;
    };
    mutable bool dirty_ = true;
    mutable Made made_;
    mutable std::vector<Quad> quads_;
    mutable int lines_ = 0;
    mutable Vec2 size_px_;
    mutable int pixels_ = 0;
};

}  // namespace engine
