/*
 * Checks the geometry that the sprite mesh functions produce for sliced, tiled, filled and simple
 * sprites, without drawing anything. A capturing sink hands its own vertex and index arrays to a
 * mesh builder, a mesh function writes through that builder, and the test then reads the arrays
 * back. Meshes made of quads are compared rectangle by rectangle, which depends on the order the
 * quads are written in. Radial fills have no such fixed layout, so they are judged by covered area
 * and centroid. Each mesh under test gets a new sink, because the arrays only grow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drawing_fixtures.h"
#include "engine/mesh_builder.h"
#include "engine/sprite_mesh.h"

namespace {

using engine::Fill;
using engine::FillMethod;
using engine::Rect;
using engine::Vec2;

// Collects what a mesh writes, in local space (identity matrix).
class Capture final : public engine::MeshBuilder::Sink {
public:
    // The builder writes into this object, so the capture has to outlive it. Results can be read
    // as soon as a mesh function returns; there is no step to finish the mesh.
    engine::MeshBuilder builder(Rect rect = {}) {
        return engine::MeshBuilder(*this, {}, rect, {255, 255, 255, 255});
    }
    void begin_piece(const engine::Texture* texture) override { textures.push_back(texture); }
    // Hands out the member arrays themselves, so whatever the builder appends is at once visible
    // to the checks.
    std::vector<engine::Vertex>& vertex_store() override { return vertices; }
    std::vector<std::uint32_t>& index_store() override { return indices; }

    std::size_t triangles() const { return indices.size() / 3; }
    // Area covered, and its centroid.
    double area(Vec2* centroid = nullptr) const {
        double sum = 0, cx = 0, cy = 0;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Vec2 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
                       c = vertices[indices[i + 2]].position;
            // Half the cross product of two edges, taken without its sign, so winding does not
            // matter. Overlapping triangles are counted twice, which makes an overlap show up as
            // too large an area.
            const double t = std::abs(engine::cross(b - a, c - a)) * 0.5;
            sum += t;
            // Each triangle's own centroid is weighted by its area; dividing by the total
            // afterwards gives the centroid of the whole shape.
            cx += t * (a.x + b.x + c.x) / 3;
            cy += t * (a.y + b.y + c.y) / 3;
        }
        // With nothing covered there is no centroid, and the caller's value is left as it was.
        if (centroid && sum > 0)
            *centroid = {static_cast<float>(cx / sum), static_cast<float>(cy / sum)};
        return sum;
    }
    // The rectangle spanned by triangle pair `quad` (quads write 4 vertices each).
    Rect quad_rect(std::size_t quad) const {
        // Vertices 0 and 2 of a quad are taken as its lowest and highest corners. This holds only
        // for meshes made purely of quads, so radial fills must not be read this way.
        const Vec2 a = vertices[quad * 4].position, c = vertices[quad * 4 + 2].position;
        return Rect::from_min_max(a, c);
    }

    std::vector<engine::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<const engine::Texture*> textures;
};

void expect_rect(const Rect& r, const Rect& expected) {
    EXPECT_NEAR(r.x, expected.x, 1e-4f);
    EXPECT_NEAR(r.y, expected.y, 1e-4f);
    EXPECT_NEAR(r.width, expected.width, 1e-4f);
    EXPECT_NEAR(r.height, expected.height, 1e-4f);
}

TEST(SpriteMesh, SlicedKeepsCornersAndStretchesTheRest) {
    Capture c;
    auto mesh = c.builder();
    engine::sprite_mesh::sliced(mesh, drawing::sprite("frame"), {0, 0, 40, 24}, {4, 4, 4, 4});
    // Three columns by three rows make nine quads of two triangles. They run row by row from the
    // bottom left, so 0 is the first corner, 4 the centre and 8 the opposite corner. The centre is
    // 40 - 4 - 4 = 32 by 24 - 4 - 4 = 16.
    ASSERT_EQ(c.triangles(), 18u);
    expect_rect(c.quad_rect(0), {0, 0, 4, 4});
    expect_rect(c.quad_rect(4), {4, 4, 32, 16});
    expect_rect(c.quad_rect(8), {36, 20, 4, 4});
    // The corner shows only the sprite's corner: a third of its width.
    const engine::Rect uv = drawing::sprite("frame").uv();
    EXPECT_NEAR(c.vertices[2].uv.x - c.vertices[0].uv.x, uv.width / 3, 1e-5f);
    // Local coordinates run across the whole area.
    EXPECT_NEAR(c.vertices[4 * 4 + 2].local_u / 65535.0, 36.0 / 40, 1e-4);

    // The last argument leaves out the centre quad: eight quads remain, covering 960 - 512 = 448.
    Capture hollow;
    auto hollow_mesh = hollow.builder();
    engine::sprite_mesh::sliced(hollow_mesh, drawing::sprite("frame"), {0, 0, 40, 24}, {4, 4, 4, 4},
                                false);
    EXPECT_EQ(hollow.triangles(), 16u);
    EXPECT_NEAR(hollow.area(), 40 * 24 - 32 * 16, 1e-3);
}

TEST(SpriteMesh, SlicedBordersShrinkToFitASmallArea) {
    Capture c;
    auto mesh = c.builder();
    // Borders of 4 + 4 do not fit into 6, so they shrink to 3 each. The middle column and row are
    // then empty and write no quads, which makes the top right corner quad 3 instead of 8.
    engine::sprite_mesh::sliced(mesh, drawing::sprite("frame"), {0, 0, 6, 6}, {4, 4, 4, 4});
    ASSERT_EQ(c.triangles(), 8u) << "no room for a centre";
    expect_rect(c.quad_rect(0), {0, 0, 3, 3});
    expect_rect(c.quad_rect(3), {3, 3, 3, 3});
}

TEST(SpriteMesh, TiledRepeatsAndCutsTheLastTile) {
    Capture c;
    auto mesh = c.builder();
    engine::sprite_mesh::tiled(mesh, drawing::sprite("quarters"), {0, 0, 25, 10}, {}, {8, 8});
    // Tiles of 8 over a width of 25 give columns of 8, 8, 8 and 1, and over a height of 10 rows of
    // 8 and 2: four by two quads. Quads 3 and 7 end the two rows.
    ASSERT_EQ(c.triangles(), 4u * 2 * 2);
    expect_rect(c.quad_rect(3), {24, 0, 1, 8});
    expect_rect(c.quad_rect(7), {24, 8, 1, 2});
    const engine::Rect uv = drawing::sprite("quarters").uv();
    const float last_u = c.vertices[3 * 4 + 2].uv.x - c.vertices[3 * 4].uv.x;
    // The cut tile is 1 unit wide out of 8, so it must show an eighth of the texture's width and
    // not the whole tile squeezed.
    EXPECT_NEAR(last_u, uv.width / 8, 1e-5f);
    EXPECT_NEAR(c.area(), 250, 1e-3);
}

TEST(SpriteMesh, LinearFillsClipFromTheirOrigin) {
    Capture left;
    auto a = left.builder();
    engine::sprite_mesh::filled(a, drawing::sprite("white"), {0, 0, 10, 20},
                                Fill{FillMethod::Horizontal, 0, 0.3f});
    expect_rect(left.quad_rect(0), {0, 0, 3, 20});

    Capture top;
    auto b = top.builder();
    // Origin 1 fills from the top: a quarter of 20 is 5, so the strip starts at y = 15.
    engine::sprite_mesh::filled(b, drawing::sprite("white"), {0, 0, 10, 20},
                                Fill{FillMethod::Vertical, 1, 0.25f});
    expect_rect(top.quad_rect(0), {0, 15, 10, 5});

    Capture none;
    auto n = none.builder();
    engine::sprite_mesh::filled(n, drawing::sprite("white"), {0, 0, 10, 20},
                                Fill{FillMethod::Vertical, 0, 0});
    // An amount of zero writes no geometry at all, not a quad without height.
    EXPECT_EQ(none.triangles(), 0u);
}

// One radial fill and where it should end up. Each part of the lean is a sign along its axis, and
// 0 leaves that axis unchecked.
struct RadialCase {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    // Which side of the unit square the filled part leans to.
    Vec2 lean;
};

class RadialFills : public ::testing::TestWithParam<RadialCase> {};

// On a square the filled share of the area is the fill amount only for Radial360 at
// quarter steps and for the half-turn and quarter-turn cases below.
TEST_P(RadialFills, CoverTheirShareOnTheExpectedSide) {
    const RadialCase& rc = GetParam();
    Capture c;
    auto mesh = c.builder();
    // The unit square has an area of 1, so the covered area can be compared with the fill amount
    // directly.
    engine::sprite_mesh::filled(mesh, drawing::sprite("white"), {0, 0, 1, 1},
                                Fill{rc.method, rc.origin, rc.amount, rc.clockwise});
    Vec2 centroid;
    EXPECT_NEAR(c.area(&centroid), rc.amount, 1e-4);
    if (rc.lean.x != 0) {
        // Multiplying by the sign makes one comparison serve both directions. A quarter filled at
        // the lower left has its centroid at 0.25, giving (0.25 - 0.5) * -1 = 0.25.
        EXPECT_GT((centroid.x - 0.5f) * rc.lean.x, 0.01f);
    }
    if (rc.lean.y != 0) {
        EXPECT_GT((centroid.y - 0.5f) * rc.lean.y, 0.01f);
    }
}

// The three-quarter case starts at the top and runs clockwise, leaving out the upper left quarter.
// Its centroid is at x = (0.75 + 0.75 + 0.25) / 3, about 0.583, so it leans right by only 0.083;
// the threshold has to stay below that.
INSTANTIATE_TEST_SUITE_P(
    Cases, RadialFills,
    ::testing::Values(
        // Radial360 from the bottom: clockwise fills the lower left first.
        RadialCase{FillMethod::Radial360, 0, true, 0.25f, {-1, -1}},
        RadialCase{FillMethod::Radial360, 0, false, 0.25f, {1, -1}},
        RadialCase{FillMethod::Radial360, 1, true, 0.5f, {0, -1}},
        RadialCase{FillMethod::Radial360, 2, true, 0.75f, {1, 0}},
        RadialCase{FillMethod::Radial360, 3, false, 0.5f, {0, -1}},
        // Radial180 from the bottom edge: clockwise starts at the left.
        RadialCase{FillMethod::Radial180, 0, true, 0.5f, {-1, 0}},
        RadialCase{FillMethod::Radial180, 2, false, 0.5f, {-1, 0}},
        // Radial90 from the bottom-left corner: clockwise starts along the left edge.
        RadialCase{FillMethod::Radial90, 0, true, 0.5f, {-1, 1}},
        RadialCase{FillMethod::Radial90, 2, false, 0.5f, {-1, 1}},
        RadialCase{FillMethod::Radial90, 3, true, 0.5f, {-1, -1}}));

// Covers the amounts between quarter steps, where area and amount differ, by asking only that each
// step covers more than the one before.
TEST(SpriteMesh, RadialFillGrowsMonotonically) {
    double last = 0;
    for (float amount = 0.05f; amount < 1.0f; amount += 0.05f) {
        Capture c;
        auto mesh = c.builder();
        engine::sprite_mesh::filled(mesh, drawing::sprite("white"), {0, 0, 1, 1},
                                    Fill{FillMethod::Radial360, 0, amount, true});
        const double area = c.area();
        EXPECT_GT(area, last) << amount;
        last = area;
    }
}

TEST(SpriteMesh, FitAspectKeepsThePivotsPlace) {
    using engine::sprite_mesh::fit_aspect;
    // The limiting side sets the scale: 50 / 10 = 5 gives 50 by 50, and the 50 units left over are
    // split by the pivot, 0.5 of them going to the left. In the last case the scale is 40 / 20 =
    // 2, and a pivot of 1 puts all 80 spare units below.
    expect_rect(fit_aspect({0, 0, 100, 50}, {10, 10}, {0.5f, 0.5f}), {25, 0, 50, 50});
    expect_rect(fit_aspect({0, 0, 100, 50}, {10, 10}, {0, 0}), {0, 0, 50, 50});
    expect_rect(fit_aspect({0, 0, 40, 100}, {20, 10}, {0.5f, 1}), {0, 80, 40, 20});
}

TEST(SpriteMesh, SimpleFlipsSwapTextureCoordinates) {
    Capture c;
    auto mesh = c.builder();
    engine::sprite_mesh::simple(mesh, drawing::sprite("quarters"), {0, 0, 8, 8}, true, false);
    const engine::Rect uv = drawing::sprite("quarters").uv();
    // The first vertex keeps its place but takes the right edge of the texture when flipped in x;
    // its y coordinate is untouched.
    EXPECT_FLOAT_EQ(c.vertices[0].uv.x, uv.x + uv.width);
    EXPECT_FLOAT_EQ(c.vertices[0].uv.y, uv.y);
    ASSERT_EQ(c.textures.size(), 1u);
    EXPECT_EQ(c.textures[0], drawing::sprite("quarters").texture.get());
}

}  // namespace
