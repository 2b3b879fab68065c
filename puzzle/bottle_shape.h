#pragma once
// The geometry of a bottle kind: its size record ("bottle.json", the drawing
// measures of the bottle image), its shape ("shape.txt", the inside as pixel
// rows, row 0 at the bottom) and the per-layer pour record the bottle view keeps.
//
// Measures of "bottle.json" are design units of the 1080 x 1920 reference screen
// at SizeScale 1, which are also the pixels of the kind's sprites:
// - pivot: the mouth's pouring corner (right end of the inside's top row, top of
//   the inside) as fractions of the bottle image, from its bottom-left corner;
// - capAnchorPos: centre of the cap from the centre of the bottle image, y up;
// - bottom_start: the lowest inside row above the image's bottom edge.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/math2d.h"

namespace game {

struct BottleSize {
    int bottleID = 0;
    engine::Vec2 pivot;
    engine::Vec2 borderSize;
    engine::Vec2 borderSize_back;
    engine::Vec2 circleSize;
    engine::Vec2 capSize;
    int completeEffectWidth = 0;
    bool cap_over_bottle = false;
    float bottom_start = 0;
    float waterRate = 0;
    engine::Vec2 capAnchorPos;
    engine::Vec2 bottomSize;
    float SizeScale = 1;  // set by the layout; not stored

    float ScaledWidth() const { return borderSize.x * SizeScale; }
    float ScaledHeight() const { return borderSize.y * SizeScale; }
    engine::Vec2 ScaledCapSize() const { return capSize * SizeScale; }
    engine::Vec2 ScaledCapAnchor() const { return capAnchorPos * SizeScale; }
    float LayerHeight(int n) const;
    bool HasBottom() const;
    float TiltBaseAngle(engine::Vec2 p) const;
};
// Vectors are {"x":..,"y":..}; SizeScale is neither written nor read.
void to_json(engine::Json& j, const BottleSize& r);
void from_json(const engine::Json& j, BottleSize& r);

struct RegionInfo {
    int start = 0;
    int width = 0;
    friend bool operator==(const RegionInfo&, const RegionInfo&) = default;
};

// One row of the inside: columns start .. start + width - 1.
struct ShapeRow {
    int start = 0;
    int width = 0;
    friend bool operator==(const ShapeRow&, const ShapeRow&) = default;
};

// The three lists of a surface query: centres and widths as fractions of the
// shape's width, and the widths again (the ellipse heights of the views).
struct WaterRegions {
    std::vector<float> centres;
    std::vector<float> widths;
    std::vector<float> heights;
};

// A tilted surface line: anchor x and length as fractions of the shape's width,
// and the width fraction of the row at its middle.
struct WaterSurface {
    float anchorX = 0;
    float length = 0;
    float widthFraction = 1;
};

class BottleShape {
public:
    BottleShape() = default;
    // Reads the shape text; numbers that do not parse read as 0, a text with no
    // width gives an empty shape (W 0, no rows).
    explicit BottleShape(std::string_view text);

    int Width() const { return W; }
    int Height() const { return static_cast<int>(rows.size()); }
    const std::vector<ShapeRow>& Rows() const { return rows; }
    const std::map<int, std::vector<RegionInfo>>& Regions() const { return regions; }

    // Tops of n equal-volume layers as fractions of the full water height
    // (the last is 1); empty for n <= 0 (logged).
    std::vector<float> GetHeightsForSize(int n, const BottleSize& size) const;
    WaterRegions GetWaterRegions(const BottleSize& size, engine::Vec2 pivot, float top,
                                 float level) const;
    // angle in degrees.
    WaterSurface CalcWaterSurface(const BottleSize& size, engine::Vec2 pivot, float angle,
                                  float top, float level, bool usePivotEnd) const;
    int GetTopMarginRow() const;

private:
    bool RowContains(int rowNumber, float x) const;

    int W = 0;
    std::vector<ShapeRow> rows;
    std::map<int, std::vector<RegionInfo>> regions;
};

struct WaterGeometryData {
    float layerHeight = 0;
    bool isUpper = false;
    float fullAngle = 0;
    float emptyAngle = 0;
    float startAngle = 3.14f;
    float lastHeight = 0;

    static WaterGeometryData CreateDefault() { return WaterGeometryData(); }
    void Set(float layerHeight, bool isUpper, float fullAngle, float emptyAngle, float startAngle);
    // angle in radians; stores and returns the surface height.
    float GetTiltedHeight(float angle, float width, float base);
};

}  // namespace game
