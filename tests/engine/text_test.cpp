// Labels: shaping per script, wrapping and best fit, colour tags, the shared atlas's
// uploads, and missing fonts. Reference pictures are in reference/ (see
// reference_image_test.cpp for how to redraw them).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing_fixtures.h"
#include "engine/canvas.h"
#include "engine/font_registry.h"
#include "engine/graphics.h"
#include "engine/label.h"
#include "engine/null_device.h"
#include "engine/rect_transform.h"
#include "engine/render_device.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/text_atlas.h"
#include "engine/text_layout.h"
#include "engine/utf8.h"
#include "support/captured_log.h"
#include "support/offscreen.h"
#include "support/screen_tests.h"
#include "support/temp_dir.h"

namespace {

using engine::Color32;
using engine::Label;
using engine::TextAlignX;
using engine::TextAlignY;
using engine::Vec2;

std::filesystem::path reference(const char* name) {
    return std::filesystem::path(__FILE__).parent_path() / "reference" / name;
}

Label& put_label(engine::Object& canvas, const std::string& text, Vec2 at, Vec2 size,
                 float font_size) {
    auto& object = canvas.create_child("label");
    auto& rt = object.add_component<engine::RectTransform>();
    rt.set_anchored_position(at);
    rt.set_size_delta(size);
    auto& label = object.add_component<Label>();
    label.set_text(text);
    label.set_font_size(font_size);
    return label;
}

class TextFixture : public ::testing::Test {
protected:
    void TearDown() override {
        engine::reset_fonts();
        engine::reset_text_atlas();
        engine::reset_screen();
    }
    engine::Scene scene_;
};

// --- Drawn text

class TextPicture : public TextFixture {
protected:
    static constexpr int kWidth = 200;
    // Two lines of 22 px text with their stacked marks fit inside.
    static constexpr int kHeight = 80;
    void SetUp() override {
        offscreen_ = testing_support::Offscreen::get(kWidth, kHeight);
        if (!offscreen_)
            GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
    }
    engine::Bitmap draw() { return offscreen_->draw(scene_); }
    testing_support::Offscreen* offscreen_ = nullptr;
};

// Rows of the shot's columns [x0, x1) that hold bright ink: {first, last}, or {-1, -1}.
std::pair<int, int> ink_rows(const engine::Bitmap& shot, int x0, int x1) {
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            if (shot.at(x, y).r > 128) {
                if (rows.first < 0)
                    rows.first = y;
                rows.second = y;
                break;
            }
        }
    }
    return rows;
}

struct PictureCase {
    const char* name;
    const char* text;
    TextAlignX align;
};

class TextReference : public TextPicture, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(TextReference, MatchesPicture) {
    const PictureCase& c = GetParam();
    auto& canvas = drawing::put_canvas(scene_);
    canvas.add_component<engine::Image>().set_color(engine::Color{0.1f, 0.1f, 0.15f, 1});
    auto& label = put_label(canvas, c.text, {0, 0}, {190, 72}, 22);
    label.set_alignment(c.align, TextAlignY::Middle);
    label.set_wrap(true);
    const engine::Bitmap shot = draw();
    // The whole text is in the picture: no glyph reaches its top or bottom row.
    const auto rows = ink_rows(shot, 0, kWidth);
    EXPECT_GT(rows.first, 0);
    EXPECT_LT(rows.second, kHeight - 1);
    // Software rasterisers round edges differently; glyph edges are many.
    EXPECT_TRUE(testing_support::matches_reference(
        shot, reference((std::string("text_") + c.name + ".png").c_str()), 8, 30));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TextReference,
    ::testing::Values(PictureCase{"latin", "Sort the water, <color=#FFD040>level 12</color>!",
                                  TextAlignX::Left},
                      // "Level twelve" and "welcome": right to left, letters joined.
                      PictureCase{"arabic", "المستوى ١٢ مرحبا بكم", TextAlignX::Right},
                      // "Sort the colours": stacked vowels and tone marks.
                      PictureCase{"thai", "เรียงสีน้ำ ให้ครบทุกขวด", TextAlignX::Center}),
    [](const auto& info) { return std::string(info.param.name); });

// Marks stacked higher than the font's ascent make the run's picture taller at its top; the
// letter under them still sits on the line's baseline, and the marks are drawn whole.
TEST_F(TextPicture, MarksStackedAboveTheAscentKeepTheLetterOnItsBaseline) {
    auto& canvas = drawing::put_canvas(scene_);
    canvas.add_component<engine::Image>().set_color(engine::Color{0, 0, 0, 1});
    // One consonant alone, and the same consonant under four tone marks.
    put_label(canvas, "\u0e1b", {-50, 0}, {90, 60}, 22)
        .set_alignment(TextAlignX::Center, TextAlignY::Middle);
    put_label(canvas, "\u0e1b\u0e48\u0e48\u0e48\u0e48", {50, 0}, {90, 60}, 22)
        .set_alignment(TextAlignX::Center, TextAlignY::Middle);
    const engine::Bitmap shot = draw();
    const auto plain = ink_rows(shot, 0, kWidth / 2);
    const auto stacked = ink_rows(shot, kWidth / 2, kWidth);
    ASSERT_GE(plain.first, 0);
    ASSERT_GE(stacked.first, 0);
    EXPECT_EQ(stacked.second, plain.second) << "the stacked letter left the baseline";
    EXPECT_LT(stacked.first, plain.first - 8) << "the marks are not drawn above the letter";
    EXPECT_GT(stacked.first, 0) << "the marks reach the picture's edge";
}

// --- Colour tags

struct TagCase {
    const char* text;
    std::vector<engine::TextSpan> spans;
};

class RichTextParse : public ::testing::TestWithParam<TagCase> {};

TEST_P(RichTextParse, SplitsIntoColouredSpans) {
    EXPECT_EQ(engine::parse_rich_text(GetParam().text), GetParam().spans);
}

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextParse,
    ::testing::Values(TagCase{"a<color=#FF0000>b</color>c", {{U"a", {}}, {U"b", kRed}, {U"c", {}}}},
                      TagCase{"<color=#ff0000>a<color=#0000FF>b</color>c</color>d",
                              {{U"a", kRed}, {U"b", kBlue}, {U"c", kRed}, {U"d", {}}}},
                      TagCase{"<color=#00FF0080>x", {{U"x", Color32{0, 255, 0, 128}}}},
                      // Underlines close on their own, also across a colour's end.
                      TagCase{"a<u>b</u>c", {{U"a", {}}, {U"b", {}, true}, {U"c", {}}}},
                      TagCase{"<color=#FF0000><u>b</color></u>c", {{U"b", kRed, true}, {U"c", {}}}},
                      TagCase{"</u>x<u>", {{U"</u>x", {}}}},
                      // Not colour tags: shown as written.
                      TagCase{"<color=red>x</color>", {{U"<color=red>x</color>", {}}}},
                      TagCase{"<b>x</b> <color=#FF00>y", {{U"<b>x</b> <color=#FF00>y", {}}}},
                      TagCase{"1 < 2 <color=#FF0000", {{U"1 < 2 <color=#FF0000", {}}}},
                      // Bad bytes are replaced, not dropped.
                      TagCase{"a\xff"
                              "b",
                              {{U"a\uFFFDb", {}}}}));

class TextColour : public TextPicture {};

// Pixels of the shot in columns [x0, x1) that are mostly red / green / blue.
struct Tally {
    int red = 0, green = 0, blue = 0, white = 0;
    int brightest_green = 0;
};
Tally tally(const engine::Bitmap& shot, int x0, int x1) {
    Tally t;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            const Color32 c = shot.at(x, y);
            if (c.r > 120 && c.g < 40 && c.b < 40)
                ++t.red;
            if (c.g > 40 && c.r < 20 && c.b < 20)
                ++t.green;
            if (c.b > 120 && c.r < 40 && c.g < 40)
                ++t.blue;
            if (c.r > 200 && c.g > 200 && c.b > 200)
                ++t.white;
            if (c.r < 20 && c.b < 20)
                t.brightest_green = std::max<int>(t.brightest_green, c.g);
        }
    }
    return t;
}

TEST_F(TextColour, TagsColourTheirOwnLetters) {
    auto& canvas = drawing::put_canvas(scene_);
    auto& label = put_label(canvas, "<color=#FF0000>HHH</color>HH<color=#0000FF>HHH</color>",
                            {0, 0}, {200, 64}, 40);
    label.set_alignment(TextAlignX::Center, TextAlignY::Middle);
    const engine::Bitmap shot = draw();
    const float width = label.text_size().x;
    ASSERT_GT(width, 100);
    // Three eighths of the text red on the left, a quarter white, three eighths blue.
    const int left = static_cast<int>(kWidth / 2 - width / 2);
    const int eighth = static_cast<int>(width / 8);
    const Tally reds = tally(shot, left, left + 3 * eighth - 2);
    const Tally whites = tally(shot, left + 3 * eighth + 2, left + 5 * eighth - 2);
    const Tally blues = tally(shot, left + 5 * eighth + 2, kWidth);
    EXPECT_GT(reds.red, 100);
    EXPECT_EQ(reds.blue + reds.white, 0);
    EXPECT_GT(whites.white, 50);
    EXPECT_EQ(whites.red + whites.blue, 0);
    EXPECT_GT(blues.blue, 100);
    EXPECT_EQ(blues.red + blues.white, 0);
}

TEST_F(TextColour, AMarkedRangeOfPlainTextHasItsOwnColour) {
    auto& canvas = drawing::put_canvas(scene_);
    // The middle two of six letters marked blue.
    auto& label = put_label(canvas, "HHHHHH", {0, 0}, {200, 64}, 40);
    label.set_rich_text(false);
    label.set_alignment(TextAlignX::Center, TextAlignY::Middle);
    label.set_marked_range(2, 4, {0, 0, 255, 255});
    const engine::Bitmap shot = draw();
    const float width = label.text_size().x;
    ASSERT_GT(width, 100);
    const int left = static_cast<int>(kWidth / 2 - width / 2);
    const int sixth = static_cast<int>(width / 6);
    const Tally before = tally(shot, 0, left + 2 * sixth - 2);
    const Tally marked = tally(shot, left + 2 * sixth + 2, left + 4 * sixth - 2);
    const Tally after = tally(shot, left + 4 * sixth + 2, kWidth);
    EXPECT_GT(before.white, 50);
    EXPECT_EQ(before.blue, 0);
    EXPECT_GT(marked.blue, 50);
    EXPECT_EQ(marked.white, 0);
    EXPECT_GT(after.white, 50);
    EXPECT_EQ(after.blue, 0);

    // An empty range marks nothing.
    label.set_marked_range(3, 3, {0, 0, 255, 255});
    EXPECT_EQ(tally(draw(), 0, kWidth).blue, 0);
}

TEST_F(TextColour, TagAlphaAndLabelAlphaMultiply) {
    auto& canvas = drawing::put_canvas(scene_);
    auto& half = put_label(canvas, "<color=#00FF0080>HH</color>", {-50, 0}, {90, 60}, 40);
    half.set_alignment(TextAlignX::Center, TextAlignY::Middle);
    auto& faded = put_label(canvas, "<color=#00FF00>HH</color>", {50, 0}, {90, 60}, 40);
    faded.set_alignment(TextAlignX::Center, TextAlignY::Middle);
    faded.set_color(engine::Color{1, 0, 1, 0.5f});
    const engine::Bitmap shot = draw();
    // Half-covered edge pixels are darker still, so only the brightest count.
    for (const Tally& t : {tally(shot, 0, kWidth / 2), tally(shot, kWidth / 2, kWidth)}) {
        EXPECT_GT(t.green, 100);
        EXPECT_NEAR(t.brightest_green, 128, 6);
    }
}

// --- Wrapping and best fit (laid out without drawing)

struct WrapCase {
    const char* name;
    const char* text;
    float width;
    bool wrap;
    int lines;
    // The widest line may be this much wider than the rectangle (overflow without wrap).
    bool overflows;
};

class LabelWrap : public TextFixture, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(LabelWrap, BreaksIntoLines) {
    const WrapCase& c = GetParam();
    auto& canvas = drawing::put_canvas(scene_);
    // One line of the text's first letter, for the height of a line in its font.
    std::string first(c.text, *c.text ? 1 : 0);
    for (const char* p = c.text + first.size(); (*p & 0xC0) == 0x80; ++p)
        first += *p;
    auto& one = put_label(canvas, first, {0, 0}, {400, 400}, 20);
    auto& label = put_label(canvas, c.text, {0, 0}, {c.width, 400}, 20);
    label.set_wrap(c.wrap);
    EXPECT_EQ(label.line_count(), c.lines);
    EXPECT_FLOAT_EQ(label.text_size().y, one.text_size().y * static_cast<float>(c.lines));
    if (c.overflows) {
        EXPECT_GT(label.text_size().x, c.width);
    } else {
        EXPECT_LE(label.text_size().x, c.width);
    }
}

const char* const kForty =
    "water water water water water water water water water water water water water water "
    "water water water water water water water water water water water water water water "
    "water water water water water water water water water water water water";

// At 20 pixels: "Pour" is 44 wide, "Pour the" 80, "the water" 88, "Pour the water" 139,
// "Unbreakableword" 167, each CJK sign 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelWrap,
    ::testing::Values(WrapCase{"off_overflows", "Pour the water", 50, false, 1, true},
                      WrapCase{"fits_one_line", "Pour the water", 200, true, 1, false},
                      WrapCase{"two_words_then_one", "Pour the water", 100, true, 2, false},
                      WrapCase{"word_per_line", "Pour the water", 60, true, 3, false},
                      WrapCase{"long_word_split", "Unbreakableword", 60, true, 3, false},
                      WrapCase{"newlines_without_wrap", "Pour\nthe water", 400, false, 2, false},
                      WrapCase{"empty_line_kept", "Pour\n\nwater", 400, false, 3, false},
                      WrapCase{"cjk_between_signs", "你好世界你好世界", 90, true, 2, false},
                      WrapCase{"cyrillic", "Привет мир", 100, true, 2, false},
                      WrapCase{"spaces_do_not_wrap_alone", "Pour      the", 50, true, 2, false},
                      WrapCase{"empty", "", 100, true, 0, false},
                      // Forty words, three to a line.
                      WrapCase{"paragraph", kForty, 200, true, 14, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct FitCase {
    const char* name;
    const char* text;
    Vec2 size;
    bool wrap;
    float min, max;
    float expected;
};

class LabelBestFit : public TextFixture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(LabelBestFit, PicksTheLargestSizeThatFits) {
    const FitCase& c = GetParam();
    auto& canvas = drawing::put_canvas(scene_);
    auto& label = put_label(canvas, c.text, {0, 0}, c.size, 99);
    label.set_wrap(c.wrap);
    label.set_best_fit(true, c.min, c.max);
    EXPECT_FLOAT_EQ(label.used_font_size(), c.expected);
    if (c.expected > c.min) {
        EXPECT_LE(label.text_size().x, c.size.x + 0.5f);
        EXPECT_LE(label.text_size().y, c.size.y + 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelBestFit,
    ::testing::Values(
        // Width limits: 6.95 pixels of width per unit of size.
        FitCase{"width_bound", "Pour the water", {200, 40}, false, 10, 40, 28},
        FitCase{"narrower", "Pour the water", {100, 40}, false, 10, 40, 14},
        // Wrapped: "Pour the" stays on one line up to 24; above, three lines are too tall.
        FitCase{"wrapped_two_lines", "Pour the water", {100, 80}, true, 10, 40, 24},
        FitCase{"capped_at_max", "A", {200, 200}, false, 10, 40, 40},
        FitCase{"nothing_fits_takes_min", "Unbreakableword", {20, 10}, true, 12, 30, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFixture, BestFitFollowsTheRectangle) {
    auto& canvas = drawing::put_canvas(scene_);
    auto& label = put_label(canvas, "Pour the water", {0, 0}, {200, 40}, 20);
    label.set_best_fit(true, 10, 40);
    EXPECT_FLOAT_EQ(label.used_font_size(), 28);
    label.rect_transform()->set_size_delta({100, 40});
    EXPECT_FLOAT_EQ(label.used_font_size(), 14);
}

TEST_F(TextFixture, CanvasScaleKeepsSizesInCanvasUnits) {
    auto& canvas = drawing::put_canvas(scene_);
    auto& label = put_label(canvas, "Pour the water", {0, 0}, {100, 80}, 20);
    label.set_wrap(true);
    const Vec2 at_one = label.text_size();
    canvas.get_component<engine::Canvas>()->set_scale_factor(2);
    // Rasterised at 40 pixels now; the same layout in canvas units, give or take rounding.
    EXPECT_EQ(label.line_count(), 2);
    EXPECT_NEAR(label.text_size().x, at_one.x, 2);
    EXPECT_NEAR(label.text_size().y, at_one.y, 1);
}

// --- Right to left

TEST(TextLayout, RightToLeftLinesRunFromTheRight) {
    engine::LayoutOptions options;
    options.pixels = 20;
    // "Level" in Arabic, a Latin name, a number: the Arabic word is rightmost, the number
    // and the name keep their own order.
    const auto layout =
        engine::lay_out(engine::parse_rich_text("المستوى Pour 12"), options, engine::fonts());
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& runs = layout.lines[0].runs;
    ASSERT_GE(runs.size(), 2u);
    EXPECT_FALSE(runs.front().right_to_left);
    EXPECT_EQ(runs.front().utf8.substr(0, 4), "Pour");
    EXPECT_TRUE(runs.back().right_to_left);
    EXPECT_EQ(runs.back().script, engine::Script::Arabic);
    EXPECT_EQ(runs.back().x + runs.back().width, layout.width);
}

TEST(TextLayout, ArabicLettersJoin) {
    engine::LayoutOptions options;
    options.pixels = 30;
    auto width = [&](const char* text) {
        return engine::lay_out(engine::parse_rich_text(text), options, engine::fonts()).width;
    };
    // Joined medial forms are narrower than the letters standing apart.
    const int joined = width("ببببب");
    const int apart = width("ب ب ب ب ب") - 4 * width(" ");
    EXPECT_LT(joined, apart * 3 / 4);
}

// --- Uploads and draw calls

class LabelUploads : public TextPicture {
protected:
    std::uint64_t uploads() { return offscreen_->graphics().device().counters().texture_uploads; }
};

TEST_F(LabelUploads, UnchangedLabelsUploadNothing) {
    auto& canvas = drawing::put_canvas(scene_);
    std::vector<Label*> labels;
    for (int i = 0; i < 50; ++i) {
        labels.push_back(&put_label(canvas, "Level " + std::to_string(i),
                                    {-80.0f + 40 * (i % 5), -25.0f + 5 * (i / 5)}, {40, 10}, 8));
    }
    draw();
    const engine::FrameStats first = offscreen_->graphics().stats();
    // All labels share one atlas texture, so they merge into one draw call.
    EXPECT_EQ(first.draw_calls, 1);
    std::uint64_t before = uploads();
    for (int frame = 0; frame < 3; ++frame)
        draw();
    EXPECT_EQ(uploads(), before);

    // Moving, recolouring and realigning redraw from the same runs.
    labels[3]->rect_transform()->set_anchored_position({5, 5});
    labels[4]->set_color(engine::Color{1, 0, 0, 1});
    labels[5]->set_alignment(TextAlignX::Right, TextAlignY::Bottom);
    labels[6]->set_text(labels[6]->text());
    draw();
    EXPECT_EQ(uploads(), before);

    labels[7]->set_text("Level 700");
    draw();
    EXPECT_EQ(uploads(), before + 1);
    before = uploads();
    draw();
    draw();
    EXPECT_EQ(uploads(), before);
}

TEST_F(LabelUploads, ChangingLabelReusesItsSpace) {
    auto& canvas = drawing::put_canvas(scene_);
    auto& label = put_label(canvas, "0", {0, 0}, {100, 40}, 20);
    // Far more runs than one page holds at once.
    for (int i = 0; i < 3000; ++i) {
        label.set_text(std::to_string(i * 7919));
        ASSERT_EQ(label.line_count(), 1);
    }
    draw();
    EXPECT_EQ(engine::text_atlas().page_count(), 1);
}

struct LargeRunCase {
    const char* name;
    const char* text;
    float size;
    int quads;
    int errors;
};

class LargeRun : public TextFixture, public ::testing::WithParamInterface<LargeRunCase> {};

TEST_P(LargeRun, GetsAPageOfItsOwnUpToTheLimit) {
    const LargeRunCase& c = GetParam();
    testing_support::CapturedLog log;
    engine::Graphics graphics(std::make_unique<engine::NullDevice>());
    auto& canvas = drawing::put_canvas(scene_);
    put_label(canvas, "small", {0, 0}, {100, 100}, 20);
    put_label(canvas, c.text, {0, 0}, {100, 100}, c.size);
    graphics.render(scene_);
    EXPECT_EQ(graphics.stats().vertices, 4 * (1 + c.quads));
    EXPECT_EQ(log.count(engine::LogKind::Error), c.errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeRun,
                         ::testing::Values(
                             // About 700 pixels wide: more than a page of 512.
                             LargeRunCase{"wider_than_a_page", "Pour the water", 100, 1, 0},
                             // About 5000 pixels wide: too large for any texture.
                             LargeRunCase{"too_large", "Pour the water, pour", 500, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Fonts

class MissingFont : public TextFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(MissingFont, LogsAndDrawsNothing) {
    testing_support::TempDir dir;
    if (GetParam()) {
        engine::fonts().set_font_file(engine::Script::Latin, dir.path() / "gone.ttf");
    } else {
        engine::fonts().set_font_bytes(engine::Script::Latin, {'n', 'o', 't', ' ', 'a', ' ', 'f'});
    }
    testing_support::CapturedLog log;
    engine::Graphics graphics(std::make_unique<engine::NullDevice>());
    auto& canvas = drawing::put_canvas(scene_);
    auto& label = put_label(canvas, "Pour the water", {0, 0}, {200, 40}, 20);
    label.set_best_fit(true, 10, 30);
    put_label(canvas, "Pour", {0, 50}, {200, 40}, 20);
    for (int frame = 0; frame < 3; ++frame)
        graphics.render(scene_);
    EXPECT_EQ(graphics.stats().vertices, 0);
    EXPECT_EQ(label.line_count(), 0);
    // Once, not every frame or every size tried.
    EXPECT_EQ(log.count(engine::LogKind::Error), 1);

    // Other scripts still draw.
    label.set_text("المستوى");
    graphics.render(scene_);
    EXPECT_GT(graphics.stats().vertices, 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, MissingFont, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "file" : "bytes"; });

TEST_F(TextFixture, FontFromBytesAndBackToTheSystemFile) {
    auto& canvas = drawing::put_canvas(scene_);
    auto& label = put_label(canvas, "Pour the water", {0, 0}, {400, 40}, 20);
    const float system_width = label.text_size().x;
    // Thai's font has Latin letters of its own width: the label follows a change of font.
    std::ifstream in(engine::FontRegistry::system_font(engine::Script::Thai), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    engine::fonts().set_font_bytes(engine::Script::Latin, std::move(bytes));
    EXPECT_EQ(label.line_count(), 1);
    EXPECT_NE(label.text_size().x, system_width);
    engine::fonts().clear_font(engine::Script::Latin);
    EXPECT_EQ(label.text_size().x, system_width);
}

}  // namespace

namespace {

TEST(Utf8, IllFormedInputBecomesOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string_view bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {"a\xC3\xA9", U"a\u00E9"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xE2\x82", U"\uFFFD"},                            // cut short
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::decode_utf8(c.bytes), c.expected);
    std::string out;
    engine::append_utf8(out, 0xD800);
    EXPECT_EQ(out, "\xEF\xBF\xBD");
}

}  // namespace
