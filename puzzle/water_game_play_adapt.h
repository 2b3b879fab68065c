#pragma once
// Where the bottles of the level being played stand on the board and how large
// they are drawn. Lengths are design units of the 1080 x 1920 canvas; x counts
// from the horizontal centre of the bottles' parent, y upward from the board's
// base line. Normal levels use a one-, two- or three-row grid, the early special
// modes fixed arrangements, downloaded special layouts their layout file, and
// deliver modes the points of the deliver layout file.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/math2d.h"
#include "puzzle/bottle_shape.h"
#include "puzzle/game_modes.h"

namespace game {

class WaterGame;

// What the layout-tuning tool saves; the layout itself never reads it.
struct WaterAdaptInfo {
    int Main_bottle_count = 0;
    float Real_Col = 0;
    float Real_Row = 0;
    WaterAdaptInfo() = default;
    WaterAdaptInfo(int count, float col, float row)
        : Main_bottle_count(count), Real_Col(col), Real_Row(row) {}
};
void to_json(engine::Json& j, const WaterAdaptInfo& r);
void from_json(const engine::Json& j, WaterAdaptInfo& r);

// Deliver layout file records.
struct TubeLayout {
    float column = 0;
    float row = 0;
};
struct LayoutPoint {
    float x = 0;
    float y = 0;
    engine::Vec2 ToVector() const { return {x, y}; }
    TubeLayout ToTubeLayout() const;
};
struct DeliverLayoutConfig {
    int id = 0;
    float scale = 0;
    float bigBottleScale = 0;
    std::vector<LayoutPoint> layout;  // one per bottle, in bottle order
    std::vector<int> rearrangedBottleIndexList;
    float RowCount() const;
    float ColCount() const;
};
struct DeliverConfigs {
    std::vector<DeliverLayoutConfig> conf;  // entry k: play mode 1101 + k
};
void from_json(const engine::Json& j, DeliverConfigs& r);
void to_json(engine::Json& j, const DeliverConfigs& r);

class WaterGamePlayAdapt;

using AnchorDelegate =
    std::function<void(WaterGamePlayAdapt& ctx, float totalWidth, const BottleSize& info, int index,
                       int totalCount, engine::Vec2& pos, float& maxExtraWidth)>;

struct ModeAdaptConfig {
    std::function<float(const WaterGame&)> colsCountFunc;
    std::function<float(const WaterGame&)> rowsCountFunc;
    AnchorDelegate anchorFunc;
    float extraScale = 1;
    std::vector<float> multiHighScale;
};

class WaterGamePlayAdapt {
public:
    static constexpr float RowGapRate = 0.535f;
    static constexpr float RowGapRateWide = 0.644f;
    static constexpr float CellRate = 0.8f;
    static constexpr engine::Vec2 cellSize{207.0f, 368.0f};

    // bottlesParent answers the current size of the rectangle that holds the
    // bottle views; the screen size is in pixels and read once.
    WaterGamePlayAdapt(std::function<engine::Vec2()> bottlesParent, float screenWidth,
                       float screenHeight);

    void FitBottleScale(const WaterGame& game, BottleSize& info);
    float GetRowsCountBy(const WaterGame& game);
    float GetColsCountBy(const WaterGame& game);
    void GetTubeAnchorPos(GamePlayMode mode, const BottleSize& info, int index, int totalCount,
                          engine::Vec2& pos, float& maxExtraWidth);
    float GetExtraScale(GamePlayMode mode, int highIndex);
    static float GetHeightMatchScale(const BottleSize& a, const BottleSize& b);

    // Deliver modes.
    static const DeliverLayoutConfig& GetDeliverConfig(GamePlayMode mode);
    static int GetDeliverBottleCount(GamePlayMode mode);
    static float GetDeliverRowsCount(GamePlayMode mode);
    static float GetDeliverColsCount(GamePlayMode mode);
    void GetDeliverAnchorPos(const TubeLayout& tube, float totalWidth, const BottleSize& info,
                             engine::Vec2& pos, float& maxExtraWidth);
    static void GetBagPos(int bagIndex, int bagCount, engine::Vec2& pos);

    static void RefreshModeAdaptConfig(GamePlayMode mode);
    static const ModeAdaptConfig& GetModeConfig(GamePlayMode mode);

    // The normal grid's rows and columns for n bottles.
    static float GetNormalRowsCount(int n, int lo, int hi);
    static float GetNormalColsCount(int n, int lo, int hi);
    static float GetSpacing(float total, float w, int n) { return (total - n * w) / (n + 1); }
    static float GetSlotHeight(const BottleSize& b);
    // The engine's approximate float equality.
    static bool Approximately(float a, float b);

    float TopShift(float k) const;
    float ReferenceCanvasHeight() const;
    float DesignScreenHeight() const { return designScreenHeight; }
    bool IsWideScreen() const { return isWideScreen; }

    // The deliver layout file's text; nothing keeps the entries empty (logged).
    static std::optional<DeliverConfigs> ReadDeliverConfigs(std::string_view text);
    // Replaces the deliver layouts (tests, tools); otherwise they load on first use.
    static void SetDeliverConfigs(DeliverConfigs configs);
    // Drops the mode table and the deliver layouts (tests).
    static void ResetStatics();

    // The anchor rules, public so tools can lay out a board without a screen.
    void GridAnchor(float rate, int lo, int hi, float totalWidth, const BottleSize& info, int index,
                    int totalCount, engine::Vec2& pos, float& maxExtraWidth);

private:
    float screenWidth;
    float screenHeight;
    float designWidth = 1080;
    float designHeight = 1920;
    bool isWideScreen = false;
    std::function<engine::Vec2()> bottlesParent;
    float designScreenHeight = 1920;
};

}  // namespace game
