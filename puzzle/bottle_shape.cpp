/*
 * Turns a bottle's size record and pixel-row shape into the numbers needed to draw its water,
 * upright or tilted. The shape constructor parses the text once, and the const queries then
 * combine those rows with a size record passed on each call. Rows are stored from index 0, but the
 * surface queries count them from 1, so a row number is reduced by one before it indexes the list.
 * Results are mostly fractions of the shape's width or water height, which keeps them independent
 * of the drawn scale. The tilted layer height at the end uses closed formulas instead of the rows.
 */
#include "puzzle/bottle_shape.h"

#include <algorithm>
#include <cmath>

#include "framework/debug_tool.h"
#include "framework/json_util.h"
#include "puzzle/json_fields.h"
#include "puzzle/level_text.h"

namespace game {
namespace {

constexpr float kPi = 3.1415927f;

engine::Json VecToJson(engine::Vec2 v) {
    engine::Json j = engine::Json::object();
    j["x"] = FloatToJson(v.x);
    j["y"] = FloatToJson(v.y);
    return j;
}

// A missing key or a value that is not an object gives a default vector, so one absent measure
// does not fail the whole record.
engine::Vec2 ReadVec(const engine::Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return {};
    return {engine::json_get(*it, "x", 0.0f), engine::json_get(*it, "y", 0.0f)};
}

int ReadInt(std::string_view text) {
    int value = 0;
    return ReadWholeNumber(text, value) ? value : 0;
}

// Turns counter-clockwise with y up: (1, 0) by 90 degrees becomes (0, 1).
engine::Vec2 Rotate(engine::Vec2 v, float degrees) {
    const float r = degrees * kPi / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Truncation toward zero that stays defined for values no int can hold.
int Trunc(double value) {
    // Clamping would let a NaN through, and converting that to int is undefined. Infinities also
    // become 0 here, not the limit.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1e9, 1e9));
}

}  // namespace

// Shares the water-filled part of the scaled height above bottom_start among n layers; n divides,
// so it must not be 0. With height 400, bottom_start 40, waterRate 0.75, SizeScale 0.5 and n 4
// this is 0.75 * (200 - 20) / 4 = 33.75.
float BottleSize::LayerHeight(int n) const {
    return waterRate * (borderSize.y * SizeScale - SizeScale * bottom_start) /
           static_cast<float>(n);
}

// Compares the squared length with a tiny threshold, so a bottomSize of zero, as read from a
// record without one, counts as no bottom.
bool BottleSize::HasBottom() const {
    return bottomSize.x * bottomSize.x + bottomSize.y * bottomSize.y >= 9.9999994e-11f;
}

// In radians: a quarter turn plus the angle whose tangent is the distance from p to the right edge
// over half of p's height. With p.x at 1 it is exactly the quarter turn; p.y must not be 0.
float BottleSize::TiltBaseAngle(engine::Vec2 p) const {
    return std::atan((1 - p.x) * borderSize.x / (p.y * borderSize.y * 0.5f)) + 1.5707964f;
}

void to_json(engine::Json& j, const BottleSize& r) {
    j = engine::Json::object();
    j["bottleID"] = r.bottleID;
    j["pivot"] = VecToJson(r.pivot);
    j["borderSize"] = VecToJson(r.borderSize);
    j["borderSize_back"] = VecToJson(r.borderSize_back);
    j["circleSize"] = VecToJson(r.circleSize);
    j["capSize"] = VecToJson(r.capSize);
    j["completeEffectWidth"] = r.completeEffectWidth;
    j["cap_over_bottle"] = r.cap_over_bottle;
    j["bottom_start"] = FloatToJson(r.bottom_start);
    j["waterRate"] = FloatToJson(r.waterRate);
    j["capAnchorPos"] = VecToJson(r.capAnchorPos);
    j["bottomSize"] = VecToJson(r.bottomSize);
}

void from_json(const engine::Json& j, BottleSize& r) {
    if (!j.is_object())
        throw JsonParseError("bottle size is not an object");
    // The reset comes after the type check, so a rejected value leaves r untouched. It also puts
    // SizeScale back to 1, so the scale has to be set again after reading.
    r = BottleSize();
    r.bottleID = engine::json_get(j, "bottleID", 0);
    r.pivot = ReadVec(j, "pivot");
    r.borderSize = ReadVec(j, "borderSize");
    r.borderSize_back = ReadVec(j, "borderSize_back");
    r.circleSize = ReadVec(j, "circleSize");
    r.capSize = ReadVec(j, "capSize");
    r.completeEffectWidth = engine::json_get(j, "completeEffectWidth", 0);
    r.cap_over_bottle = engine::json_get(j, "cap_over_bottle", false);
    r.bottom_start = engine::json_get(j, "bottom_start", 0.0f);
    r.waterRate = engine::json_get(j, "waterRate", 0.0f);
    r.capAnchorPos = ReadVec(j, "capAnchorPos");
    r.bottomSize = ReadVec(j, "bottomSize");
}

// The part before the first bar is the width, then a start and width per row; each later part is a
// zero-based row index with its pieces. "100,10,80,5,90|1_5_30_60_35" gives W 100, rows {10, 80}
// and {5, 90}, and for row 1 the pieces {5, 30} and {60, 35}. An unpaired last number is dropped.
BottleShape::BottleShape(std::string_view text) {
    const std::vector<std::string_view> parts = SplitText(text, '|');
    const std::vector<std::string_view> head = SplitText(parts.front(), ',');
    if (head.empty() || head.front().empty())
        return;
    W = ReadInt(head[0]);
    const size_t rowCount = (head.size() - 1) / 2;
    rows.reserve(rowCount);
    for (size_t r = 0; r < rowCount; ++r)
        rows.push_back({ReadInt(head[1 + 2 * r]), ReadInt(head[2 + 2 * r])});
    for (size_t p = 1; p < parts.size(); ++p) {
        const std::vector<std::string_view> numbers = SplitText(parts[p], '_');
        if (numbers.size() < 3)
            continue;
        std::vector<RegionInfo>& pieces = regions[ReadInt(numbers[0])];
        for (size_t k = 1; k + 1 < numbers.size(); k += 2)
            pieces.push_back({ReadInt(numbers[k]), ReadInt(numbers[k + 1])});
    }
}

std::vector<float> BottleShape::GetHeightsForSize(int n, const BottleSize& size) const {
    if (n <= 0) {
        DebugTool::LogError(DebugTag::GamePlay, "waterCount must be > 0");
        return {};
    }
    // Returned when the size has no height or no row lies below the water line; it still holds n
    // entries, so callers can index by layer.
    std::vector<float> zeros(static_cast<size_t>(n), 0.0f);
    const int H = Height();
    if (size.borderSize.y == 0)
        return zeros;
    // Rows from the image's bottom up to the full water line. With bottom_start 16, waterRate 0.5,
    // height 256, pivot.y 0.75 and H 256 it is 16 + 0.5 * (192 - 16) = 104.
    const int a = Trunc((size.bottom_start +
                         size.waterRate * (size.borderSize.y * size.pivot.y - size.bottom_start)) /
                        size.borderSize.y * static_cast<float>(H));
    const int L = std::min(H, a);
    if (a < 0 || L <= 0)
        return zeros;

    // Running area up to each row, in long long so that many wide rows cannot overflow it.
    std::vector<long long> prefix(static_cast<size_t>(L));
    long long total = 0;
    for (int r = 0; r < L; ++r) {
        total += std::max(0, rows[static_cast<size_t>(r)].width);
        prefix[static_cast<size_t>(r)] = total;
    }
    std::vector<int> layerRows(static_cast<size_t>(n), 0);
    if (total > 0) {
        int j = 0;
        int previousEnd = 0;
        // Each layer ends at the first row where the running area reaches its share. Widths 10,
        // 20, 30, 40 with n 2 give areas 10, 30, 60, 100; the target 50 is met at the third row
        // and 100 at the fourth, so the layers take 3 and 1 rows and the tops are 0.75 and 1.
        for (int k = 1; k <= n; ++k) {
            const double target = static_cast<double>(total) / n * k;
            while (target > static_cast<double>(prefix[static_cast<size_t>(j)]) && j < L - 1)
                ++j;
            layerRows[static_cast<size_t>(k - 1)] = std::max(0, j + 1 - previousEnd);
            previousEnd = j + 1;
        }
        int sum = 0;
        for (int rowsOfLayer : layerRows)
            sum += rowsOfLayer;
        // Rows without width above the last filled one add no area, so the loop stops before them;
        // the top layer takes them to make the counts add up to L.
        if (sum < L)
            layerRows.back() += L - sum;
        for (int k = n - 1; k >= 0 && sum > L; --k) {
            const int take = std::min(layerRows[static_cast<size_t>(k)], sum - L);
            layerRows[static_cast<size_t>(k)] -= take;
            sum -= take;
        }
    } else {
        // Without any area the rows are shared evenly, the lower layers taking the remainder: 5
        // rows for 3 layers give 2, 2, 1.
        for (int k = 0; k < n; ++k)
            layerRows[static_cast<size_t>(k)] = L / n + (k < L % n ? 1 : 0);
    }
    int all = 0;
    for (int rowsOfLayer : layerRows)
        all += rowsOfLayer;
    std::vector<float> heights;
    heights.reserve(static_cast<size_t>(n));
    int running = 0;
    for (int rowsOfLayer : layerRows) {
        running += rowsOfLayer;
        heights.push_back(static_cast<float>(running) / static_cast<float>(all));
    }
    return heights;
}

WaterRegions BottleShape::GetWaterRegions(const BottleSize& size, engine::Vec2 /*pivot*/, float top,
                                          float level) const {
    WaterRegions out;
    const int H = Height();
    const int b = std::min(H, Trunc(static_cast<float>(H) * top));
    if (b < 1 || W <= 0 || size.borderSize.y == 0) {
        DebugTool::LogError(DebugTag::GamePlay, "GetWaterRegions: no row below the top");
        return out;
    }
    int row = Trunc((size.bottom_start / size.borderSize.y + level) * static_cast<float>(H));
    // Keeps the one-based row within 1 and b; since b is at most H, the index below stays inside
    // rows.
    if (row > b || row <= 0)
        row = std::clamp(row, 1, b);
    const int index = row - 1;
    const float w = static_cast<float>(W);
    // Centres are measured from the middle of the shape: with W 200, a piece at 20 of width 60 has
    // centre (30 + 20 - 100) / 200 = -0.25 and width 0.3.
    const auto add = [&out, w](int start, int width) {
        const float fw = static_cast<float>(width);
        out.centres.push_back((fw * 0.5f + static_cast<float>(start) - w * 0.5f) / w);
        out.widths.push_back(fw / w);
        out.heights.push_back(fw / w);
    };
    auto it = regions.find(index);
    if (it != regions.end()) {
        // Pieces narrower than 40 pixels are left out, so the lists can come back empty; the whole
        // row is used only when it has no piece entry.
        for (const RegionInfo& region : it->second) {
            if (region.width >= 40)
                add(region.start, region.width);
        }
    } else {
        const ShapeRow& r = rows[static_cast<size_t>(index)];
        add(r.start, r.width);
    }
    return out;
}

// rowNumber is one-based and must lie within the rows; x counts from the middle column. The left
// edge is excluded and the right included: W 100 with a row at 10 of width 80 accepts -40 < x <=
// 40.
bool BottleShape::RowContains(int rowNumber, float x) const {
    const ShapeRow& r = rows[static_cast<size_t>(rowNumber - 1)];
    const float t = static_cast<float>(W / 2);
    return r.width > 0 && static_cast<float>(r.start) - t < x &&
           x <= static_cast<float>(r.start + r.width) - t;
}

WaterSurface BottleShape::CalcWaterSurface(const BottleSize& size, engine::Vec2 p, float angle,
                                           float top, float level, bool usePivotEnd) const {
    WaterSurface out;
    const int H = Height();
    if (W <= 0 || H <= 0 || size.borderSize.y == 0)
        return out;
    const float w = static_cast<float>(W);
    const float h = static_cast<float>(H);
    const float l = (p.x - 0.5f) * w;
    const int t = W / 2;
    const int rmax = std::min(H, Trunc(h * top));

    // The surface stays level on screen while the bottle turns about p. Turning the upright
    // centre-line point back by angle around p gives a point (u, v) of the surface in the bottle's
    // own pixels, and o is the line's slope there.
    const engine::Vec2 turned =
        Rotate({-l, (size.bottom_start / size.borderSize.y + level) * h - p.y * h}, -angle);
    const float u = l + turned.x;
    const float v = p.y * h + turned.y;
    const float o = std::tan(-angle * kPi / 180.0f);
    const auto inRange = [rmax](int B) { return B >= 1 && B <= rmax; };

    engine::Vec2 left{0, 1};
    engine::Vec2 right{0, 1};
    // Below 45 degrees the line crosses at most about one row per column, so columns are scanned
    // from both sides inward. Steeper lines are scanned by row instead, where o is at least 1 in
    // size and safe to divide by.
    if (rmax > 0 && o > -1 && o < 1) {
        for (int x = t; x >= -t; --x) {
            const float fx = static_cast<float>(x);
            const int B = Trunc(v + o * (fx - u));
            if (!inRange(B))
                continue;
            const ShapeRow& r = rows[static_cast<size_t>(B - 1)];
            if (r.width > 0 && x < r.start + r.width - t) {
                right = {fx, static_cast<float>(B)};
                break;
            }
        }
        for (int x = -t; x <= t; ++x) {
            const float fx = static_cast<float>(x);
            const int B = Trunc(v + o * (fx - u));
            if (inRange(B) && RowContains(B, fx)) {
                left = {fx, static_cast<float>(B)};
                break;
            }
        }
    } else if (rmax > 0) {
        // On a steep line the highest inside row is the end on the pivot's side and the lowest is
        // the opposite end.
        const bool pivotRight = p.x > 0.5f;
        for (int B = rmax; B >= 1; --B) {
            const float x = u + (static_cast<float>(B) - v) / o;
            if (RowContains(B, x)) {
                (pivotRight ? right : left) = {x, static_cast<float>(B)};
                break;
            }
        }
        for (int B = 1; B <= rmax; ++B) {
            const float x = u + (static_cast<float>(B) - v) / o;
            if (RowContains(B, x)) {
                (pivotRight ? left : right) = {x, static_cast<float>(B)};
                break;
            }
        }
    }
    // Ends that were found already lie below the top; this matters for the default row 1 when h *
    // top is less than 1.
    left.y = std::min(left.y, h * top);
    right.y = std::min(right.y, h * top);
    // Comes after the cap so that the end is exactly the pivot, even if that lies above top.
    if (usePivotEnd)
        (p.x > 0.5f ? right : left) = {l, p.y * h};

    const float ym = (left.y + right.y) / 2;
    const float xm = (left.x + right.x) / 2;
    const int middleRow = Trunc(ym);
    if (middleRow >= 1 && middleRow <= H) {
        const float rowWidth = static_cast<float>(rows[static_cast<size_t>(middleRow - 1)].width);
        // The row's width less twice the middle's offset from the centre: W 200, row width 160 and
        // xm 30.6 give (160 - 60) / 200 = 0.5. If the middle lies outside the rows, the default 1
        // stays.
        out.widthFraction =
            std::fabs(rowWidth - 2.0f * std::fabs(static_cast<float>(Trunc(xm)))) / w;
    }
    // Turns the line's middle forward around the pivot, back to screen directions, and measures it
    // from the bottle's centre.
    out.anchorX = (l + Rotate({xm - l, ym - p.y * h}, angle).x) / w;
    const float dx = right.x - left.x;
    const float dy = right.y - left.y;
    out.length = std::sqrt(dx * dx + dy * dy) / w;
    return out;
}

// Finds the highest row that reaches past column 0 and goes 8 rows down, so the result may be
// negative: index 99 gives 91, index 5 gives -3. Without such a row it returns the height, one
// past the last index.
int BottleShape::GetTopMarginRow() const {
    for (int r = Height() - 1; r >= 0; --r) {
        const ShapeRow& row = rows[static_cast<size_t>(r)];
        if (row.start + row.width > 0)
            return r - 8;
    }
    return Height();
}

// Leaves lastHeight alone, so the height of the previous calculation stays readable until the next
// one.
void WaterGeometryData::Set(float layerHeight_, bool isUpper_, float fullAngle_, float emptyAngle_,
                            float startAngle_) {
    layerHeight = layerHeight_;
    isUpper = isUpper_;
    fullAngle = fullAngle_;
    emptyAngle = emptyAngle_;
    startAngle = startAngle_;
}

float WaterGeometryData::GetTiltedHeight(float angle, float width, float base) {
    const float a = std::cos(angle);
    const float absAngle = std::fabs(angle);
    const float s = std::sin(absAngle);
    if (absAngle >= emptyAngle) {
        lastHeight = base;
        return lastHeight;
    }
    float c = 0;
    // Here the layer is a right triangle of area width * layerHeight, and c is the distance from
    // its corner to the surface. Otherwise c is the surface height at mid-width. Both agree where
    // the tangent is 2 * layerHeight / width: width 100, layerHeight 50 at 45 degrees gives about
    // 70.7 either way.
    if (fullAngle <= absAngle && !isUpper) {
        const float tn = std::tan(absAngle);
        c = std::sqrt(2 * width * layerHeight * tn / (tn * tn + 1));
    } else {
        c = s * width * 0.5f + a * layerHeight;
    }
    // base counts for nothing when upright, so the result is then layerHeight, and fully at a
    // quarter turn.
    lastHeight = (1 - a) * base + c;
    return lastHeight;
}

}  // namespace game
