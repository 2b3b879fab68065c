/*
 * Works out how far the bottles of a board must shrink to fit the screen and where each one
 * stands. A table keyed by play mode gives a column count, a row count and an anchor rule; deliver
 * modes bypass it and read the points of their own layout file. FitBottleScale turns the two
 * counts into SizeScale, and since the anchor rules measure with that scale, it has to be set
 * before positions are asked for. Both tables sit in one process-wide state that is filled on
 * first use, while screen sizes belong to the individual adapt object. A rule that is missing or
 * throws is logged and the normal grid takes its place.
 */
#include "puzzle/water_game_play_adapt.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

#include "bundles/address_local.h"
#include "bundles/res_manager.h"
#include "framework/debug_tool.h"
#include "framework/json_util.h"
#include "framework/ui_utils.h"
#include "puzzle/json_fields.h"
#include "puzzle/special_layout_config.h"
#include "puzzle/water_game.h"

namespace game {
namespace {

using engine::Vec2;

// An empty optional means not loaded yet. A failed deliver load is stored as a config without
// entries, which counts as loaded.
struct Statics {
    std::optional<std::map<int, ModeAdaptConfig>> modeConfigs;
    std::optional<DeliverConfigs> deliverConfigs;
};

Statics& St() {
    static Statics statics;
    return statics;
}

std::string ModeLabel(GamePlayMode mode) {
    return GamePlayModeName(mode);
}

int BottleCount(const WaterGame& game) {
    return static_cast<int>(game.Bottles.size());
}

// The width as shown, so it changes whenever SizeScale does.
float Width(const BottleSize& b) {
    return b.borderSize.x * b.SizeScale;
}

// A column slot and a vertical offset in slot heights.
struct Slot {
    // Column 0 is the leftmost slot.
    float column = 0;
    // Positive values raise the bottle above the mode's base line, negative ones lower it.
    float rows = 0;
};
using Arrangement = Slot (*)(int i);

// Rows of 3, 2 and 3, the middle pair standing in the gaps of the others. The last row is not
// filled left to right: 5 goes left, 6 right and 7 to the centre, where any higher index lands
// too.
Slot SpecialA(int i) {
    if (i <= 2)
        return {static_cast<float>(i * 2), 0.5f};
    if (i <= 4)
        return {static_cast<float>(i == 3 ? 1 : 3), 0};
    return {static_cast<float>(i == 5 ? 0 : i == 6 ? 4 : 2), -0.5f};
}

// Four staggered rows of 2, 3, 2 and 3. The last row starts in the centre with 7, then 8 goes
// left, and 9 and anything above go right.
Slot SpecialB(int i) {
    if (i <= 1)
        return {static_cast<float>(i == 0 ? 1 : 3), 0.78f};
    if (i <= 4)
        return {static_cast<float>((i - 2) * 2), 0.29f};
    if (i <= 6)
        return {static_cast<float>(i == 5 ? 1 : 3), -0.29f};
    return {static_cast<float>(i == 7 ? 2 : i == 8 ? 0 : 4), -0.78f};
}

// Two rows of six, each arched towards the middle: columns 0 to 5 are raised by 0, 0.19, 0.38,
// 0.38, 0.19 and 0. Bottle 8 gets column 2 and height -0.535 + 0.38 = -0.155. Index 12 wraps round
// onto the place of bottle 6.
Slot SpecialC(int i) {
    const int column = i <= 5 ? i : (i - 6) % 6;
    const float base = i <= 5 ? 0.535f : -0.535f;
    const float raise = 0.19f * static_cast<float>(column <= 2 ? column : 5 - column);
    return {static_cast<float>(column), base + raise};
}

// Three bottles in the centre and two stacked on either side; an index above 6 shares the place of
// bottle 6.
Slot SpecialE(int i) {
    if (i <= 2)
        return {static_cast<float>(i + 1), 0};
    if (i == 3)
        return {0, 0.49f};
    if (i == 4)
        return {4, 0.49f};
    if (i == 5)
        return {0, -0.49f};
    return {4, -0.49f};
}

// Column 3 is left out because bottle 0 has it to itself.
constexpr int kSlotsO[] = {0, 1, 2, 4, 5, 6};

// Bottle 0 stands alone in the centre column and the others fill three rows of six around it.
// Bottle 14 reads kSlotsO[1], so it is in column 1 of the bottom row. An index above 18 falls on
// the place of bottle 7.
Slot SpecialO(int i) {
    if (i == 0)
        return {3, 0};
    if (i <= 6)
        return {static_cast<float>(kSlotsO[(i - 1) % 6]), 1.003f};
    if (i <= 12)
        return {static_cast<float>(kSlotsO[(i - 1) % 6]), 0};
    if (i <= 18)
        return {static_cast<float>(kSlotsO[i - 13]), -1.003f};
    return {0, 0};
}

// Bottles 0 and 1 stand at middle height on the left; the rest fill three rows of six in columns 2
// to 7. Bottle 9 gets column 2 + 7 % 6 = 3 in the middle row.
Slot SpecialP(int i) {
    if (i <= 1)
        return {static_cast<float>(i), 0};
    const float column = static_cast<float>(2 + (i - 2) % 6);
    return {column, i <= 7 ? 1.003f : i <= 13 ? 0.0f : -1.003f};
}

// The same idea as SpecialP with three bottles on the left and rows of five in columns 3 to 7.
Slot SpecialQ(int i) {
    if (i <= 2)
        return {static_cast<float>(i), 0};
    const float column = static_cast<float>(3 + (i - 3) % 5);
    return {column, i <= 7 ? 1.003f : i <= 12 ? 0.0f : -1.003f};
}

// Special_C stands on a fixed base shift; the others on TopShift(factor).
AnchorDelegate FixedAnchor(Arrangement arrangement, int slots, float factor, bool fixedBase) {
    // The parameters are captured by value because the rule is kept in the mode table long after
    // this call. The adapt object comes in with each call instead, so one rule serves screens of
    // different sizes.
    return [=](WaterGamePlayAdapt& ctx, float totalWidth, const BottleSize& info, int index, int,
               Vec2& pos, float& maxExtraWidth) {
        const float w = Width(info);
        const float s = WaterGamePlayAdapt::GetSlotHeight(info);
        const float m = WaterGamePlayAdapt::GetSpacing(totalWidth, w, slots);
        // A negative index is treated as bottle 0; otherwise the remainder in SpecialO would turn
        // negative and index outside kSlotsO.
        const Slot slot = arrangement(std::max(index, 0));
        const float base = fixedBase ? -30.0f : ctx.TopShift(factor);
        // Each column has one gap on its left, the first one included: the centre of column 2 is
        // 2.5 widths and 3 gaps from the left edge.
        pos.x = -totalWidth / 2 + w * (slot.column + 0.5f) + m * (slot.column + 1);
        pos.y = base + slot.rows * s;
        maxExtraWidth = m;
    };
}

// Up to lo bottles stand in one row, up to hi in two, more in three. The rate is the distance of
// the two rows from the base line in slot heights.
AnchorDelegate Grid(float rate, int lo, int hi) {
    return [=](WaterGamePlayAdapt& ctx, float totalWidth, const BottleSize& info, int index,
               int totalCount, Vec2& pos, float& maxExtraWidth) {
        ctx.GridAnchor(rate, lo, hi, totalWidth, info, index, totalCount, pos, maxExtraWidth);
    };
}

// The counts here ignore the game and only drive the scale; the anchor rule has its own slot
// number. Mode 1 asks for room for 5.5 columns but spaces 5 slots, which leaves some air around
// the bottles.
ModeAdaptConfig Fixed(float cols, float rows, AnchorDelegate anchor) {
    ModeAdaptConfig c;
    c.colsCountFunc = [cols](const WaterGame&) { return cols; };
    c.rowsCountFunc = [rows](const WaterGame&) { return rows; };
    c.anchorFunc = std::move(anchor);
    return c;
}

// The keys are the numeric values of GamePlayMode. Entry 0 must stay, because GetModeConfig falls
// back on it for modes it knows nothing about.
std::map<int, ModeAdaptConfig> BuiltInModes() {
    std::map<int, ModeAdaptConfig> m;
    ModeAdaptConfig normal;
    normal.colsCountFunc = [](const WaterGame& g) {
        return WaterGamePlayAdapt::GetNormalColsCount(BottleCount(g), 5, 16);
    };
    normal.rowsCountFunc = [](const WaterGame& g) {
        return WaterGamePlayAdapt::GetNormalRowsCount(BottleCount(g), 5, 16);
    };
    normal.anchorFunc = Grid(WaterGamePlayAdapt::RowGapRate, 5, 16);
    m[0] = std::move(normal);
    m[1] = Fixed(5.5f, 2.2f, FixedAnchor(SpecialA, 5, 0.05f, false));
    m[2] = Fixed(6, 2.4f, FixedAnchor(SpecialB, 5, 0.06f, false));
    m[3] = Fixed(6.4f, 2.35f, FixedAnchor(SpecialC, 6, 0, true));
    m[4] = Fixed(7.3f, 2.48f, Grid(WaterGamePlayAdapt::RowGapRateWide, 7, 16));
    m[5] = Fixed(6, 2.3f, FixedAnchor(SpecialE, 5, 0.068f, false));
    m[6] = Fixed(5.4f, 2.2f, Grid(WaterGamePlayAdapt::RowGapRate, 7, 16));
    m[7] = Fixed(6.5f, 2.45f, Grid(WaterGamePlayAdapt::RowGapRate, 7, 16));
    m[15] = Fixed(8.25f, 3, FixedAnchor(SpecialO, 7, 0.068f, false));
    m[16] = Fixed(9.25f, 3.4f, FixedAnchor(SpecialP, 8, 0.068f, false));
    m[17] = Fixed(9.25f, 3.4f, FixedAnchor(SpecialQ, 8, 0.068f, false));
    return m;
}

// Callers hold references into this map. Adding a mode leaves them valid, as std::map does not
// move its elements; ResetStatics ends them.
std::map<int, ModeAdaptConfig>& ModeConfigs() {
    if (!St().modeConfigs)
        St().modeConfigs = BuiltInModes();
    return *St().modeConfigs;
}

// Positions of the layout file, in columns and slot heights.
AnchorDelegate LayoutFileAnchor(SpecialLayoutInfo layout, GamePlayMode mode) {
    // The rule owns a copy of the layout, so newly read layout data has no effect on it until
    // RefreshModeAdaptConfig builds another rule.
    return [layout = std::move(layout), mode](WaterGamePlayAdapt& ctx, float totalWidth,
                                              const BottleSize& info, int index, int, Vec2& pos,
                                              float& maxExtraWidth) {
        // The two lists may differ in length, so both are checked. GetTubeAnchorPos catches the
        // exception and places the bottle by the normal grid.
        if (index < 0 || index >= static_cast<int>(layout.xPoses.size()) ||
            index >= static_cast<int>(layout.yPoses.size()))
            throw std::out_of_range("no position for bottle " + std::to_string(index));
        const float w = Width(info);
        // The fraction is cut off here but still counts in FitBottleScale: 6.5 columns ask for the
        // width of 6.5 bottles and space 6 slots.
        const int slots = static_cast<int>(layout.colsCount);
        const float m = WaterGamePlayAdapt::GetSpacing(totalWidth, w, slots);
        const float column = layout.xPoses[index] + layout.xOffset;
        float s = WaterGamePlayAdapt::GetSlotHeight(info);
        // In three-row special layouts, bottles with their own puzzle shape spread vertically with
        // the canvas height: the factor is 1 at 1920 and 1.1 at 2340. It changes only this
        // bottle's y, not its size.
        if (WaterGamePlayAdapt::Approximately(layout.rowsCount, 3) &&
            GamePlayConst::IsSpecialLayoutMode(mode) &&
            GamePlayConst::GetPuzzleShapeId(mode, index) != GamePlayConst::DefaultPuzzleId)
            s *= (ctx.ReferenceCanvasHeight() - 1920) * 0.1f / 420 + 1;
        pos.x = -totalWidth / 2 + w * (column + 0.5f) + m * (column + 1);
        pos.y = ctx.TopShift(0.068f) + s * (layout.yPoses[index] + layout.yOffset);
        maxExtraWidth = m;
    };
}

ModeAdaptConfig FromLayout(const SpecialLayoutInfo& layout, GamePlayMode mode, bool withHighs) {
    ModeAdaptConfig c = Fixed(layout.colsCount, layout.rowsCount, LayoutFileAnchor(layout, mode));
    c.extraScale = layout.extraScale;
    if (withHighs)
        c.multiHighScale = layout.multiHighScale;
    return c;
}

// The result is stored even when loading fails, so a missing or unreadable file is logged once and
// not loaded again for every bottle.
const DeliverConfigs& Deliver() {
    if (!St().deliverConfigs) {
        const AssetAddress& address = AddressLocal::DeliverLayoutConfig;
        BundleAsset text = ResManager::LoadAsset(address, BundleAssetType::Text);
        std::optional<DeliverConfigs> configs;
        if (text)
            configs = WaterGamePlayAdapt::ReadDeliverConfigs(text.text());
        else
            DebugTool::LogError(DebugTag::GamePlay, "deliver layout missing: " + address.assetName);
        St().deliverConfigs = configs.value_or(DeliverConfigs());
    }
    return *St().deliverConfigs;
}

// Returns -1 for no points, because 0 is the real span of a single point: the counts below become
// 0 in the first case and 1 in the second.
float Span(const std::vector<LayoutPoint>& points, float LayoutPoint::*axis) {
    if (points.empty())
        return -1;
    float lo = points.front().*axis;
    float hi = lo;
    for (const LayoutPoint& p : points) {
        lo = std::min(lo, p.*axis);
        hi = std::max(hi, p.*axis);
    }
    return hi - lo;
}

}  // namespace

void to_json(engine::Json& j, const WaterAdaptInfo& r) {
    j = engine::Json::object();
    j["Main_bottle_count"] = r.Main_bottle_count;
    j["Real_Col"] = FloatToJson(r.Real_Col);
    j["Real_Row"] = FloatToJson(r.Real_Row);
}

void from_json(const engine::Json& j, WaterAdaptInfo& r) {
    r.Main_bottle_count = engine::json_get(j, "Main_bottle_count", 0);
    r.Real_Col = engine::json_get(j, "Real_Col", 0.0f);
    r.Real_Row = engine::json_get(j, "Real_Row", 0.0f);
}

// Layout points lie around the centre of seven columns, 145 apart: x of -435 is column 0, 0 is
// column 3 and 435 is column 6. The row stays relative to y = 0 and may be negative or fractional.
TubeLayout LayoutPoint::ToTubeLayout() const {
    return {(x + 435) / 145, y / (WaterGamePlayAdapt::cellSize.y * WaterGamePlayAdapt::CellRate)};
}

// Measures the distance between the outermost points, so rows left empty between them count:
// points two cells apart give 3.
float DeliverLayoutConfig::RowCount() const {
    const float span = Span(layout, &LayoutPoint::y);
    return span < 0 ? 0
                    : span / (WaterGamePlayAdapt::cellSize.y * WaterGamePlayAdapt::CellRate) + 1;
}

float DeliverLayoutConfig::ColCount() const {
    const float span = Span(layout, &LayoutPoint::x);
    return span < 0 ? 0
                    : span / (WaterGamePlayAdapt::cellSize.x * WaterGamePlayAdapt::CellRate) + 1;
}

// The order of the entries matters, since GetDeliverConfig picks by position and not by id. A
// record without a conf list is refused as a whole.
void from_json(const engine::Json& j, DeliverConfigs& r) {
    if (!j.is_object() || !j.contains("conf") || !j["conf"].is_array())
        throw JsonParseError("no conf list");
    r.conf.clear();
    for (const engine::Json& e : j["conf"]) {
        DeliverLayoutConfig d;
        d.id = engine::json_get(e, "id", 0);
        d.scale = engine::json_get(e, "scale", 0.0f);
        d.bigBottleScale = engine::json_get(e, "bigBottleScale", 0.0f);
        d.layout = ReadRecordList<LayoutPoint>(e, "layout", [](const engine::Json& p) {
            return LayoutPoint{engine::json_get(p, "x", 0.0f), engine::json_get(p, "y", 0.0f)};
        });
        d.rearrangedBottleIndexList = ReadIntList(e, "rearrangedBottleIndexList");
        r.conf.push_back(std::move(d));
    }
}

// Writes the same field names that from_json reads and keeps the order of the entries.
void to_json(engine::Json& j, const DeliverConfigs& r) {
    engine::Json conf = engine::Json::array();
    for (const DeliverLayoutConfig& d : r.conf) {
        engine::Json e = engine::Json::object();
        e["id"] = d.id;
        e["scale"] = FloatToJson(d.scale);
        e["bigBottleScale"] = FloatToJson(d.bigBottleScale);
        e["layout"] = engine::Json::array();
        for (const LayoutPoint& p : d.layout)
            e["layout"].push_back(engine::Json{{"x", FloatToJson(p.x)}, {"y", FloatToJson(p.y)}});
        e["rearrangedBottleIndexList"] = d.rearrangedBottleIndexList;
        conf.push_back(std::move(e));
    }
    j = engine::Json{{"conf", std::move(conf)}};
}

// The parent size comes as a function and is asked for again at each fit and placement, so a
// resized parent is noticed. The negated size tests also catch NaN, which a plain "<= 0" would let
// through into the divisions.
WaterGamePlayAdapt::WaterGamePlayAdapt(std::function<Vec2()> parent, float width, float height)
    : screenWidth(width), screenHeight(height), bottlesParent(std::move(parent)) {
    // A screen without size is taken as the design screen.
    if (!(screenWidth > 0) || !(screenHeight > 0)) {
        screenWidth = designWidth;
        screenHeight = designHeight;
    }
    // 0.5625 is 9:16; a screen of exactly that shape is not wide.
    isWideScreen = screenWidth / screenHeight > 0.5625f;
    // The screen height after scaling the width to designWidth: a screen twice as tall as it is
    // wide gets twice designWidth, whatever its pixel count.
    designScreenHeight = designWidth / screenWidth * screenHeight;
}

// The tolerance is a millionth of the larger value. The tiny lower bound is needed for zero, where
// the relative part vanishes and the strict comparison would call 0 and 0 different.
bool WaterGamePlayAdapt::Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)),
                                       8 * std::numeric_limits<float>::denorm_min());
}

// Only half of the cap counts towards the height a bottle takes up in its row.
float WaterGamePlayAdapt::GetSlotHeight(const BottleSize& b) {
    return b.borderSize.y * b.SizeScale + 0.5f * b.capSize.y * b.SizeScale;
}

// Raises the board on screens shorter than 2520 design units and does nothing on wide ones. With k
// = 0.068 a height of 2340 gives 180 * 0.068 = 12.24, cut to 12.
float WaterGamePlayAdapt::TopShift(float k) const {
    if (isWideScreen || designScreenHeight > 2520)
        return 0;
    return std::trunc((2520 - designScreenHeight) * k);
}

float WaterGamePlayAdapt::ReferenceCanvasHeight() const {
    return UIUtils::GetReferenceResolution(screenWidth, screenHeight).y;
}

// Not the number of rows but the height to reserve, in slot heights; the fraction is room between
// rows. 9 bottles stand in two rows and ask for 2.15. The steps inside are made for limits of 5
// and 16.
float WaterGamePlayAdapt::GetNormalRowsCount(int n, int lo, int hi) {
    if (n <= lo)
        return 1;
    if (n > hi)
        return n < 18 ? 3 : 3.15f;
    if (n < 8)
        return 2;
    if (n <= 9)
        return 2.15f;
    if (n == 10)
        return 2.2f;
    if (n == 12)
        return 2.3f;
    return 2.4f;
}

float WaterGamePlayAdapt::GetNormalColsCount(int n, int lo, int hi) {
    if (n <= lo)
        return static_cast<float>(n);
    if (n > hi)
        return static_cast<float>((n + 2) / 3);
    // The table departs from the formula below only for 11 bottles (5.5 instead of 6.5) and 15
    // (8.3 instead of 8.5). The range test also keeps the index inside it.
    if (n >= 10 && n <= 15) {
        constexpr float kCols[] = {5.5f, 5.5f, 6.5f, 7.5f, 7.5f, 8.3f};
        return kCols[n - 10];
    }
    return static_cast<float>((n + 1) / 2) + 0.5f;
}

// A known entry wins over the layout file, so built-in modes take file data only through
// RefreshModeAdaptConfig. The fallback is not stored under the mode, so its layout is looked for
// again on the next call.
const ModeAdaptConfig& WaterGamePlayAdapt::GetModeConfig(GamePlayMode mode) {
    auto& configs = ModeConfigs();
    if (auto it = configs.find(static_cast<int>(mode)); it != configs.end())
        return it->second;
    SpecialLayoutInfo layout;
    if (SpecialLayoutConfigManger::TryGetLayoutInfo(mode, layout))
        return configs.emplace(static_cast<int>(mode), FromLayout(layout, mode, true))
            .first->second;
    return configs.at(0);
}

// Replaces the entry in place, built-in ones included. When the layout cannot be had, the present
// entry stays.
void WaterGamePlayAdapt::RefreshModeAdaptConfig(GamePlayMode mode) {
    SpecialLayoutInfo layout;
    if (SpecialLayoutConfigManger::TryGetLayoutInfo(mode, layout))
        ModeConfigs()[static_cast<int>(mode)] = FromLayout(layout, mode, false);
}

// Leaving the try block without a result, by a missing function or an exception, leads to the
// normal count for this number of bottles.
float WaterGamePlayAdapt::GetRowsCountBy(const WaterGame& game) {
    if (GamePlayConst::IsDeliverMode(game.PlayMode))
        return GetDeliverRowsCount(game.PlayMode);
    const ModeAdaptConfig& config = GetModeConfig(game.PlayMode);
    try {
        if (config.rowsCountFunc)
            return config.rowsCountFunc(game);
    } catch (const std::exception& e) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "GetRowsCountBy error for {0}: {1}",
                                  ModeLabel(game.PlayMode), e.what());
    }
    return GetNormalRowsCount(BottleCount(game), 5, 16);
}

float WaterGamePlayAdapt::GetColsCountBy(const WaterGame& game) {
    if (GamePlayConst::IsDeliverMode(game.PlayMode))
        return GetDeliverColsCount(game.PlayMode);
    const ModeAdaptConfig& config = GetModeConfig(game.PlayMode);
    try {
        if (config.colsCountFunc)
            return config.colsCountFunc(game);
    } catch (const std::exception& e) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "GetColsCountBy error for {0}: {1}",
                                  ModeLabel(game.PlayMode), e.what());
    }
    return GetNormalColsCount(BottleCount(game), 5, 16);
}

// Measures at scale 1 first, since a scale left from an earlier fit would distort the result. It
// then takes the smaller of the height and width ratios and never enlarges. Needing 1725 of height
// in a parent of 1500 gives 1380 / 1725 = 0.8; a width ratio of 0.9 would not change that.
void WaterGamePlayAdapt::FitBottleScale(const WaterGame& game, BottleSize& info) {
    info.SizeScale = 1;
    const float rows = GetRowsCountBy(game);
    const float requiredHeight = rows * GetSlotHeight(info);
    info.SizeScale = 1;
    const float canvas = ReferenceCanvasHeight();
    const float cols = GetColsCountBy(game);
    // On a canvas taller than 1920, exactly three rows get narrower gaps and other counts wider
    // ones: at 2340 the gap is 50 or 75. A row count of 3.15 belongs to the others.
    const float k = Approximately(3, rows) ? -10.0f : 15.0f;
    const float gap = 60 + (canvas - 1920) * k / 420;
    // One gap more than columns, because both outer edges have one.
    const float requiredWidth = cols * Width(info) + (cols + 1) * gap;
    const Vec2 parent = bottlesParent ? bottlesParent() : Vec2{designWidth, designHeight};
    float scale = requiredHeight > 0.92f * parent.y ? 0.92f * parent.y / requiredHeight : 1.0f;
    if (parent.x < requiredWidth && parent.x / requiredWidth < scale)
        scale = parent.x / requiredWidth;
    info.SizeScale = scale;
}

// Fills rows from the top, left to right, and centres the shorter ones under the widest. With 11
// bottles and limits 5 and 16 the rows hold 6 and 5; bottle 8 has f = 2 in the second row, which
// is shifted by half a width plus half a gap. The index is not checked against totalCount.
void WaterGamePlayAdapt::GridAnchor(float rate, int lo, int hi, float totalWidth,
                                    const BottleSize& info, int index, int totalCount, Vec2& pos,
                                    float& maxExtraWidth) {
    const int n = totalCount;
    const int i = index;
    const float w = Width(info);
    const float s = GetSlotHeight(info);
    int widest = n;
    int inRow = n;
    int f = i;
    float offset = 0;
    float base = 0;
    // The cap is written to the member itself and so outlasts this call. TopShift is not affected,
    // as it gives 0 at 2520 and above.
    const auto lowered = [this] {
        if (designScreenHeight > 2520)
            designScreenHeight = 2520;
        return designScreenHeight;
    };
    if (n <= lo) {
        base = TopShift(0.088f);
    } else if (n <= hi) {
        // The odd bottle goes to the upper row.
        widest = n - n / 2;
        if (i < widest) {
            inRow = widest;
            offset = rate * s;
        } else {
            inRow = n / 2;
            f = i - widest;
            offset = -rate * s;
        }
        base = isWideScreen ? screenHeight / screenWidth * 15
                            : std::max(0.0f, (lowered() - 1920) * 0.04f + 35);
    } else {
        // The remainders go to the upper rows first: 17 bottles stand as 6, 6 and 5, and 19 as 7,
        // 6 and 6.
        widest = (n + 2) / 3;
        const int rest = n - widest;
        const int middle = rest - rest / 2;
        if (i < widest) {
            inRow = widest;
            offset = 0.98f * s;
        } else if (i < widest + middle) {
            inRow = middle;
            f = i - widest;
        } else {
            inRow = rest / 2;
            f = i - widest - middle;
            offset = -0.98f * s;
        }
        base = isWideScreen ? screenHeight / screenWidth * 30
                            : std::max(0.0f, (lowered() - 1920) * 0.04f + 50);
    }
    // The gap follows from the widest row, so that all rows share one spacing.
    const float m = GetSpacing(totalWidth, w, widest);
    pos.x = -totalWidth / 2 + w * (f + 0.5f) + m * (f + 1) + (widest - inRow) * (w + m) / 2;
    pos.y = base + offset;
    maxExtraWidth = m;
}

void WaterGamePlayAdapt::GetTubeAnchorPos(GamePlayMode mode, const BottleSize& info, int index,
                                          int totalCount, Vec2& pos, float& maxExtraWidth) {
    const float totalWidth = bottlesParent ? bottlesParent().x : designWidth;
    if (GamePlayConst::IsDeliverMode(mode)) {
        const DeliverLayoutConfig& config = GetDeliverConfig(mode);
        if (index >= 0 && index < static_cast<int>(config.layout.size())) {
            GetDeliverAnchorPos(config.layout[index].ToTubeLayout(), totalWidth, info, pos,
                                maxExtraWidth);
            return;
        }
        // A bottle the deliver layout has no point for stands in the normal grid.
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "GetTubeAnchorPos error for {0}: {1}",
                                  ModeLabel(mode), "no deliver point " + std::to_string(index));
    } else {
        try {
            const ModeAdaptConfig& config = GetModeConfig(mode);
            if (!config.anchorFunc)
                throw std::runtime_error("no anchor rule");
            config.anchorFunc(*this, totalWidth, info, index, totalCount, pos, maxExtraWidth);
            return;
        } catch (const std::exception& e) {
            DebugTool::LogErrorFormat(DebugTag::GamePlay, "GetTubeAnchorPos error for {0}: {1}",
                                      ModeLabel(mode), e.what());
        }
    }
    // Reached only when the mode's own rule gave no place. The grid sets both outputs, overwriting
    // whatever a failed rule left in them.
    GridAnchor(RowGapRate, 5, 16, totalWidth, info, index, totalCount, pos, maxExtraWidth);
}

// An extraScale of 1 switches the per-height scales off as well. Otherwise a highIndex outside
// their list gets the common extraScale.
float WaterGamePlayAdapt::GetExtraScale(GamePlayMode mode, int highIndex) {
    const ModeAdaptConfig& config = GetModeConfig(mode);
    if (Approximately(config.extraScale, 1))
        return 1;
    if (highIndex >= 0 && highIndex < static_cast<int>(config.multiHighScale.size()))
        return config.multiHighScale[highIndex];
    return config.extraScale;
}

// Gives the scale at which a looks as tall as b does at its own: with a 400 high and b 300 high at
// 0.8, the result is 0.6, and both show 240.
float WaterGamePlayAdapt::GetHeightMatchScale(const BottleSize& a, const BottleSize& b) {
    // A size record without height would make the bottle infinitely large.
    if (!(a.borderSize.y > 0)) {
        DebugTool::LogError(DebugTag::GamePlay, "GetHeightMatchScale: bottle without height");
        return b.SizeScale;
    }
    return b.SizeScale * b.borderSize.y / a.borderSize.y;
}

const DeliverLayoutConfig& WaterGamePlayAdapt::GetDeliverConfig(GamePlayMode mode) {
    // The function returns a reference, so the empty answer has to outlive the call.
    static const DeliverLayoutConfig kEmpty;
    const DeliverConfigs& configs = Deliver();
    // Mode value 1101 is entry 0 and 1103 entry 2. A value outside the list is logged and gets
    // entry 0.
    int index = static_cast<int>(mode) - 1101;
    if (index < 0 || index >= static_cast<int>(configs.conf.size())) {
        DebugTool::LogError(DebugTag::GamePlay, "deliverconfig index error");
        index = 0;
    }
    // Without a deliver layout file there is no entry 0 either.
    return configs.conf.empty() ? kEmpty : configs.conf[index];
}

int WaterGamePlayAdapt::GetDeliverBottleCount(GamePlayMode mode) {
    return static_cast<int>(GetDeliverConfig(mode).layout.size());
}

float WaterGamePlayAdapt::GetDeliverRowsCount(GamePlayMode mode) {
    return GetDeliverConfig(mode).RowCount();
}

float WaterGamePlayAdapt::GetDeliverColsCount(GamePlayMode mode) {
    return GetDeliverConfig(mode).ColCount();
}

void WaterGamePlayAdapt::GetDeliverAnchorPos(const TubeLayout& tube, float totalWidth,
                                             const BottleSize& info, Vec2& pos,
                                             float& maxExtraWidth) {
    const float h = designScreenHeight;
    // Rows are stretched or squeezed around row -1.5, from 0.965 at a height of 1920 to 1.02 at
    // 2520, without a jump at either end. A height of 2220 gives 0.9925.
    const float k = h > 2520 ? 1.02f : h < 1920 ? 0.965f : 1.02f - 0.055f * (2520 - h) / 600;
    const float row = (tube.row + 1.5f) * k - 1.5f;
    const float s = GetSlotHeight(info) - std::max(0.0f, (h - designHeight) / 420 * 14);
    const float w = Width(info);
    // Seven columns with eight gaps, matching the seven columns of ToTubeLayout.
    const float m = (totalWidth - 7 * w) / 8;
    pos.x = -totalWidth / 2 + w * (tube.column + 0.5f) + m * (tube.column + 1);
    pos.y = s * row + TopShift(0.068f);
    maxExtraWidth = m;
}

// The unnamed count has no influence: a bag keeps its place however many are shown.
void WaterGamePlayAdapt::GetBagPos(int bagIndex, int, Vec2& pos) {
    constexpr float kBagX[] = {-266, -80, 100, 286};
    if (bagIndex < 0 || bagIndex > 3) {
        DebugTool::LogError(DebugTag::GamePlay, "Unexpected bag index");
        pos = {0, 0};
        return;
    }
    pos = {kBagX[bagIndex], 0};
}

// Both an empty and an unreadable text are logged here and answered with nothing, so the caller
// need not catch or log.
std::optional<DeliverConfigs> WaterGamePlayAdapt::ReadDeliverConfigs(std::string_view text) {
    try {
        if (auto configs = JsonUtil::FromJson<DeliverConfigs>(text))
            return configs;
        DebugTool::LogError(DebugTag::GamePlay, "deliver layout is empty");
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::GamePlay,
                            std::string("deliver layout unreadable: ") + e.what());
    }
    return std::nullopt;
}

// Once set, the layout file is not loaded any more until ResetStatics. References from
// GetDeliverConfig must not be kept across this call.
void WaterGamePlayAdapt::SetDeliverConfigs(DeliverConfigs configs) {
    St().deliverConfigs = std::move(configs);
}

// The next use builds the built-in modes anew and loads the deliver file again; entries made by
// RefreshModeAdaptConfig are gone, and so are references to any config.
void WaterGamePlayAdapt::ResetStatics() {
    St() = Statics();
}

}  // namespace game
