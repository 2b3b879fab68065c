/*
 * Builds sprite atlases from small SVG files written to a temporary folder and checks the decoded
 * result: pixels, settings, spacing, scale and repeatable bytes. The fixture gives each test fresh
 * sources, and its build helper packs and decodes them in one go. Separate tests break one input
 * at a time and expect a reason, or expand frame descriptions without building an atlas.
 */
#include "tools/content/atlas_build.h"

#include "engine/atlas_asset.h"
#include "support/captured_log.h"
#include "support/temp_dir.h"
#include "tools/content/svg_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// The rectangle fills the whole canvas, so the sprite comes out at exactly the given width and
// height with no transparent rim.
std::string Box(int width, int height, const std::string& colour) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\"><rect width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" fill=\"" + colour + "\"/></svg>";
}

void Write(const fs::path& file, const std::string& text) {
    // Some cases write into a subfolder that does not exist yet.
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Sprites of mixed sizes, one with settings, one a frame sequence.
std::vector<fs::path> MakeSources(const fs::path& dir) {
    std::vector<fs::path> svgs;
    const char* colours[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff", "#ff00ff"};
    for (int i = 0; i < 12; ++i) {
        const fs::path svg = dir / ("s" + std::to_string(i) + ".svg");
        // The remainders spread the sizes without repeating a width: 5 to 26 wide, 3 to 19 high.
        // For i = 4 that is 5 + 28 % 23 = 10 by 3 + 20 % 17 = 6.
        Write(svg, Box(5 + (i * 7) % 23, 3 + (i * 5) % 17, colours[i % 6]));
        svgs.push_back(svg);
    }
    Write(dir / "border.svg", Box(30, 20, "#808080"));
    // The settings file shares the picture's stem and is not added to the list; the builder has to
    // find it by name.
    Write(dir / "border.sprite.json",
          R"({"pivot": [0.25, 0], "border": [4, 3, 2, 1], "pixels_per_unit": 50})");
    svgs.push_back(dir / "border.svg");
    // A template, not a drawable picture: the double braces are filled per frame. The width runs
    // over a range, while the opacity has one value for all frames.
    Write(
        dir / "spin.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="{{w}}" height="6"><rect width="{{w}}" height="6" fill="#ffffff" fill-opacity="{{a}}"/></svg>)");
    Write(dir / "spin.frames.json", R"({"frames": 3, "values": {"w": [4, 8], "a": 1}})");
    svgs.push_back(dir / "spin.svg");
    return svgs;
}

class AtlasBuild : public ::testing::Test {
protected:
    // Packs and decodes in one step. It returns a value, so it cannot use fatal assertions; a
    // failure is recorded and an empty atlas handed back.
    engine::Atlas Build(const content::AtlasOptions& options) {
        std::string error;
        const auto bytes = content::BuildSpriteAtlas(svgs, options, &error);
        EXPECT_TRUE(bytes) << error;
        auto atlas = bytes ? engine::decode_atlas_asset(*bytes, &error) : std::nullopt;
        EXPECT_TRUE(atlas) << error;
        return atlas ? std::move(*atlas) : engine::Atlas();
    }

    // Must stay above the list, whose initialiser writes into this folder; members are initialised
    // in declaration order.
    testing_support::TempDir dir;
    std::vector<fs::path> svgs = MakeSources(dir.path());
};

TEST_F(AtlasBuild, EverySpriteKeepsItsPixelsAndSettings) {
    const engine::Atlas atlas = Build({});
    // Twelve boxes, the bordered one and three frames. The frame template adds no sprite of its
    // own.
    ASSERT_EQ(atlas.sprites().size(), 12u + 1 + 3);
    for (const fs::path& svg : svgs) {
        if (svg.stem() == "spin")
            continue;
        // Rendering the source separately at scale 1 gives the reference. The sprite is then cut
        // out of the texture at its rectangle, so the check holds wherever the packer placed it.
        const auto rendered = content::RenderSvg(svg, 1, nullptr);
        const engine::Sprite* s = atlas.find(svg.stem().string() + ".png");
        ASSERT_TRUE(s && rendered) << svg;
        ASSERT_EQ(s->rect.width, rendered->width()) << svg;
        ASSERT_EQ(s->rect.height, rendered->height()) << svg;
        engine::Bitmap cut(rendered->width(), rendered->height());
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < cut.width(); ++x)
                cut.set(x, y, atlas.texture()->pixels().at(int(s->rect.x) + x, int(s->rect.y) + y));
        EXPECT_EQ(cut, *rendered) << svg;
    }
    const engine::Sprite* border = atlas.find("border.png");
    EXPECT_EQ(border->pivot, (engine::Vec2{0.25f, 0}));
    EXPECT_EQ(border->border, (engine::Vec4{4, 3, 2, 1}));
    EXPECT_EQ(border->pixels_per_unit, 50);
    // A sprite without a settings file gets the defaults: 100 pixels per unit and a centred pivot.
    EXPECT_EQ(atlas.find("s0.png")->pixels_per_unit, 100);
    EXPECT_EQ(atlas.find("s0.png")->pivot, (engine::Vec2{0.5f, 0.5f}));
    // Frames take their values in steps: widths 4, 6, 8.
    EXPECT_FALSE(atlas.find("spin.png"));
    for (int i = 0; i < 3; ++i) {
        const engine::Sprite* frame = atlas.find("spin_0" + std::to_string(i) + ".png");
        ASSERT_TRUE(frame) << i;
        EXPECT_EQ(frame->rect.width, 4 + 2 * i);
    }
}

TEST_F(AtlasBuild, SpritesNeverOverlapAndKeepThePaddingFromEachOtherAndTheEdges) {
    for (int padding : {0, 1, 2, 5}) {
        content::AtlasOptions options;
        options.padding = padding;
        const engine::Atlas atlas = Build(options);
        const auto& sprites = atlas.sprites();
        const float w = static_cast<float>(atlas.texture()->width());
        const float h = static_cast<float>(atlas.texture()->height());
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const engine::Rect a = sprites[i].rect;
            EXPECT_GE(a.x, padding);
            EXPECT_GE(a.y, padding);
            EXPECT_LE(a.x + a.width + padding, w);
            EXPECT_LE(a.y + a.height + padding, h);
            // Only one of the two rectangles is grown, so the gap demanded is one padding, not
            // two. With padding 2, a sprite at x 2 and 5 wide is grown to cover x 0 to 9. Starting
            // the inner loop at i + 1 tests each pair once.
            const engine::Rect grown{a.x - padding, a.y - padding, a.width + 2 * padding,
                                     a.height + 2 * padding};
            for (std::size_t j = i + 1; j < sprites.size(); ++j) {
                EXPECT_FALSE(grown.overlaps(sprites[j].rect))
                    << sprites[i].name << " and " << sprites[j].name << " padding " << padding;
            }
        }
    }
}

TEST_F(AtlasBuild, TheSameSourcesGiveTheSameBytesInAnyOrder) {
    const auto first = content::BuildSpriteAtlas(svgs, {}, nullptr);
    // Reversing the list changes nothing but the order, so any difference in the bytes would come
    // from order alone.
    std::vector<fs::path> reversed(svgs.rbegin(), svgs.rend());
    const auto second = content::BuildSpriteAtlas(reversed, {}, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
}

TEST_F(AtlasBuild, ScaleGrowsSpritesBordersAndPixelsPerUnit) {
    content::AtlasOptions options;
    options.scale = 2;
    const engine::Atlas atlas = Build(options);
    const engine::Sprite* border = atlas.find("border.png");
    ASSERT_TRUE(border);
    EXPECT_EQ(border->rect.width, 60);
    EXPECT_EQ(border->border, (engine::Vec4{8, 6, 4, 2}));
    EXPECT_EQ(border->pixels_per_unit, 100);
    // The size in units does not change with scale, as pixels and pixels per unit grow together:
    // 60 / 100 = 0.6, just as 30 / 50 = 0.6 unscaled.
    EXPECT_EQ(border->size(), (engine::Vec2{0.6f, 0.4f}));
}

TEST(AtlasBuildErrors, BadInputsFailWithAReason) {
    testing_support::CapturedLog log;
    using Setup =
        std::function<void(const fs::path&, std::vector<fs::path>&, content::AtlasOptions&)>;
    struct Case {
        // A case may change the files, the source list or the options; all three start out valid.
        const char* what;
        Setup setup;
    };
    // For the case that does not fit, the sprites cover 2845 pixels even without padding, while 40
    // by 40 holds only 1600.
    const Case cases[] = {
        {"missing svg", [](auto& dir, auto& list, auto&) { list.push_back(dir / "nope.svg"); }},
        {"same name twice",
         [](auto& dir, auto& list, auto&) {
             // Sprite names come from the file stem alone, so another folder does not keep the two
             // s1 pictures apart.
             Write(dir / "other" / "s1.svg", Box(3, 3, "#000000"));
             list.push_back(dir / "other" / "s1.svg");
         }},
        {"frame name taken",
         [](auto& dir, auto& list, auto&) {
             // The three frames of spin already claim spin_00 to spin_02.
             Write(dir / "spin_01.svg", Box(3, 3, "#000000"));
             list.push_back(dir / "spin_01.svg");
         }},
        {"does not fit", [](auto&, auto&, auto& options) { options.max_size = 40; }},
        {"unknown sprite key",
         [](auto& dir, auto&, auto&) { Write(dir / "s2.sprite.json", R"({"pivto": [0, 0]})"); }},
        {"negative border",
         [](auto& dir, auto&, auto&) {
             Write(dir / "s2.sprite.json", R"({"border": [1, -1, 0, 0]})");
         }},
        {"sprite json not json",
         [](auto& dir, auto&, auto&) { Write(dir / "s2.sprite.json", "{"); }},
        {"frame placeholder without value",
         [](auto& dir, auto&, auto&) {
             // The template also asks for an opacity, which has no value here.
             Write(dir / "spin.frames.json", R"({"frames": 2, "values": {"w": 4}})");
         }},
        {"bad frame svg",
         [](auto& dir, auto&, auto&) { Write(dir / "spin.svg", "<svg width=\"{{w}}\""); }},
        {"no sprites", [](auto&, auto& list, auto&) { list.clear(); }},
        {"scale zero", [](auto&, auto&, auto& options) { options.scale = 0; }},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        std::vector<fs::path> list = MakeSources(dir.path());
        content::AtlasOptions options;
        // Proves that the untouched sources build, so the later failure is due to the case's
        // change.
        ASSERT_TRUE(content::BuildSpriteAtlas(list, options, nullptr)) << c.what;
        c.setup(dir.path(), list, options);
        std::string error;
        EXPECT_FALSE(content::BuildSpriteAtlas(list, options, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Both ends are included, so five frames take four steps: the angle moves by 90 / 4 = 22.5 and the
// fade by -0.25. Text and single numbers repeat unchanged, whole results carry no decimal point,
// and the digits setting pads the index to three places.
TEST(AtlasFrames, ValuesStepLinearlyAndFormatShort) {
    const auto frames_json = engine::parse_json(
        R"({"frames": 5, "values": {"angle": [0, 90], "fade": [1, 0], "id": "x", "k": 3.5}, "digits": 3})");
    ASSERT_TRUE(frames_json);
    const auto frames =
        content::ExpandFrames("glow", "{{angle}}|{{fade}}|{{id}}|{{k}}", *frames_json, nullptr);
    ASSERT_TRUE(frames);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"glow_000.png", "0|1|x|3.5"},    {"glow_001.png", "22.5|0.75|x|3.5"},
        {"glow_002.png", "45|0.5|x|3.5"}, {"glow_003.png", "67.5|0.25|x|3.5"},
        {"glow_004.png", "90|0|x|3.5"},
    };
    ASSERT_EQ(frames->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*frames)[i].name, expected[i].first);
        EXPECT_EQ((*frames)[i].svg, expected[i].second);
    }
}

// Covers counts outside the allowed range, 120 frames whose last index, 119, needs more than two
// digits, a range with three ends, values that are not an object, an unknown key and a description
// that is a list.
TEST(AtlasFrames, BadDescriptionsAreRefused) {
    for (const char* bad :
         {R"({"frames": 0})", R"({"frames": 1001})", R"({"frames": 120, "digits": 2})",
          R"({"frames": 2, "values": {"a": [1, 2, 3]}})", R"({"frames": 2, "values": [1]})",
          R"({"frames": 2, "speed": 1})", "[]"}) {
        const auto json = engine::parse_json(bad);
        // All of them are valid JSON, so the refusal must come from the frame rules and not from
        // the parser.
        ASSERT_TRUE(json) << bad;
        std::string error;
        EXPECT_FALSE(content::ExpandFrames("x", "<svg/>", *json, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST_F(AtlasBuild, InputsAreTheSvgsAndTheirSidecars) {
    const auto inputs = content::AtlasInputs(svgs);
    // Fourteen pictures and two settings files; boxes without a settings file add nothing.
    EXPECT_EQ(inputs.size(), svgs.size() + 2);
    EXPECT_TRUE(std::is_sorted(inputs.begin(), inputs.end()));
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), dir / "border.sprite.json"), inputs.end());
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), dir / "spin.frames.json"), inputs.end());
}

}  // namespace
