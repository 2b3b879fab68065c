#pragma once
// The look of the standard bottle: its measures and sprites from the bottle skins, with
// drawn stand-ins (one atlas) for whatever a missing skin bundle leaves out, so the board
// stays playable.

#include "engine/math2d.h"
#include "engine/sprite.h"

namespace game {

// The measures of a bottle shape, in canvas units at SizeScale 1.
struct BottleShapeMetrics {
    int bottleID = 104;
    engine::Vec2 borderSize{150, 500};
    // The frame's back piece, top-aligned with the frame (the whole frame for the stand-in).
    engine::Vec2 borderSize_back{150, 500};
    // The pouring (mouth) corner as a fraction of the rectangle.
    engine::Vec2 pivot{0.86f, 0.97f};
    // Height of the water bottom above the rectangle's bottom edge.
    float bottom_start = 22;
    // Share of the room below the mouth that the layers fill.
    float waterRate = 0.9f;
    engine::Vec2 capAnchorPos{0, 250};
    // The bottom piece's measured size; zero when the kind has none.
    engine::Vec2 bottomSize{0, 0};
    // The extra-bottle ring's measured size; zero: sized from the frame.
    engine::Vec2 circleSize{0, 0};
    // Width of the completion burst; 0: the frame's width.
    int completeEffectWidth = 0;
    bool cap_over_bottle = true;
    float SizeScale = 1;
};

// The eight sprites of one bottle kind, in the order bottles take them.
struct BottleSpriteSet {
    engine::Sprite border;
    engine::Sprite border_back;
    engine::Sprite mask;
    engine::Sprite cap;
    engine::Sprite circle_back;
    engine::Sprite circle_front;
    engine::Sprite cap_front;
    engine::Sprite bottom;
};

class BottleLook {
public:
    // The standard kind's size and sprites from the bottle skins when they are there;
    // the measures and drawings of this file stand in for whatever is missing.
    static BottleShapeMetrics StandardBottleSize();
    static BottleSpriteSet StandardBottleSprites();
    // The same for any kind: 104 the standard bottle, 101 and 102 the long tubes (six
    // sprites), the special shapes (six and the cap's front). Unusable measures give the
    // standard bottle's; missing frame sprites the standard ones.
    static BottleShapeMetrics KindBottleSize(int kind);
    static BottleSpriteSet KindBottleSprites(int kind);
    // The drawn stand-ins alone.
    static const BottleSpriteSet& StandardSprites();
    // The "+" of a closed extra bottle.
    static const engine::Sprite& AddIconSprite();
    static BottleShapeMetrics StandardSize() { return {}; }
    // Drops the atlas (tests that recreate the drawing device).
    static void Reset();
};

}  // namespace game
