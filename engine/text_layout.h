#pragma once
// Text broken into lines of shaped runs, before anything is drawn: rich colour tags read,
// a font chosen per script, words wrapped to a width, right-to-left lines put in visual
// order. Sizes are in pixels of the font's raster.

#include "engine/font_registry.h"
#include "engine/math2d.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A stretch of text in one colour (none: the label's own), underlined or not.
struct TextSpan {
    std::u32string text;
    std::optional<Color32> color;
    bool underline = false;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// Reads <color=#RRGGBB> and <color=#RRGGBBAA> ... </color> (nested) and <u> ... </u>, each
// closed on its own (so "<color=#..><u>x</color></u>" is fine); anything else that
// looks like a tag stays as text. Invalid UTF-8 bytes become U+FFFD.
std::vector<TextSpan> parse_rich_text(std::string_view utf8);
// The whole text in one span, tags untouched.
std::vector<TextSpan> plain_text(std::string_view utf8);

struct LaidRun {
    std::string utf8;
    Script script = Script::Latin;
    bool right_to_left = false;
    std::optional<Color32> color;
    bool underline = false;
    // From the line's left edge, in visual order.
    int x = 0;
    int width = 0;
};

struct LaidLine {
    std::vector<LaidRun> runs;
    int width = 0;
    int ascent = 0;
    int descent = 0;
    // Top of this line from the top of the text.
    int top = 0;
    int height = 0;
};

struct TextLayout {
    std::vector<LaidLine> lines;
    int pixels = 0;
    int width = 0;
    int height = 0;
    // Nothing was laid out because a script's font is missing.
    bool missing_font = false;
};

struct LayoutOptions {
    int pixels = 16;
    // Lines wider than this break at spaces (or inside a word that is wider alone); 0 or
    // less: no wrapping.
    int wrap_width = 0;
    // Multiplies the fonts' line height.
    float line_spacing = 1;
};

TextLayout lay_out(const std::vector<TextSpan>& spans, const LayoutOptions& options,
                   FontRegistry& registry);

}  // namespace engine
