#pragma once
// SVG sources rendered to pictures for the content build (librsvg + cairo), and PNG bytes
// of a picture. The same input always gives the same pixels and the same bytes.

#include "engine/bitmap.h"
#include "engine/bytes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace content {

// The picture at the SVG's own size (width/height, else its viewBox) times `scale`, rounded
// up to whole pixels, straight alpha. nullopt with `error` set on unreadable SVG or a
// non-positive or absurd size.
std::optional<engine::Bitmap> RenderSvg(const std::filesystem::path& svg, float scale,
                                        std::string* error);
std::optional<engine::Bitmap> RenderSvgText(std::string_view svg, float scale, std::string* error);

// PNG bytes of the picture; nullopt with `error` set when the picture is empty or encoding fails.
std::optional<engine::Bytes> EncodePng(const engine::Bitmap& bitmap, std::string* error);

}  // namespace content
