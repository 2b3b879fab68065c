/*
 * Renders small SVG texts and checks the bitmap's size and a few chosen pixels against values
 * worked out by hand. Most tests share kShape, whose three areas (opaque, half transparent, empty)
 * tell straight alpha from premultiplied and show whether the layout survives scaling. The last
 * test ties the ways in and out together: file and text must give equal bitmaps, and PNG bytes
 * must repeat and decode back to the same pixels.
 */
#include "tools/content/svg_render.h"

#include "support/captured_log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Left half opaque red; right half: top half-transparent blue, bottom empty.
constexpr std::string_view kShape =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">
  <rect x="0" y="0" width="10" height="10" fill="#ff0000"/>
  <rect x="10" y="0" width="10" height="5" fill="#0000ff" fill-opacity="0.5"/>
</svg>)";

struct Probe {
    int x, y;
    engine::Color32 expected;
};

// Compares channel by channel, so a failure names the pixel that is off. Callers check the
// bitmap's size first or probe within the size they expect.
void ExpectPixels(const engine::Bitmap& bitmap, const std::vector<Probe>& probes, int tolerance) {
    for (const Probe& p : probes) {
        const engine::Color32 got = bitmap.at(p.x, p.y);
        const int channels[4][2] = {{got.r, p.expected.r},
                                    {got.g, p.expected.g},
                                    {got.b, p.expected.b},
                                    {got.a, p.expected.a}};
        for (const auto& c : channels)
            EXPECT_NEAR(c[0], c[1], tolerance) << "at " << p.x << "," << p.y;
    }
}

TEST(SvgRender, AKnownShapeGivesItsColoursInStraightAlpha) {
    std::string error;
    const auto bitmap = content::RenderSvgText(kShape, 1, &error);
    ASSERT_TRUE(bitmap) << error;
    // The size is asserted before the probes, which use fixed coordinates. Their tolerance of 1
    // covers rounding: half of 255 is 127.5, which may land on 127 or 128.
    ASSERT_EQ(bitmap->width(), 20);
    ASSERT_EQ(bitmap->height(), 10);
    // Half-covered blue keeps its full colour at half alpha: premultiplied would read 128.
    ExpectPixels(*bitmap,
                 {{2, 2, {255, 0, 0, 255}},
                  {9, 9, {255, 0, 0, 255}},
                  {15, 2, {0, 0, 255, 128}},
                  {15, 7, {0, 0, 0, 0}}},
                 1);
}

TEST(SvgRender, ScaleMultipliesTheSizeAndKeepsTheLayout) {
    // The last case fixes the rounding: 20 * 0.33 = 6.6 gives 7 and 10 * 0.33 = 3.3 gives 4, so
    // partial pixels round up and the drawing's edge is not cut off.
    struct Case {
        float scale;
        int width, height;
    } cases[] = {{2, 40, 20}, {0.5f, 10, 5}, {1.5f, 30, 15}, {0.33f, 7, 4}};
    for (const Case& c : cases) {
        const auto bitmap = content::RenderSvgText(kShape, c.scale, nullptr);
        ASSERT_TRUE(bitmap) << c.scale;
        EXPECT_EQ(bitmap->width(), c.width) << c.scale;
        EXPECT_EQ(bitmap->height(), c.height) << c.scale;
    }
    const auto big = content::RenderSvgText(kShape, 2, nullptr);
    // At scale 2 the red half covers x 0 to 19 and the blue part x 20 to 39, y 0 to 9, so the
    // first two probes sit one pixel or less from an edge.
    ExpectPixels(
        *big, {{19, 19, {255, 0, 0, 255}}, {21, 1, {0, 0, 255, 128}}, {39, 19, {0, 0, 0, 0}}}, 1);
}

TEST(SvgRender, AViewBoxAloneGivesTheSize) {
    const auto bitmap = content::RenderSvgText(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 6"><circle cx="4" cy="3" r="2" fill="#00ff00"/></svg>)",
        1, nullptr);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 8);
    EXPECT_EQ(bitmap->height(), 6);
    // Pixel (4, 3) reaches at most 1.41 from the centre, inside the radius of 2, so it is fully
    // covered; the corner stays empty.
    ExpectPixels(*bitmap, {{4, 3, {0, 255, 0, 255}}, {0, 0, {0, 0, 0, 0}}}, 1);
}

TEST(SvgRender, BadSourcesAreRefusedWithAReason) {
    testing_support::CapturedLog log;
    struct Case {
        const char* what;
        std::string svg;
        float scale;
    } cases[] = {
        {"empty", "", 1},
        {"not XML", "this is not an svg", 1},
        {"unclosed", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">", 1},
        {"no size",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"3\" height=\"3\"/></svg>", 1},
        {"scale zero", std::string(kShape), 0},
        {"scale negative", std::string(kShape), -1},
        {"too large", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"4\"/>",
         1},
    };
    // One string is made per case, so a reason left by an earlier case cannot satisfy the check.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(content::RenderSvgText(c.svg, c.scale, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_FALSE(content::RenderSvg("/nonexistent/x.svg", 1, &error));
    // For a file that cannot be read, the reason has to name the file.
    EXPECT_NE(error.find("x.svg"), std::string::npos);
}

TEST(SvgRender, FilesRenderAsTheirTextAndPngBytesRepeatAndDecodeBack) {
    testing_support::TempDir dir;
    {
        // The inner block closes the stream, which flushes the text to disk before RenderSvg opens
        // the file.
        std::ofstream out(dir / "shape.svg");
        out << kShape;
    }
    const auto from_file = content::RenderSvg(dir / "shape.svg", 1, nullptr);
    const auto from_text = content::RenderSvgText(kShape, 1, nullptr);
    ASSERT_TRUE(from_file && from_text);
    EXPECT_EQ(*from_file, *from_text);

    const auto png = content::EncodePng(*from_file, nullptr);
    // Rendered afresh, so equal bytes show that both the renderer and the encoder repeat
    // themselves.
    const auto again = content::EncodePng(*content::RenderSvgText(kShape, 1, nullptr), nullptr);
    ASSERT_TRUE(png && again);
    EXPECT_EQ(*png, *again);
    const auto decoded = engine::Bitmap::decode(*png);
    ASSERT_TRUE(decoded);
    // Exact equality is fair because PNG is lossless and stores straight alpha, as the bitmap
    // does.
    EXPECT_EQ(*decoded, *from_file);

    std::string error;
    // An empty bitmap has no pixels to encode and must give an error instead of an empty file.
    EXPECT_FALSE(content::EncodePng(engine::Bitmap(), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
