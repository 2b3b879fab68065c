/*
 * Turns styled spans into lines of runs with pixel positions. parse_rich_text() or plain_text()
 * makes the spans and lay_out() gives them to a Builder, which cuts the text at newlines into
 * paragraphs; classify() then settles script and direction for each character, paragraph() chooses
 * the line breaks by measuring, and make_line() groups characters into runs and sets them in
 * visual order. Lines, the next line's top and the missing-font flag gather in the Builder, so one
 * Builder serves one layout. A missing font discards the whole result.
 */
#include "engine/text_layout.h"

#include "engine/utf8.h"

#include <algorithm>

namespace engine {
namespace {

int hex_digit(char32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color32> parse_hex(std::u32string_view v) {
    if ((v.size() != 7 && v.size() != 9) || v[0] != '#')
        return std::nullopt;
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    // k = 0 reads the digits at 1 and 2, just after the '#'. "#FF8000" gives 255, 128, 0, and
    // alpha keeps its default 255.
    for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
        const int hi = hex_digit(v[k + 1]), lo = hex_digit(v[k + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[k / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Color32{bytes[0], bytes[1], bytes[2], bytes[3]};
}

bool is_space(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Marks that join the letter before them; a line never breaks in front of one.
bool is_mark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0610 && c <= 0x061A) ||
           (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) ||
           c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E) ||
           c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}

bool is_digit(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

// One character with all that decides its run: neighbours equal in color, script and rtl go into
// the same run.
struct Item {
    char32_t code;
    // Index into spans_, or -1 for a span with no look of its own.
    int color;
    Script script;
    bool rtl;
};

struct Measured {
    LaidLine line;
    bool missing = false;
};

class Builder {
public:
    Builder(const std::vector<TextSpan>& spans, const LayoutOptions& options,
            FontRegistry& registry)
        : spans_(spans), options_(options), registry_(registry) {}

    TextLayout run();

private:
    void paragraph(std::vector<Item> items);
    std::vector<Item> classify(const std::vector<std::pair<char32_t, int>>& codes) const;
    // Width of items [from, to) as runs; -1 when a font is missing.
    int width_of(const std::vector<Item>& items, std::size_t from, std::size_t to);
    LaidLine make_line(const std::vector<Item>& items, std::size_t from, std::size_t to,
                       bool rtl_paragraph);
    // Whether the script's font has the character (true when the font is missing: the
    // layout reports that on its own).
    bool provides(Script script, char32_t code) const {
        if (script == Script::Latin)
            return true;
        const FontFace* f = registry_.face(script, options_.pixels);
        return !f || f->provides(code);
    }
    const FontFace* face(Script script) {
        const FontFace* f = registry_.face(script, options_.pixels);
        if (!f)
            missing_ = true;
        return f;
    }

    const std::vector<TextSpan>& spans_;
    const LayoutOptions& options_;
    FontRegistry& registry_;
    TextLayout layout_;
    bool missing_ = false;
    // Top of the next line; make_line() moves it on, so lines must be made once each and in order.
    int top_ = 0;
};

std::vector<Item> Builder::classify(const std::vector<std::pair<char32_t, int>>& codes) const {
    std::vector<Item> items(codes.size());
    // Characters every script shares take the script of the text before them.
    std::optional<Script> first;
    // The first character with a script of its own also serves any shared ones before it, and sets
    // the paragraph's direction. The condition assigns, then tests the optional.
    for (const auto& [c, color] : codes) {
        if ((first = script_of(c)))
            break;
    }
    const Script start = first.value_or(Script::Latin);
    const bool rtl_paragraph = is_right_to_left(start);
    Script current = start;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // A fallback to Latin changes only `script`; `current` stays, so the next shared character
        // tries the surrounding script's font again.
        Script script = current;
        if (const auto s = script_of(codes[i].first))
            script = current = *s;
        else if (!provides(current, codes[i].first))
            // Some script fonts have no digits or Latin punctuation: those come from the
            // Latin font instead of showing as boxes.
            script = Script::Latin;
        items[i] = {codes[i].first, codes[i].second, script, is_right_to_left(script)};
    }
    // Direction: numbers read left to right; for the characters around them, a number in
    // right-to-left text counts as right to left. Neutrals between two sides of one
    // direction take it, others the paragraph's.
    const auto strong = [&](std::size_t i) -> std::optional<bool> {
        // Asks the script, not rtl: the loop below sets rtl to false on digits before their
        // neighbours look at them.
        const char32_t c = items[i].code;
        if (script_of(c))
            return is_right_to_left(items[i].script);
        if (is_digit(c))
            return is_right_to_left(items[i].script);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < items.size();) {
        if (strong(i)) {
            if (is_digit(items[i].code))
                items[i].rtl = false;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < items.size() && !strong(j))
            ++j;
        // Item i - 1 is strong here, because a stretch of neutrals stops at a strong item that the
        // loop then steps over, so the optional holds a value.
        const bool before = i > 0 ? *strong(i - 1) : rtl_paragraph;
        const bool after = j < items.size() ? *strong(j) : rtl_paragraph;
        // In a right-to-left paragraph, a neutral between two Latin letters reads left to right,
        // but one between a Latin and an Arabic letter goes right to left.
        const bool rtl = before == after ? before : rtl_paragraph;
        for (std::size_t k = i; k < j; ++k)
            items[k].rtl = rtl;
        i = j;
    }
    return items;
}

// Breaks runs where make_line() does, since shaping a run as a whole can give another width than
// its pieces. An empty range gives 0 and needs no font.
int Builder::width_of(const std::vector<Item>& items, std::size_t from, std::size_t to) {
    int total = 0;
    std::string text;
    for (std::size_t i = from; i < to;) {
        std::size_t j = i;
        text.clear();
        while (j < to && items[j].script == items[i].script && items[j].rtl == items[i].rtl &&
               items[j].color == items[i].color) {
            append_utf8(text, items[j].code);
            ++j;
        }
        const FontFace* f = face(items[i].script);
        if (!f)
            return -1;
        total += f->measure(text, items[i].rtl);
        i = j;
    }
    return total;
}

LaidLine Builder::make_line(const std::vector<Item>& items, std::size_t from, std::size_t to,
                            bool rtl_paragraph) {
    while (to > from && is_space(items[to - 1].code))
        --to;
    LaidLine line;
    for (std::size_t i = from; i < to;) {
        std::size_t j = i;
        LaidRun run;
        run.script = items[i].script;
        run.right_to_left = items[i].rtl;
        const int color = items[i].color;
        if (color >= 0) {
            run.color = spans_[color].color;
            run.underline = spans_[color].underline;
        }
        while (j < to && items[j].script == run.script && items[j].rtl == run.right_to_left &&
               items[j].color == color) {
            append_utf8(run.utf8, items[j].code);
            ++j;
        }
        if (const FontFace* f = face(run.script)) {
            run.width = f->measure(run.utf8, run.right_to_left);
            line.ascent = std::max(line.ascent, f->ascent());
            line.descent = std::max(line.descent, f->descent());
            line.height = std::max(line.height, f->line_skip());
        }
        line.runs.push_back(std::move(run));
        i = j;
    }
    if (line.runs.empty()) {
        // An empty line keeps the height of the paragraph's font.
        const Script s = from < items.size() ? items[from].script : Script::Latin;
        if (const FontFace* f = face(s)) {
            line.ascent = f->ascent();
            line.descent = f->descent();
            line.height = f->line_skip();
        }
    }
    if (rtl_paragraph) {
        // Runs right to left, but left-to-right neighbours keep their own order.
        std::reverse(line.runs.begin(), line.runs.end());
        // Logical runs A b 1 C, with A and C right to left, reverse to C 1 b A; turning the
        // left-to-right stretch back gives C b 1 A.
        for (auto it = line.runs.begin(); it != line.runs.end();) {
            if (it->right_to_left) {
                ++it;
                continue;
            }
            auto end = it;
            while (end != line.runs.end() && !end->right_to_left)
                ++end;
            std::reverse(it, end);
            it = end;
        }
    }
    int x = 0;
    for (LaidRun& run : line.runs) {
        run.x = x;
        x += run.width;
    }
    line.width = x;
    // Adding 0.5 rounds to the nearest pixel: 21 at spacing 1.5 is 31.5 and becomes 32.
    line.height = static_cast<int>(static_cast<float>(line.height) * options_.line_spacing + 0.5f);
    line.top = top_;
    top_ += line.height;
    return line;
}

// Breaks greedily: a line takes words for as long as they fit. Unless a font is missing, at least
// one line is added, so an empty paragraph still takes up height.
void Builder::paragraph(std::vector<Item> items) {
    bool rtl_paragraph = false;
    for (const Item& item : items) {
        if (script_of(item.code)) {
            rtl_paragraph = is_right_to_left(item.script);
            break;
        }
    }
    const int limit = options_.wrap_width;
    std::size_t start = 0;
    while (true) {
        // No wrapping for a limit of zero or less. The second test is met only by an empty
        // paragraph, as later turns return once start reaches the end.
        if (limit <= 0 || start >= items.size()) {
            layout_.lines.push_back(make_line(items, start, items.size(), rtl_paragraph));
            return;
        }
        // Grow the line word by word (a word keeps its trailing spaces), measuring each word
        // once, so long paragraphs cost no more than the sum of their words.
        std::size_t end = start;
        std::size_t fitted = start;
        int line_width = 0;
        while (end < items.size()) {
            std::size_t word_end = end;
            // A CJK character is a word by itself, so a line may break after it without a space.
            const bool cjk = items[word_end].script == Script::Cjk;
            ++word_end;
            if (!cjk) {
                // word_end is already past the first item, so word_end - 1 exists. That last test
                // stops a word that begins with a space at once, making leading spaces a word with
                // no visible part.
                while (word_end < items.size() && !is_space(items[word_end].code) &&
                       items[word_end].script != Script::Cjk && !is_space(items[word_end - 1].code))
                    ++word_end;
            }
            while (word_end < items.size() &&
                   (is_space(items[word_end].code) || is_mark(items[word_end].code)))
                ++word_end;
            std::size_t visible = word_end;
            while (visible > end && is_space(items[visible - 1].code))
                --visible;
            const int word = width_of(items, end, visible);
            const int spaces = width_of(items, visible, word_end);
            // width_of() has set missing_ through face(), so run() drops the lines made so far.
            if (word < 0 || spaces < 0)
                return;
            // Only the visible part has to fit. With limit 100 and line_width 60, a word of 40
            // plus a space of 5 stays; line_width becomes 105 and the next word starts a new line.
            if (line_width + word > limit)
                break;
            line_width += word + spaces;
            fitted = word_end;
            end = word_end;
        }
        if (fitted >= items.size()) {
            layout_.lines.push_back(make_line(items, start, items.size(), rtl_paragraph));
            return;
        }
        if (fitted == start) {
            // A word wider than the line alone: break it between letters.
            std::size_t lo = start + 1, hi = end > start ? end : items.size();
            // At least one letter with its marks is taken, even if it is wider than the limit, so
            // the outer loop always moves on.
            std::size_t best = start + 1;
            while (best < items.size() && is_mark(items[best].code))
                ++best;
            // Binary search for the longest piece that fits. Ten letters 10 wide with limit 35
            // from start 0: mid 5 is too wide, 2 and 3 fit, 4 does not, so best is 3.
            while (lo <= hi && hi <= items.size()) {
                const std::size_t mid = (lo + hi) / 2;
                std::size_t cut = mid;
                while (cut < items.size() && is_mark(items[cut].code))
                    ++cut;
                const int w = width_of(items, start, cut);
                if (w < 0)
                    return;
                if (w <= limit) {
                    best = std::max(best, cut);
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            fitted = best;
        }
        layout_.lines.push_back(make_line(items, start, fitted, rtl_paragraph));
        start = fitted;
        // Spaces left at the break would indent the next line; if only spaces remain, no empty
        // line is added.
        while (start < items.size() && is_space(items[start].code))
            ++start;
        if (start >= items.size())
            return;
    }
}

TextLayout Builder::run() {
    layout_.pixels = options_.pixels;
    // No text gives no lines at all, while a lone newline gives two empty ones: one flush at the
    // newline, one at the end.
    if (std::all_of(spans_.begin(), spans_.end(), [](const TextSpan& s) { return s.text.empty(); }))
        return std::move(layout_);
    std::vector<std::pair<char32_t, int>> codes;
    auto flush = [&] {
        paragraph(classify(codes));
        codes.clear();
    };
    for (std::size_t s = 0; s < spans_.size(); ++s) {
        // The span's index when it has a look of its own, so runs break at it.
        const int color = spans_[s].color || spans_[s].underline ? static_cast<int>(s) : -1;
        for (char32_t c : spans_[s].text) {
            if (c == '\r')
                continue;
            if (c == '\n') {
                flush();
                continue;
            }
            codes.emplace_back(c, color);
        }
    }
    flush();
    if (missing_) {
        TextLayout none;
        none.pixels = options_.pixels;
        none.missing_font = true;
        return none;
    }
    for (const LaidLine& line : layout_.lines)
        layout_.width = std::max(layout_.width, line.width);
    layout_.height = top_;
    return std::move(layout_);
}

}  // namespace

// Colour tags nest through a stack and underline through a count. A '<' that starts no valid tag,
// such as one without '>' or with a bad colour, is kept as plain text.
std::vector<TextSpan> parse_rich_text(std::string_view utf8) {
    const std::u32string text = decode_utf8(utf8);
    std::vector<TextSpan> spans(1);
    std::vector<Color32> stack;
    int underlines = 0;
    auto start_span = [&] {
        // An empty last span is restyled in place, so adjacent tags leave no empty spans between
        // them.
        if (!spans.back().text.empty())
            spans.emplace_back();
        // The innermost open colour wins, and closing it brings back the one outside it.
        spans.back().color = stack.empty() ? std::nullopt : std::optional(stack.back());
        spans.back().underline = underlines > 0;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::u32string::npos) {
                const std::u32string_view tag(text.data() + i + 1, close - i - 1);
                constexpr std::u32string_view open = U"color=";
                if (tag.starts_with(open)) {
                    if (const auto c = parse_hex(tag.substr(open.size()))) {
                        stack.push_back(*c);
                        start_span();
                        i = close;
                        continue;
                    }
                } else if (tag == U"/color" && !stack.empty()) {
                    stack.pop_back();
                    start_span();
                    i = close;
                    continue;
                } else if (tag == U"u" || (tag == U"/u" && underlines > 0)) {
                    underlines += tag == U"u" ? 1 : -1;
                    start_span();
                    i = close;
                    continue;
                }
            }
        }
        spans.back().text += text[i];
    }
    // A tag at the very end leaves an empty span, and so does empty input, which therefore returns
    // no spans.
    std::erase_if(spans, [](const TextSpan& s) { return s.text.empty(); });
    return spans;
}

std::vector<TextSpan> plain_text(std::string_view utf8) {
    std::vector<TextSpan> spans;
    if (!utf8.empty())
        spans.push_back({decode_utf8(utf8), std::nullopt});
    return spans;
}

TextLayout lay_out(const std::vector<TextSpan>& spans, const LayoutOptions& options,
                   FontRegistry& registry) {
    return Builder(spans, options, registry).run();
}

}  // namespace engine
