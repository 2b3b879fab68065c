// The bottle kinds built from their outlines: the shape read back matches the
// rendered inside, the measures agree with the pixels, and every kind the
// shipped modes use has its sources and its configuration record.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/atlas_asset.h"
#include "engine/bundle_file.h"
#include "engine/json.h"
#include "framework/json_util.h"
#include "puzzle/bottle_shape.h"
#include "support/package_dir.h"
#include "support/temp_dir.h"
#include "tools/content/bottle_kinds.h"
#include "tools/levels/board_frame.h"
#include "tools/levels/mode_catalog.h"

namespace {

namespace fs = std::filesystem;

// Climbs from this source file through tools and tests to the project root, so the path recorded
// at compile time must still exist when the test runs.
fs::path ContentDir() {
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "content";
}

// A file that cannot be read gives an empty string, not an error; the caller notices when parsing
// or comparing fails.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the caller goes on to read it.
    std::ofstream(file, std::ios::binary) << text;
}

// The shipped puzzle ids are joined by three further kinds that the tests below need as well.
std::vector<int> KindsThatMustExist() {
    std::vector<int> kinds = levelgen::ShippedPuzzleIds();
    for (int kind : {101, 102, 104})
        kinds.push_back(kind);
    return kinds;
}

// Every inside pixel of the bottle's frame (its border with its cap) is covered
// by the shape's rows (or, for a row of several pieces, by its regions), and
// nothing else is.
void ExpectShapeMatchesMask(const fs::path& kindDir, const game::BottleShape& shape) {
    const std::string svg = ReadText(kindDir / "bottle.svg");
    std::string error;
    // The frame takes in the caps as well as the border, because a cap can reach above the border
    // and so make the frame taller. Its opaque box sets both the size of the shape and the origin
    // of its rows and columns.
    const auto border =
        content::RenderOutlineGroups(svg, {"border", "pinggai", "pinggai2"}, &error);
    const auto inside = content::RenderOutlineGroups(svg, {"inside"}, &error);
    ASSERT_TRUE(border && inside) << error;
    const content::PixelBox box = content::OpaqueBox(*border);
    ASSERT_EQ(shape.Width(), box.width);
    ASSERT_EQ(shape.Height(), box.height);
    int mismatches = 0;
    for (int r = 0; r < shape.Height(); ++r) {
        const game::ShapeRow& row = shape.Rows()[static_cast<size_t>(r)];
        // Regions exist only for rows of several pieces. There they replace the row's start and
        // width, which span the gap too. A row with start 5 and width 25 made of pieces 5 to 14
        // and 20 to 29 would otherwise count columns 15 to 19 as inside.
        auto regions = shape.Regions().find(r);
        for (int c = 0; c < shape.Width(); ++c) {
            bool covered = c >= row.start && c < row.start + row.width;
            if (regions != shape.Regions().end()) {
                covered = false;
                for (const game::RegionInfo& piece : regions->second)
                    covered = covered || (c >= piece.start && c < piece.start + piece.width);
            }
            // Shape rows count up from the foot while picture rows count down from the top, so row
            // 0 reads the box's last line. A pixel counts as inside from alpha 128, about half
            // covered.
            const bool in = inside->at(box.x + c, box.y + box.height - 1 - r).a >= 128;
            // Counted and reported once per kind, since one wrong row could otherwise print a
            // failure for each of its pixels.
            mismatches += covered != in ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatches, 0) << kindDir.filename();
}

// All kinds are built once for the whole suite, and the tests only read the result. They share the
// output folder, so a test that wrote to it would affect the others.
class BottleKindsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        built_ = std::make_unique<testing_support::TempDir>();
        std::string error;
        // The outcome is kept rather than asserted here; each test asserts it first and shows the
        // stored error.
        ok_ = content::BuildBottleKinds(ContentDir() / "bottles", built_->path(), &error);
        error_ = error;
    }
    static void TearDownTestSuite() { built_.reset(); }

    static fs::path Out(int kind) {
        return built_->path() / "remote/pathbottle" / ("pz" + std::to_string(kind));
    }
    // Needs a successful build: the parsed record is dereferenced at once, so the tests check the
    // build result before they call it.
    static game::BottleSize Size(int kind) {
        return *game::JsonUtil::FromJson<game::BottleSize>(ReadText(Out(kind) / "bottle.json"));
    }
    static game::BottleShape Shape(int kind) {
        return game::BottleShape(ReadText(Out(kind) / "shape.txt"));
    }

    // Inline, so these static members need no separate definition outside the class.
    static inline std::unique_ptr<testing_support::TempDir> built_;
    static inline bool ok_ = false;
    static inline std::string error_;
};

TEST_F(BottleKindsTest, EveryKindTheShippedModesUseHasSourcesAndABundle) {
    ASSERT_TRUE(ok_) << error_;
    for (int kind : KindsThatMustExist()) {
        SCOPED_TRACE(kind);
        const std::string folder = "pz" + std::to_string(kind);
        EXPECT_TRUE(fs::exists(ContentDir() / "bottles" / folder / "bottle.svg"));
        EXPECT_TRUE(fs::exists(built_->path() / "remote/pathbottlethumb" / folder / "bundle.json"));
        const auto bundle = engine::parse_json(ReadText(Out(kind) / "bundle.json"));
        ASSERT_TRUE(bundle);
        std::set<std::string> names;
        for (const auto& asset : (*bundle)["assets"])
            names.insert(asset["name"].get<std::string>());
        // Compared as a whole set, so an extra asset fails just like a missing one.
        EXPECT_EQ(names, (std::set<std::string>{"sprites", "shape.txt", "bottle.json"}));
        // The module loads these sprite names; each must come out of the atlas sources.
        for (const char* sprite :
             {"border", "pingkou_hou", "mask", "pinggai", "quanquan_hou", "quanquan_qian",
              "pinggai2", "pinggai_0", "shuimian", "shuimian1"}) {
            // At this stage the sprites are still separate SVG sources; the atlas is packed from
            // them later.
            EXPECT_TRUE(fs::exists(Out(kind) / "sprites" / (std::string(sprite) + ".svg")))
                << sprite;
        }
        EXPECT_EQ(Size(kind).bottleID, kind);
    }
    // These three kinds also have a separate bottom piece, which the common sprite list leaves
    // out.
    for (int kind : {101, 102, 104})
        EXPECT_TRUE(fs::exists(Out(kind) / "sprites/pingdi.svg")) << kind;
}

TEST_F(BottleKindsTest, TheShapeReadBackMatchesTheRenderedInside) {
    ASSERT_TRUE(ok_) << error_;
    int kindsWithRegions = 0;
    for (int kind : KindsThatMustExist()) {
        SCOPED_TRACE(kind);
        const game::BottleShape shape = Shape(kind);
        // Counts the kinds that have at least one split row, so the region branch of the
        // comparison is known to have run on real outlines.
        kindsWithRegions += shape.Regions().empty() ? 0 : 1;
        ExpectShapeMatchesMask(ContentDir() / "bottles" / ("pz" + std::to_string(kind)), shape);
    }
    // Several special kinds hold water in separate pieces (ears, legs, arms).
    EXPECT_GE(kindsWithRegions, 5);
}

TEST_F(BottleKindsTest, MeasuresAgreeWithTheShape) {
    ASSERT_TRUE(ok_) << error_;
    for (int kind : KindsThatMustExist()) {
        SCOPED_TRACE(kind);
        const game::BottleSize size = Size(kind);
        const game::BottleShape shape = Shape(kind);
        // Both numbers are whole pixel counts, so exact comparison of floats is fine here.
        EXPECT_EQ(size.borderSize.x, static_cast<float>(shape.Width()));
        EXPECT_EQ(size.borderSize.y, static_cast<float>(shape.Height()));
        // The mouth lies at the pivot: the row just below it is inside, the one above is not.
        const int mouthRow = static_cast<int>(size.pivot.y * size.borderSize.y + 0.5f) - 1;
        ASSERT_GE(mouthRow, 0);
        ASSERT_LT(mouthRow, shape.Height());
        EXPECT_GT(shape.Rows()[static_cast<size_t>(mouthRow)].width, 0);
        // An inside that reaches the top of the frame has no row above it to look at.
        if (mouthRow + 1 < shape.Height()) {
            EXPECT_EQ(shape.Rows()[static_cast<size_t>(mouthRow + 1)].width, 0);
        }
        EXPECT_GT(size.pivot.x, 0.5f);  // the pouring corner is on the right
        // The water's lowest row must itself be inside the bottle, or the first layer would start
        // in an empty row.
        EXPECT_GT(shape.Rows()[static_cast<size_t>(size.bottom_start)].width, 0);
        EXPECT_GT(size.capSize.x, 0);
        EXPECT_GT(size.capAnchorPos.y, 0);  // the cap sits above the mouth
        // The rate is the share of the height from the lowest water row to the mouth that a full
        // bottle reaches, so it must be above 0 and at most 1.
        EXPECT_GT(size.waterRate, 0);
        EXPECT_LE(size.waterRate, 1);
    }
    // One kind with a bottom piece and one without, so the flag is tested both ways.
    EXPECT_TRUE(Size(104).HasBottom());
    EXPECT_FALSE(Size(120).HasBottom());
}

// The layout keeps frames apart, so the cap must stay inside its frame; it closes
// the mouth and leaves the full water line in sight.
TEST_F(BottleKindsTest, EveryKindHoldsItsCapInItsFrameOverTheMouth) {
    ASSERT_TRUE(ok_) << error_;
    for (int kind : KindsThatMustExist()) {
        SCOPED_TRACE(kind);
        const game::BottleSize size = Size(kind);
        // The cap's anchor is its centre measured from the frame's centre with y upwards, so its
        // limits are half the frame's size.
        const engine::Vec2 half = size.borderSize * 0.5f;
        EXPECT_LE(std::abs(size.capAnchorPos.x) + size.capSize.x / 2, half.x);
        EXPECT_LE(size.capAnchorPos.y + size.capSize.y / 2, half.y);
        // Heights from the frame's foot.
        const float capFoot = half.y + size.capAnchorPos.y - size.capSize.y / 2;
        const float mouth = size.pivot.y * size.borderSize.y;
        // The rate applies to the span between the lowest water row and the mouth, not to the
        // whole frame: with the water starting at 5, the mouth at 15 and a rate of 0.5, the full
        // line lies at 10.
        const float fullLine = size.bottom_start + size.waterRate * (mouth - size.bottom_start);
        EXPECT_LE(capFoot, mouth);
        // Strictly above, so a cap that just touches the full line also fails.
        EXPECT_GT(capFoot, fullLine);
    }
}

TEST_F(BottleKindsTest, LayersOfEveryKindRiseToTheFullLine) {
    ASSERT_TRUE(ok_) << error_;
    // The standard bottle holds 4 units, the long ones more, the special ones 8 or 12.
    const std::vector<std::pair<int, int>> cases = {{104, 4},  {101, 6}, {102, 6}, {120, 8},
                                                    {121, 12}, {127, 8}, {125, 12}};
    for (const auto& [kind, units] : cases) {
        SCOPED_TRACE(kind);
        // Returns one height per unit as a share of the full line, so the last is 1 however many
        // units the bottle holds.
        const std::vector<float> heights = Shape(kind).GetHeightsForSize(units, Size(kind));
        ASSERT_EQ(heights.size(), static_cast<size_t>(units));
        // Each layer must be higher than the one before, or a unit of water would have no
        // thickness. The first has no predecessor and is compared with 0 below.
        for (size_t k = 1; k < heights.size(); ++k)
            EXPECT_GT(heights[k], heights[k - 1]);
        EXPECT_GT(heights.front(), 0);
        EXPECT_FLOAT_EQ(heights.back(), 1.0f);
    }
}

TEST_F(BottleKindsTest, TheConfigurationHasTheFallbackAndEveryKindWithAKnownCap) {
    const auto config = engine::parse_json(
        ReadText(ContentDir() / "bundles/local/config_bottleconfig_json/BottleConfig.json"));
    ASSERT_TRUE(config);
    std::set<int> ids;
    for (const auto& record : (*config)["list"]) {
        const int id = record["id"].get<int>();
        // The insertion reports whether the id was new, which catches a record given twice.
        EXPECT_TRUE(ids.insert(id).second) << "repeated " << id;
        const int cap = record["cap_id"].get<int>();
        EXPECT_TRUE(cap >= 1 && cap <= 4) << id;
    }
    // Id 1 is the fallback record and has to be there whether or not a bottle folder carries that
    // number.
    EXPECT_TRUE(ids.contains(1));
    // Each folder name is cut after its two-letter prefix, so pz104 becomes 104. An entry without
    // a number after the prefix would throw and end the test, so only kind folders belong here.
    for (const auto& entry : fs::directory_iterator(ContentDir() / "bottles"))
        EXPECT_TRUE(ids.contains(std::stoi(entry.path().filename().string().substr(2))))
            << entry.path().filename();
    for (int kind : KindsThatMustExist())
        EXPECT_TRUE(ids.contains(kind)) << kind;
}

// Reads from the built package, not from the sources. A failed load is recorded and a null pointer
// returned, so callers assert the bundle before using it.
std::unique_ptr<engine::Bundle> PackageBundle(const std::string& id) {
    std::string error;
    auto bundle =
        engine::Bundle::load_from_file(testing_support::PackageDir() / "bundles" / (id + ".u3d"),
                                       engine::kBundleFileHeaderSize, &error);
    EXPECT_TRUE(bundle) << id << ": " << error;
    return bundle;
}

// The packed kinds hold every sprite the bottle module asks for, at the measures
// their size record gives.
TEST(ShippedBottleKinds, BundlesHoldTheSpritesTheModuleLoadsAtTheirMeasures) {
    for (int kind : KindsThatMustExist()) {
        SCOPED_TRACE(kind);
        auto bundle = PackageBundle("remote/pathbottle/pz" + std::to_string(kind));
        ASSERT_TRUE(bundle);
        const auto sizeAsset = bundle->load_asset("bottle.json", engine::AssetType::Text);
        const auto shapeAsset = bundle->load_asset("shape.txt", engine::AssetType::Text);
        ASSERT_TRUE(sizeAsset && shapeAsset);
        const auto size = game::JsonUtil::FromJson<game::BottleSize>(sizeAsset.text());
        ASSERT_TRUE(size);
        // The outline and the size record are separate assets; differing heights would mean they
        // came from different builds of the kind.
        EXPECT_EQ(game::BottleShape(shapeAsset.text()).Height(),
                  static_cast<int>(size->borderSize.y));
        engine::BundleSprites sprites;
        // A missing sprite gives -1 by -1, which no real size equals, so the comparison fails too
        // and the remaining sprites are still checked.
        const auto measure = [&](const char* name) {
            const auto sprite = sprites.find(*bundle, name);
            EXPECT_TRUE(sprite) << name;
            return sprite ? engine::Vec2{sprite->rect.width, sprite->rect.height}
                          : engine::Vec2{-1, -1};
        };
        const auto expectSize = [&](const char* name, engine::Vec2 expected) {
            const engine::Vec2 got = measure(name);
            EXPECT_EQ(got.x, expected.x) << name;
            EXPECT_EQ(got.y, expected.y) << name;
        };
        expectSize("border.png", size->borderSize);
        // The mask must have the border's exact size, as both cover the same frame.
        expectSize("mask.png", size->borderSize);
        expectSize("pingkou_hou.png", size->borderSize_back);
        expectSize("pinggai.png", size->capSize);
        expectSize("pinggai2.png", size->capSize);
        expectSize("quanquan_hou.png", size->circleSize);
        expectSize("quanquan_qian.png", size->circleSize);
        // The size record has no measure for these three, so only their presence is checked.
        for (const char* name : {"pinggai_0.png", "shuimian.png", "shuimian1.png"})
            measure(name);
        // The bottom piece is optional, and the record itself says whether to look for it.
        if (size->HasBottom()) {
            expectSize("pingdi.png", size->bottomSize);
        }
        const auto border = sprites.find(*bundle, "border.png");
        if (border) {
            // One pixel per unit lets the sizes in the record serve both as pixels and as units.
            EXPECT_FLOAT_EQ(border->pixels_per_unit, 1);
        }
    }
}

// The layout check sizes boards by the standard bottle; it must be the shipped one.
TEST(ShippedBottleKinds, TheLayoutCheckUsesTheShippedStandardBottle) {
    auto bundle = PackageBundle("remote/pathbottle/pz104");
    ASSERT_TRUE(bundle);
    const auto size = game::JsonUtil::FromJson<game::BottleSize>(
        bundle->load_asset("bottle.json", engine::AssetType::Text).text());
    ASSERT_TRUE(size);
    // These measures are held in code instead of being read from the package, so a redrawn
    // standard bottle must be followed there; the comparisons below show which value has moved.
    const game::BottleSize checked = levelgen::StandardBottle();
    EXPECT_EQ(checked.borderSize.x, size->borderSize.x);
    EXPECT_EQ(checked.borderSize.y, size->borderSize.y);
    EXPECT_EQ(checked.capSize.x, size->capSize.x);
    EXPECT_EQ(checked.capSize.y, size->capSize.y);
    EXPECT_EQ(checked.capAnchorPos.x, size->capAnchorPos.x);
    EXPECT_EQ(checked.capAnchorPos.y, size->capAnchorPos.y);
}

TEST(ShippedBottleKinds, TheLocalSurfaceBundleHoldsTheSurfaceAndItsWobbleFrames) {
    auto bundle = PackageBundle("local/sprite_shuimian");
    ASSERT_TRUE(bundle);
    engine::BundleSprites sprites;
    const auto surface = sprites.find(*bundle, "shuimian.png");
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->rect.width, 136);  // the surface views scale by 136 / width
    // Two series of 45 frames, numbered with two digits from 00 to 44.
    for (int k = 0; k < 45; ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "shuimian_%02d.png", k);
        EXPECT_TRUE(sprites.find(*bundle, name)) << name;
        std::snprintf(name, sizeof(name), "shuimian1_%02d.png", k);
        EXPECT_TRUE(sprites.find(*bundle, name)) << name;
    }
}

// A tiny outline whose inside is known: a 10 x 10 square with a 10 x 5 piece
// beside its lower half.
std::string FixtureOutline() {
    // The border is nearly transparent and filled through a gradient, yet it must still count
    // towards the frame. The second inside piece sits in a nested group, so nested content has to
    // be rendered as well. Columns 5 to 14 and 20 to 29 are inside, with a gap between them.
    std::string s =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\" viewBox=\"0 0 40 "
        "30\">\n<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#fff\"/>"
        "</linearGradient></defs>\n"
        "<g id=\"border\"><rect x=\"0\" y=\"10\" width=\"40\" height=\"20\" fill=\"url(#g)\" "
        "fill-opacity=\"0.2\"/></g>\n"
        "<g id=\"inside\"><rect x=\"5\" y=\"15\" width=\"10\" height=\"10\" fill=\"#fff\"/>"
        "<g><rect x=\"20\" y=\"20\" width=\"10\" height=\"5\" fill=\"#fff\"/></g></g>\n"
        "<g id=\"pinggai\"><rect x=\"4\" y=\"2\" width=\"12\" height=\"6\" fill=\"#f00\"/></g>\n";
    // The remaining layers have to be present but share one small rectangle that lies within the
    // cap, so they do not enlarge the frame.
    for (const char* id : {"pingkou_hou", "quanquan_hou", "quanquan_qian", "pinggai2", "pinggai_0",
                           "shuimian", "shuimian1"})
        s += std::string("<g id=\"") + id +
             "\"><rect x=\"8\" y=\"4\" width=\"4\" height=\"2\" fill=\"#fff\"/></g>\n";
    return s + "</svg>\n";
}

// The fixture with a bottom piece (y 24..27).
std::string FixtureOutlineWithBottom() {
    std::string svg = FixtureOutline();
    // Inserted just before the closing tag, so the new group is one more top-level layer.
    svg.insert(svg.rfind("</svg>"),
               "<g id=\"pingdi\"><rect x=\"10\" y=\"24\" width=\"10\" height=\"3\" "
               "fill=\"#fff\"/></g>\n");
    return svg;
}

TEST(BottleKindsFixture, AKnownOutlineGivesItsShapeAndMeasures) {
    testing_support::TempDir dir;
    WriteText(dir.path() / "src/pz7/bottle.svg", FixtureOutlineWithBottom());
    WriteText(dir.path() / "src/pz7/kind.json", R"({"id": 7, "waterRate": 0.5})");
    std::string error;
    ASSERT_TRUE(content::BuildBottleKinds(dir.path() / "src", dir.path() / "out", &error)) << error;
    const fs::path out = dir.path() / "out/remote/pathbottle/pz7";

    // Frame y 2..29 (the cap from 2, the border to 29): rows 0..4 empty, 5..9 two
    // pieces, 10..14 one, 15..27 empty.
    std::string expected = "40";
    for (int r = 0; r < 28; ++r)
        expected += r < 5 || r >= 15 ? ",0,0" : r < 10 ? ",5,25" : ",5,10";
    // Each split row adds its number and then a start and width per piece, so row 5 becomes
    // 5_5_10_20_10.
    for (int r = 5; r < 10; ++r)
        expected += "|" + std::to_string(r) + "_5_10_20_10";
    EXPECT_EQ(ReadText(out / "shape.txt"), expected);

    const auto size = game::JsonUtil::FromJson<game::BottleSize>(ReadText(out / "bottle.json"));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->bottleID, 7);
    EXPECT_FLOAT_EQ(size->borderSize.x, 40);
    EXPECT_FLOAT_EQ(size->borderSize.y, 28);
    EXPECT_FLOAT_EQ(size->bottom_start, 5);
    EXPECT_FLOAT_EQ(size->pivot.x, 15.0f / 40);  // right end of the top row
    EXPECT_FLOAT_EQ(size->pivot.y, 15.0f / 28);  // top of the inside
    EXPECT_FLOAT_EQ(size->capSize.x, 12);
    EXPECT_FLOAT_EQ(size->capSize.y, 6);
    // Cap centre (10, 5), frame centre (20, 16); y up.
    EXPECT_FLOAT_EQ(size->capAnchorPos.x, -10);
    EXPECT_FLOAT_EQ(size->capAnchorPos.y, 11);
    // The back (y 4..6) runs from the frame's top over the frame's columns, the
    // bottom piece (y 24..27) down to the frame's foot.
    EXPECT_FLOAT_EQ(size->borderSize_back.x, 40);
    // From the frame's top at 2 to the back's lower edge at 6 is 4; below, from the bottom piece's
    // upper edge at 24 to the frame's foot at 30 is 6.
    EXPECT_FLOAT_EQ(size->borderSize_back.y, 4);
    EXPECT_FLOAT_EQ(size->bottomSize.x, 40);
    EXPECT_FLOAT_EQ(size->bottomSize.y, 6);
    EXPECT_FLOAT_EQ(size->waterRate, 0.5f);
    // Covers both pieces, columns 5 to 29, with the gap between them.
    EXPECT_EQ(size->completeEffectWidth, 25);
    EXPECT_TRUE(fs::exists(out / "sprites/pingdi.svg"));

    // A second run with the same sources leaves the outputs alone; a changed source rebuilds.
    const auto before = fs::last_write_time(out / "bottle.json");
    ASSERT_TRUE(content::BuildBottleKinds(dir.path() / "src", dir.path() / "out", &error));
    // An unchanged write time shows that the second run did not write the file again.
    EXPECT_EQ(fs::last_write_time(out / "bottle.json"), before);
    WriteText(dir.path() / "src/pz7/kind.json", R"({"id": 7, "waterRate": 0.75})");
    ASSERT_TRUE(content::BuildBottleKinds(dir.path() / "src", dir.path() / "out", &error));
    EXPECT_FLOAT_EQ(
        game::JsonUtil::FromJson<game::BottleSize>(ReadText(out / "bottle.json"))->waterRate,
        0.75f);
}

// Generated folders are packed as they stand, so what a source no longer gives must go.
TEST(BottleKindsFixture, WhatASourceNoLongerGivesLeavesTheOutput) {
    // The first build gives one kind with a bottom piece and a second kind beside it. Then the
    // piece is taken from the first and the second is deleted, which covers both a lost sprite and
    // a lost kind.
    testing_support::TempDir dir;
    WriteText(dir.path() / "src/pz7/bottle.svg", FixtureOutlineWithBottom());
    WriteText(dir.path() / "src/pz7/kind.json", R"({"id": 7, "waterRate": 0.5})");
    WriteText(dir.path() / "src/pz8/bottle.svg", FixtureOutline());
    WriteText(dir.path() / "src/pz8/kind.json", R"({"id": 8, "waterRate": 0.5})");
    std::string error;
    ASSERT_TRUE(content::BuildBottleKinds(dir.path() / "src", dir.path() / "out", &error)) << error;
    const fs::path out = dir.path() / "out/remote";
    // Checked before the sources change, since the absence tested later means nothing unless the
    // files were there.
    ASSERT_TRUE(fs::exists(out / "pathbottle/pz7/sprites/pingdi.svg"));
    ASSERT_TRUE(fs::exists(out / "pathbottle/pz8/bundle.json"));

    WriteText(dir.path() / "src/pz7/bottle.svg", FixtureOutline());
    fs::remove_all(dir.path() / "src/pz8");
    ASSERT_TRUE(content::BuildBottleKinds(dir.path() / "src", dir.path() / "out", &error)) << error;
    EXPECT_FALSE(fs::exists(out / "pathbottle/pz7/sprites/pingdi.svg"));
    // The sprite's settings file must go along with its picture.
    EXPECT_FALSE(fs::exists(out / "pathbottle/pz7/sprites/pingdi.sprite.json"));
    EXPECT_TRUE(fs::exists(out / "pathbottle/pz7/sprites/border.svg"));
    EXPECT_FALSE(fs::exists(out / "pathbottle/pz8"));
    // A kind has output in two places, the bottle and its thumbnail, and both have to be cleared.
    EXPECT_FALSE(fs::exists(out / "pathbottlethumb/pz8"));
    EXPECT_TRUE(fs::exists(out / "pathbottlethumb/pz7/bundle.json"));
}

TEST(BottleKindsFixture, AKindWithoutABottomPieceHasNoBottom) {
    testing_support::TempDir dir;
    WriteText(dir.path() / "src/pz7/bottle.svg", FixtureOutline());
    WriteText(dir.path() / "src/pz7/kind.json", R"({"id": 7, "waterRate": 0.5})");
    std::string error;
    ASSERT_TRUE(content::BuildBottleKinds(dir.path() / "src", dir.path() / "out", &error)) << error;
    const fs::path out = dir.path() / "out/remote/pathbottle/pz7";
    const auto size = game::JsonUtil::FromJson<game::BottleSize>(ReadText(out / "bottle.json"));
    ASSERT_TRUE(size);
    // The flag in the record and the sprite on disk must agree, because the package test looks for
    // the bottom sprite whenever the flag is set.
    EXPECT_FALSE(size->HasBottom());
    EXPECT_FALSE(fs::exists(out / "sprites/pingdi.svg"));
}

TEST(BottleKindsFixture, ABrokenKindIsNamedInTheError) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pz7", R"({"id": 8, "waterRate": 0.5})"},  // folder and id disagree
        {"pz7", R"({"id": 7, "waterRate": 0})"},    // no full line
        {"pz7", "not json"},
    };
    for (const auto& [folder, kindJson] : cases) {
        // A fresh folder for each case, so nothing built or broken earlier can affect the outcome.
        testing_support::TempDir dir;
        WriteText(dir.path() / "src" / folder / "bottle.svg", FixtureOutline());
        WriteText(dir.path() / "src" / folder / "kind.json", kindJson);
        std::string error;
        EXPECT_FALSE(content::BuildBottleKinds(dir.path() / "src", dir.path() / "out", &error))
            << kindJson;
        // The folder name must appear in the message, so that whoever builds many kinds can tell
        // which one is broken.
        EXPECT_NE(error.find(folder), std::string::npos) << error;
    }
    // An outline without its inside cannot give a shape.
    testing_support::TempDir dir;
    std::string svg = FixtureOutline();
    // Replaces the 11 characters of the id attribute and leaves the drawing as it was, so the
    // missing group name is the only defect.
    svg.replace(svg.find("id=\"inside\""), 11, "id=\"other\"");
    WriteText(dir.path() / "src/pz7/bottle.svg", svg);
    WriteText(dir.path() / "src/pz7/kind.json", R"({"id": 7, "waterRate": 0.5})");
    std::string error;
    EXPECT_FALSE(content::BuildBottleKinds(dir.path() / "src", dir.path() / "out", &error));
    EXPECT_NE(error.find("inside"), std::string::npos) << error;
}

}  // namespace
