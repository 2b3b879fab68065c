/*
 * Works out the measures and sprites of each bottle kind by layering sources over one another. A
 * sheet of drawn shapes is packed into one atlas on first use and kept in a static slot until
 * Reset. The sprites of the standard skin are laid over a copy of that sheet, and those of another
 * kind over that result, so a gap falls through to the layer below. Measures are taken or refused
 * as a whole, falling back to the standard kind and then to the defaults of BottleShapeMetrics.
 */
#include "play/bottle_look.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "puzzle/bottle_module.h"
#include "puzzle/puzzle_modules.h"

namespace game {
namespace {

// Every rounded drawing is a 64-pixel tile sliced 24 pixels in from each side, which leaves a
// 16-pixel middle to stretch. A corner radius above 24 would reach into the stretched part and
// distort.
constexpr int kTile = 64;
constexpr int kCorner = 24;

// Coverage of a rounded rectangle of `w` x `h` with corner radius r at pixel (x, y).
float RoundedCoverage(int x, int y, int w, int h, float r) {
    // Samples at the pixel's centre. The clamp finds the nearest point of the inner rectangle that
    // holds the corner centres, so the distance is zero inside it. It needs 2r <= w and 2r <= h,
    // since std::clamp is undefined when its low bound exceeds the high one.
    const float px = x + 0.5f;
    const float py = y + 0.5f;
    const float cx = std::clamp(px, r, w - r);
    const float cy = std::clamp(py, r, h - r);
    const float d = std::hypot(px - cx, py - cy);
    // The half pixel gives a one-pixel soft edge. In a 64 tile with r 24, pixel (32, 0) has d 23.5
    // and coverage 1, while pixel (0, 0) has d of about 33.2 and coverage 0.
    return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
}

// A `ring` of 0 fills the shape; a positive one leaves an outline of that width by subtracting the
// coverage of a smaller rounded rectangle. With ring 6 on a 64 tile the inner shape is 52 wide
// with radius 18, so pixel (3, 32) stays opaque and pixel (10, 32) becomes clear.
engine::Bitmap Rounded(int w, int h, float r, float ring, engine::Color32 colour) {
    engine::Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float a = RoundedCoverage(x, y, w, h, r);
            if (ring > 0) {
                const int inset = static_cast<int>(ring);
                const float inner = (x >= inset && y >= inset && x < w - inset && y < h - inset)
                                        ? RoundedCoverage(x - inset, y - inset, w - 2 * inset,
                                                          h - 2 * inset, std::max(r - ring, 1.0f))
                                        : 0.0f;
                a = std::max(0.0f, a - inner);
            }
            // Coverage scales only the alpha, so edge pixels keep the full colour: half coverage
            // of alpha 60 gives 30.
            b.set(x, y,
                  {colour.r, colour.g, colour.b,
                   static_cast<std::uint8_t>(std::lround(a * colour.a))});
        }
    return b;
}

engine::Bitmap Plus(int size) {
    engine::Bitmap b(size, size);
    // Integer division sets the bars: for size 64 each is 12 thick and 43 long, starting 26 across
    // and 10 along.
    const int bar = size / 5;
    b.fill_rect((size - bar) / 2, size / 6, bar, size - size / 3, {255, 255, 255, 255});
    b.fill_rect(size / 6, (size - bar) / 2, size - size / 3, bar, {255, 255, 255, 255});
    return b;
}

// The border equals kCorner on all four sides, so the rounded corners keep their size when the
// sprite is stretched over a bottle.
engine::SpriteSource Sliced(const char* name, engine::Bitmap pixels) {
    engine::SpriteSource s;
    s.name = name;
    s.pixels = std::move(pixels);
    s.border = {kCorner, kCorner, kCorner, kCorner};
    s.pixels_per_unit = 1;
    return s;
}

engine::SpriteSource Plain(const char* name, engine::Bitmap pixels,
                           engine::Vec2 pivot = {0.5f, 0.5f}) {
    engine::SpriteSource s;
    s.name = name;
    s.pixels = std::move(pixels);
    s.pivot = pivot;
    s.pixels_per_unit = 1;
    return s;
}

struct Sheet {
    BottleSpriteSet set;
    engine::Sprite add;
};

// Held in a function so the sheet is built on demand and can be emptied again by Reset.
std::optional<Sheet>& SheetSlot() {
    static std::optional<Sheet> sheet;
    return sheet;
}

// An unknown name gives an empty sprite, so the names looked up in GetSheet have to match those
// packed there.
engine::Sprite Find(const engine::Atlas& atlas, const char* name) {
    const engine::Sprite* s = atlas.find(name);
    return s ? *s : engine::Sprite{};
}

// Builds the sheet once. If packing fails, the sheet of empty sprites is kept as well, and packing
// is not tried again until Reset.
const Sheet& GetSheet() {
    auto& slot = SheetSlot();
    if (slot)
        return *slot;
    std::vector<engine::SpriteSource> sources;
    sources.push_back(
        Sliced("border.png", Rounded(kTile, kTile, kCorner, 6, {235, 245, 255, 255})));
    sources.push_back(
        Sliced("border_light.png", Rounded(kTile, kTile, kCorner, 6, {255, 236, 140, 255})));
    sources.push_back(
        Sliced("border_back.png", Rounded(kTile, kTile, kCorner, 0, {200, 220, 255, 60})));
    // The mask's radius is 2 less than the frame's, 22 against 24, so its corners are slightly
    // squarer.
    sources.push_back(
        Sliced("mask.png", Rounded(kTile, kTile, kCorner - 2, 0, {255, 255, 255, 255})));
    sources.push_back(Sliced("cap.png", Rounded(kTile, kTile, 10, 0, {255, 255, 255, 255})));
    sources.push_back(Plain("add.png", Plus(64)));
    std::optional<engine::Atlas> atlas = engine::Atlas::pack(std::move(sources), 512);
    Sheet sheet;
    if (atlas) {
        sheet.set.border = Find(*atlas, "border.png");
        sheet.set.border_back = Find(*atlas, "border_back.png");
        sheet.set.mask = Find(*atlas, "mask.png");
        sheet.set.cap = Find(*atlas, "cap.png");
        // The tile has no drawings of its own for the ring, the cap front and the bottom piece;
        // they share those of the frame and the cap.
        sheet.set.circle_back = Find(*atlas, "border_back.png");
        sheet.set.circle_front = Find(*atlas, "border_light.png");
        sheet.set.cap_front = Find(*atlas, "cap.png");
        sheet.set.bottom = Find(*atlas, "border_back.png");
        sheet.add = Find(*atlas, "add.png");
    }
    slot = std::move(sheet);
    return *slot;
}

}  // namespace

namespace {

// Gives nothing unless all the measures the layout rests on are in range: the mouth in the right
// half of the rectangle, the fill share above 0 and at most 1. One bad value refuses the whole
// set, so measures of two shapes are not mixed.
std::optional<BottleShapeMetrics> MetricsOf(const BottleSize& size) {
    const bool usable = size.borderSize.x > 0 && size.borderSize.y > 0 && size.pivot.x > 0.5f &&
                        size.pivot.x <= 1 && size.pivot.y > 0 && size.pivot.y <= 1 &&
                        size.waterRate > 0 && size.waterRate <= 1 && size.bottom_start >= 0;
    if (!usable)
        return std::nullopt;
    BottleShapeMetrics metrics;
    metrics.bottleID = size.bottleID;
    metrics.borderSize = size.borderSize;
    // The optional measures are repaired one by one instead: a missing back takes the frame's
    // size, missing bottom and ring sizes stay zero, and a negative burst width becomes 0, which
    // means the frame's width.
    metrics.borderSize_back = size.borderSize_back.x > 0 && size.borderSize_back.y > 0
                                  ? size.borderSize_back
                                  : size.borderSize;
    metrics.pivot = size.pivot;
    metrics.bottom_start = size.bottom_start;
    metrics.waterRate = size.waterRate;
    metrics.capAnchorPos = size.capAnchorPos;
    if (size.bottomSize.x > 0 && size.bottomSize.y > 0)
        metrics.bottomSize = size.bottomSize;
    if (size.circleSize.x > 0 && size.circleSize.y > 0)
        metrics.circleSize = size.circleSize;
    metrics.completeEffectWidth = std::max(size.completeEffectWidth, 0);
    metrics.cap_over_bottle = size.cap_over_bottle;
    return metrics;
}

// Replaces the slot only with a sprite that is present and valid; otherwise the layer below shows
// through.
void Take(engine::Sprite& slot, const BottleSprite& from) {
    if (from && from->valid())
        slot = *from;
}

// The frame, its back and mask, and the cap of a kind's skin over `set`.
void TakeFrame(BottleSpriteSet& set, const BottleKindSprites& skin) {
    // A frame without its mask would show water outside it: all three or none.
    if (skin.border && skin.back && skin.mask) {
        Take(set.border, skin.border);
        Take(set.border_back, skin.back);
        Take(set.mask, skin.mask);
    }
    Take(set.cap, skin.cap);
}

}  // namespace

// The last fallback is a default BottleShapeMetrics, 150 by 500 with id 104.
BottleShapeMetrics BottleLook::StandardBottleSize() {
    return MetricsOf(PuzzleModules::Bottle().GetBottleSize(BottleModule::kStandardKind))
        .value_or(BottleShapeMetrics{});
}

BottleShapeMetrics BottleLook::KindBottleSize(int kind) {
    if (kind == BottleModule::kStandardKind)
        return StandardBottleSize();
    std::optional<BottleShapeMetrics> metrics =
        MetricsOf(PuzzleModules::Bottle().GetBottleSize(kind));
    return metrics ? *metrics : StandardBottleSize();
}

BottleSpriteSet BottleLook::StandardBottleSprites() {
    BottleSpriteSet set = StandardSprites();
    const BottleKindStandardSprites skin = PuzzleModules::Bottle().GetStandardSprites();
    TakeFrame(set, skin.set);
    Take(set.cap_front, skin.extra);
    Take(set.bottom, skin.bottom);
    return set;
}

// Starts from the full standard set, so any frame or cap the kind's skin lacks is already filled
// in.
BottleSpriteSet BottleLook::KindBottleSprites(int kind) {
    if (kind == BottleModule::kStandardKind)
        return StandardBottleSprites();
    BottleSpriteSet set = StandardBottleSprites();
    // Only the standard bottle has a separate bottom piece; a shape's cap front is its own.
    set.bottom = {};
    set.cap_front = {};
    BottleKindSprites skin;
    // Special shapes come with one extra sprite, their cap front. For the other kinds cap_front
    // stays empty after the clearing above.
    if (BottleModule::IsSpecialPuzzle(kind)) {
        const BottleKindSpecialSprites special = PuzzleModules::Bottle().GetSpecialSprites(kind);
        skin = special.set;
        Take(set.cap_front, special.extra);
    } else {
        skin = PuzzleModules::Bottle().GetSpriteSet(kind);
    }
    TakeFrame(set, skin);
    Take(set.circle_back, skin.circleBack);
    Take(set.circle_front, skin.circleFront);
    return set;
}

const BottleSpriteSet& BottleLook::StandardSprites() {
    return GetSheet().set;
}

const engine::Sprite& BottleLook::AddIconSprite() {
    return GetSheet().add;
}

// The references returned by StandardSprites and AddIconSprite point into the sheet and end here;
// the next request draws a new one.
void BottleLook::Reset() {
    SheetSlot().reset();
}

}  // namespace game
