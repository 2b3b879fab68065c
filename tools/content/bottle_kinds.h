#pragma once
// The bottle kinds of the content build. Each kind has a source folder
// bottles/pz<id>/ with its outline "bottle.svg" and a small "kind.json"
// ({"id": 104, "waterRate": 0.86, "cap_over_bottle": true}). The outline holds one
// top-level group per sprite, by id: "border", "pingkou_hou", "quanquan_hou",
// "quanquan_qian", "pinggai", "pinggai2", "pinggai_0", "pingdi" (optional),
// "shuimian", "shuimian1", and "inside" (the glass's inside, any opaque fill),
// which is also the sprite "mask.png".
//
// Per kind the build writes the bundle folder remote/pathbottle/pz<id>/ (sprites
// cropped from the outline into one SpriteAtlas, "shape.txt" from the rendered
// inside, "bottle.json" measured from the same pixels) and the thumbnail bundle
// remote/pathbottlethumb/pz<id>/. Measures are design units at scale 1, one per
// sprite pixel (sprites have 1 pixel per unit and their pivot at their centre).
// The bottle's frame is the box of the border and the cap together; the border
// and mask sprites share it and borderSize is its size. The back runs from the
// frame's top, the bottom piece down to the frame's foot, both centred on the
// frame; the cap's front shares the cap's frame, the two ring halves a frame of
// their own. pivot is the mouth's pouring corner (right end of the inside's top
// row, top of the inside); capAnchorPos is the cap's centre from the frame's
// centre, y up; waterRate is the part of the inside below the mouth that full
// water fills.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bitmap.h"

namespace content {

// False, with `error` naming the kind, on the first kind that does not build.
// Kinds whose sources did not change since the last run are left as they are.
bool BuildBottleKinds(const std::filesystem::path& bottlesDir, const std::filesystem::path& outDir,
                      std::string* error);

// The outline with only the named top-level groups (and the shared defs),
// rendered at scale 1 on the outline's whole canvas.
std::optional<engine::Bitmap> RenderOutlineGroups(std::string_view svg,
                                                  const std::vector<std::string>& ids,
                                                  std::string* error);

struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The box of the pixels with any alpha; empty for a clear picture.
PixelBox OpaqueBox(const engine::Bitmap& bitmap);

// "shape.txt" of a mask: the pixels of `box` with alpha of at least half are
// inside; rows run bottom first.
std::string ShapeText(const engine::Bitmap& mask, const PixelBox& box);

}  // namespace content
