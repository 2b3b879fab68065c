#pragma once
// Sprite atlases built from SVG sources: each SVG rendered, packed into one texture and
// written as the engine's SpriteAtlas asset (engine/atlas_asset.h).
//
// Beside `<stem>.svg` two optional files:
// - `<stem>.sprite.json`: {"pivot": [x, y], "border": [l, b, r, t], "pixels_per_unit": n}
//   pivot as a fraction of the sprite, 0, 0 bottom-left (default [0.5, 0.5]); border in pixels
//   at scale 1 (nine-slice); pixels_per_unit at scale 1 (default 100). Border and pixels per
//   unit are multiplied by the atlas scale, so a sprite keeps its size in the world.
//   Other keys are refused (a typo would otherwise go unnoticed).
// - `<stem>.frames.json`: makes a frame sequence instead of one sprite. The SVG text is a
//   template; `{{name}}` is replaced per frame:
//     {"frames": 12, "values": {"angle": [0, 330], "alpha": [1, 0.2]}, "digits": 2}
//   Frame i of n takes each value linearly from its first to its last number
//   (from + (to - from) * i / (n - 1)); a value given as one number or a string is constant.
//   Numbers are written with up to 4 decimals, trailing zeros dropped. Sprites are named
//   `<stem>_00.png`, `<stem>_01.png`, ... (`digits` wide, default 2). The sprite.json of the
//   stem applies to every frame.
// Sprite names are the SVG file name with ".svg" replaced by ".png". Packing is the engine's
// (engine::Atlas::pack, shelves by height) over the sprites sorted by name, so the order of
// `svgs` does not change the bytes.

#include "engine/bitmap.h"
#include "engine/bytes.h"
#include "engine/json.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct AtlasOptions {
    int max_size = 2048;
    int padding = 2;
    float scale = 1.0f;
};

// The atlas asset bytes; nullopt with `error` set when a source is unreadable, two sprites share
// a name, or the sprites do not fit in max_size x max_size.
std::optional<engine::Bytes> BuildSpriteAtlas(const std::vector<std::filesystem::path>& svgs,
                                              const AtlasOptions& options, std::string* error);

// Every file the atlas reads: the SVGs and the sidecar files beside them that exist, sorted
// (what a build must watch to know when to rebuild the atlas).
std::vector<std::filesystem::path> AtlasInputs(const std::vector<std::filesystem::path>& svgs);

// One frame of a frame sequence: its sprite name and its SVG text.
struct FrameSource {
    std::string name;
    std::string svg;
};
// The frames a `<stem>.frames.json` makes of an SVG template (format above); nullopt with
// `error` set on a bad description or a placeholder without a value.
std::optional<std::vector<FrameSource>> ExpandFrames(std::string_view stem, std::string_view svg,
                                                     const engine::Json& frames,
                                                     std::string* error);

}  // namespace content
