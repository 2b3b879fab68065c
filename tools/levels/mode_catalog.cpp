#include "tools/levels/mode_catalog.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "puzzle/game_modes.h"

namespace levelgen {
namespace {

// The families of the game's fallback list, in its order, with their first mode.
struct Family {
    int base;
    int pzId;
};
constexpr Family kFamilies[] = {
    {481, 120}, {491, 121}, {401, 122}, {521, 123}, {271, 124}, {581, 125}, {591, 126}, {531, 127},
    {291, 128}, {381, 129}, {431, 130}, {471, 131}, {561, 132}, {571, 133}, {351, 134},
};

// One size of board; the five variants of every family.
struct Variant {
    int highs;      // high bottles
    int highGroup;  // bottles' worth of units in each high bottle
    int colours;    // colours, the high bottles' colours first
    int highBegin;  // units already in each high bottle
    int lows;       // lower bottles, the extra bottle not counted
    int masks;      // mask layouts 1..masks (one high bottle), or the hidden-layer flag
    int firstLevel;
};
constexpr Variant kVariants[] = {
    {1, 2, 5, 2, 6, 2, 1},      // plain: 8 places
    {1, 2, 7, 2, 8, 3, 8},      // _A: 10 places
    {1, 3, 9, 4, 11, 4, 30},    // _B: 13 places
    {2, 2, 11, 3, 12, 1, 60},   // _C: 15 places
    {3, 2, 13, 3, 14, 1, 120},  // _D: 18 places
};
constexpr int kLowCapacity = 4;

struct BoardPlan {
    game::SpecialLayoutInfo layout;
    std::vector<int> highIndices;
};

// Rows of lower bottles with the high bottles in columns of their own, centred
// on the rows. Indices run in reading order, the extra bottle last.
BoardPlan PlanBoard(int highs, int lows, int side) {
    BoardPlan plan;
    const int places = lows + 1;
    const int rows = places <= 10 ? 2 : 3;
    const int perRow = (places + rows - 1) / rows;
    const int columns = perRow + highs;
    std::set<int> highColumns;
    if (highs == 1) {
        highColumns.insert(side == 0 ? 0 : side == 1 ? perRow / 2 : columns - 1);
    } else if (highs >= 2) {
        highColumns.insert(0);
        highColumns.insert(columns - 1);
        if (highs >= 3)
            highColumns.insert((columns - 1) / 2);
    }
    std::vector<float> lowColumns;
    for (int c = 0; c < columns; ++c) {
        if (!highColumns.contains(c))
            lowColumns.push_back(static_cast<float>(c));
    }
    const auto rowY = [rows](int r) {
        return rows == 2 ? (r == 0 ? 0.55f : -0.55f) : 1.0f - static_cast<float>(r);
    };
    // A short row is centred between the lower columns it spans.
    const auto lowX = [&](float j) {
        const int below = std::clamp(static_cast<int>(j), 0, perRow - 1);
        const int above = std::min(below + 1, perRow - 1);
        const float t = j - static_cast<float>(below);
        return lowColumns[below] + (lowColumns[above] - lowColumns[below]) * t;
    };
    int placed = 0;
    auto add = [&plan](float x, float y) {
        plan.layout.xPoses.push_back(x);
        plan.layout.yPoses.push_back(y);
    };
    // A centred short row must not put a bottle on or beside a high column: then
    // it starts at a lower column instead.
    const auto fits = [&](float shift, int inRow) {
        std::vector<float> xs;
        for (int j = 0; j < inRow; ++j)
            xs.push_back(lowX(static_cast<float>(j) + shift));
        for (size_t a = 0; a < xs.size(); ++a) {
            for (int high : highColumns) {
                if (std::abs(xs[a] - static_cast<float>(high)) < 1.0f)
                    return false;
            }
            if (a > 0 && xs[a] - xs[a - 1] < 1.0f)
                return false;
        }
        return true;
    };
    for (int r = 0; r < rows; ++r) {
        const int inRow = std::min(perRow, places - placed);
        float shift = static_cast<float>(perRow - inRow) / 2.0f;
        if (!fits(shift, inRow))
            shift = std::floor(shift);
        int j = 0;
        for (int c = 0; c < columns; ++c) {
            if (highColumns.contains(c)) {
                if (r == 0) {
                    plan.highIndices.push_back(static_cast<int>(plan.layout.xPoses.size()));
                    add(static_cast<float>(c), 0.0f);
                    plan.layout.multiHighScale.push_back(1.0f);
                }
                continue;
            }
            if (j < inRow) {
                add(lowX(static_cast<float>(j) + shift), rowY(r));
                ++j;
            }
        }
        placed += inRow;
    }
    plan.layout.rowsCount = static_cast<float>(rows) + 0.2f;
    plan.layout.colsCount = static_cast<float>(columns) + 0.3f;
    plan.layout.extraScale = 1.0f;
    if (highs <= 1)
        plan.layout.multiHighScale.clear();
    return plan;
}

// Hidden layers of the lower bottles: every third, every other or every lower
// bottle hides its bottom unit; the last hides two units in every other bottle.
game::MaskLayout MakeMask(int id, int places, const std::vector<int>& highIndices) {
    game::MaskLayout mask;
    int lower = 0;
    for (int p = 0; p < places; ++p) {
        if (std::find(highIndices.begin(), highIndices.end(), p) != highIndices.end()) {
            mask.maskBits.push_back(0);
            continue;
        }
        int bits = 0;
        switch (id) {
            case 1:
                bits = lower % 3 == 1 ? 1 : 0;
                break;
            case 2:
                bits = lower % 2 == 0 ? 1 : 0;
                break;
            case 3:
                bits = 1;
                break;
            default:
                bits = lower % 2 == 0 ? 3 : 1;
                break;
        }
        mask.maskBits.push_back(bits);
        ++lower;
    }
    return mask;
}

ModeDesign Design(int familyIndex, int variantIndex) {
    const Family& family = kFamilies[familyIndex];
    const Variant& v = kVariants[variantIndex];
    ModeDesign d;
    d.mode = family.base + variantIndex;
    d.name = game::GamePlayModeName(static_cast<game::GamePlayMode>(d.mode));
    d.family = familyIndex;
    d.variant = variantIndex;
    d.firstLevel = v.firstLevel;

    const BoardPlan plan = PlanBoard(v.highs, v.lows, familyIndex % 3);
    game::SpecialModeConfig& c = d.layout.modeConfig;
    c.LowCapacity = kLowCapacity;
    c.LowCount = v.lows;
    c.pzID = family.pzId;
    c.BackOffset = 2.0f;
    c.HighCapacity = v.highGroup * kLowCapacity;
    c.HighBottleCount = v.highs == 1 ? 1 : v.highs;
    c.HighBegin = v.highBegin;
    c.TargetIndex = plan.highIndices.front();
    for (int colour = 0; colour < v.colours; ++colour)
        c.ColorGroup.push_back(colour < v.highs ? v.highGroup : 1);
    if (v.highs > 1) {
        c.isMultiHigh = true;
        for (int k = 0; k < v.highs; ++k) {
            c.multiHighTargetColors.push_back(k);
            c.multiHighCapacity.push_back(v.highGroup * kLowCapacity);
            c.multiHighBegin.push_back(v.highBegin);
            c.multiHighTargetIndex.push_back(plan.highIndices[k]);
            c.multiHighBackOffset.push_back(2);
            c.multiHighPzId.push_back(family.pzId);
        }
    }
    d.layout.mode = d.mode;
    d.layout.layoutInfo = plan.layout;
    if (!c.isMultiHigh) {
        for (int id = 1; id <= v.masks; ++id)
            d.masks[id] = MakeMask(id, BoardCount(c), plan.highIndices);
    }
    return d;
}

}  // namespace

std::vector<int> ModeDesign::maskIds() const {
    std::vector<int> ids{0};
    if (config().isMultiHigh) {
        ids.push_back(1);  // any id hides the layers of a multi-high board alike
    } else {
        for (const auto& [id, mask] : masks)
            ids.push_back(id);
    }
    return ids;
}

const std::vector<ModeDesign>& ShippedModes() {
    static const std::vector<ModeDesign> modes = [] {
        std::vector<ModeDesign> list;
        for (int f = 0; f < static_cast<int>(std::size(kFamilies)); ++f) {
            for (int v = 0; v < static_cast<int>(std::size(kVariants)); ++v)
                list.push_back(Design(f, v));
        }
        return list;
    }();
    return modes;
}

const ModeDesign* FindMode(int mode) {
    for (const ModeDesign& d : ShippedModes()) {
        if (d.mode == mode)
            return &d;
    }
    return nullptr;
}

std::vector<int> ModePuzzleIds(const ModeDesign& design) {
    std::vector<int> ids{design.config().pzID};
    for (int id : design.config().multiHighPzId) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

std::vector<int> ShippedPuzzleIds() {
    std::set<int> ids;
    for (const ModeDesign& d : ShippedModes()) {
        for (int id : ModePuzzleIds(d))
            ids.insert(id);
    }
    return {ids.begin(), ids.end()};
}

}  // namespace levelgen
