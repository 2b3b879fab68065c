/*
 * Measures how a level's bottles fit a screen. BoardRect turns pixels into design units,
 * LayOutBoard hands that rectangle to the game's layout class and turns the anchors and scales it
 * gives back into boxes, and BoardProblems tests the boxes against the same rectangle and against
 * each other. Rectangle and boxes share an origin at the board's centre with y growing upwards, so
 * the limits are plus and minus half the size.
 */
#include "tools/levels/board_frame.h"

#include <cstdio>

#include "framework/ui_utils.h"
#include "puzzle/water_game.h"
#include "puzzle/water_game_play_adapt.h"

namespace levelgen {

const std::vector<ScreenShape>& SupportedScreens() {
    static const std::vector<ScreenShape> screens{
        {"9:16", 1080, 1920, 0, 0},
        {"9:19.5", 1080, 2340, 132, 68},
        {"9:20", 1080, 2400, 140, 68},
        {"3:4", 1536, 2048, 48, 40},
    };
    return screens;
}

engine::Vec2 BoardRect(const ScreenShape& screen) {
    const engine::Vec2 canvas = game::UIUtils::GetReferenceResolution(screen.width, screen.height);
    // Safe areas are given in pixels while bars and margins are already design units, so only the
    // safe areas are scaled: on 9:19.5 they are 132 + 68 = 200 pixels before the conversion.
    const float perPixel = canvas.x / screen.width;
    const float height =
        canvas.y - (screen.safeTop + screen.safeBottom) * perPixel - kBoardTopBar - kBoardBottomBar;
    return {canvas.x - 2 * kBoardSideMargin, height};
}

game::BottleSize StandardBottle() {
    game::BottleSize size;
    size.bottleID = game::GamePlayConst::DefaultPuzzleId;
    size.borderSize = {138, 443};
    size.capSize = {138, 44};
    // The cap ends flush with the frame: 199.5 + 44 / 2 = 221.5 = 443 / 2, and both are 138 wide,
    // so a standard bottle's box is not grown by its cap.
    size.capAnchorPos = {0, 199.5f};
    return size;
}

std::vector<BottleBox> LayOutBoard(const ScreenShape& screen, game::GamePlayMode mode,
                                   int bottleCount, const KindSizes& sizes) {
    // An empty std::function throws when called, so it is tested first and the standard bottle
    // takes its place.
    const auto sizeOf = [&sizes](int kind) { return sizes ? sizes(kind) : StandardBottle(); };
    const engine::Vec2 rect = BoardRect(screen);
    game::WaterGamePlayAdapt adapt([rect] { return rect; }, screen.width, screen.height);
    game::WaterGame game;
    game.PlayMode = mode;
    // A negative count would become a huge size_t; held at 0 it gives no bottles, and the loop
    // below returns no boxes.
    game.Bottles.resize(static_cast<size_t>(std::max(bottleCount, 0)));
    game::BottleSize standard = sizeOf(game::GamePlayConst::DefaultPuzzleId);
    // Must run before the loop: each size below starts as a copy of this record or is scaled
    // against it.
    adapt.FitBottleScale(game, standard);
    std::vector<BottleBox> boxes;
    for (int i = 0; i < bottleCount; ++i) {
        engine::Vec2 pos;
        float gap = 0;
        adapt.GetTubeAnchorPos(mode, standard, i, bottleCount, pos, gap);
        // Filled in by GetPuzzleShapeId and then passed to GetExtraScale, so the two calls must
        // stay in this order.
        int highIndex = -1;
        const int kind = game::GamePlayConst::GetPuzzleShapeId(mode, i, highIndex);
        game::BottleSize size = standard;
        if (kind != game::GamePlayConst::DefaultPuzzleId) {
            size = sizeOf(kind);
            size.SizeScale = game::WaterGamePlayAdapt::GetHeightMatchScale(size, standard) *
                             adapt.GetExtraScale(mode, highIndex);
        }
        const float s = size.SizeScale;
        const float w = size.borderSize.x * s;
        const float h = size.borderSize.y * s;
        BottleBox box{pos.x - w / 2, pos.x + w / 2, pos.y - h / 2, pos.y + h / 2};
        // The cap of a completed bottle stands at its anchor from the frame's centre.
        const engine::Vec2 cap = pos + size.capAnchorPos * s;
        const engine::Vec2 half = size.capSize * (s / 2);
        box.left = std::min(box.left, cap.x - half.x);
        box.right = std::max(box.right, cap.x + half.x);
        box.bottom = std::min(box.bottom, cap.y - half.y);
        box.top = std::max(box.top, cap.y + half.y);
        boxes.push_back(box);
    }
    return boxes;
}

std::vector<std::string> BoardProblems(const ScreenShape& screen, game::GamePlayMode mode,
                                       int bottleCount, const KindSizes& sizes) {
    const engine::Vec2 rect = BoardRect(screen);
    const std::vector<BottleBox> boxes = LayOutBoard(screen, mode, bottleCount, sizes);
    std::vector<std::string> problems;
    const std::string where =
        game::GamePlayModeName(mode) + " (" + std::to_string(bottleCount) + ") on " + screen.name;
    // Rounding in the layout may leave neighbours touching; a box may pass an edge or another box
    // by up to this much without being reported.
    constexpr float kTolerance = 0.5f;  // design units
    for (size_t i = 0; i < boxes.size(); ++i) {
        const BottleBox& b = boxes[i];
        if (b.left < -rect.x / 2 - kTolerance || b.right > rect.x / 2 + kTolerance ||
            b.bottom < -rect.y / 2 - kTolerance || b.top > rect.y / 2 + kTolerance) {
            char text[160];
            std::snprintf(
                text, sizeof text,
                " bottle %zu leaves the board: [%.0f, %.0f] x [%.0f, %.0f] in %.0f x %.0f", i,
                b.left, b.right, b.bottom, b.top, rect.x, rect.y);
            problems.push_back(where + text);
        }
        for (size_t k = i + 1; k < boxes.size(); ++k) {
            const BottleBox& o = boxes[k];
            // The shared width, negative when the boxes stand apart: right edges 69 and 207 with
            // left edges -69 and 68.7 give 69 - 68.7 = 0.3, within the tolerance. An overlap needs
            // both dx and dy above it.
            const float dx = std::min(b.right, o.right) - std::max(b.left, o.left);
            const float dy = std::min(b.top, o.top) - std::max(b.bottom, o.bottom);
            if (dx > kTolerance && dy > kTolerance)
                problems.push_back(where + " bottles " + std::to_string(i) + " and " +
                                   std::to_string(k) + " overlap");
        }
    }
    return problems;
}

}  // namespace levelgen
