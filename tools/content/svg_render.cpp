/*
 * Renders an SVG in three steps: librsvg parses the text, cairo draws it into a premultiplied
 * surface, and the pixels are converted to a straight-alpha bitmap. RenderSvg only reads the file
 * and puts its path before any message; the work is in RenderSvgText. Library objects are held by
 * unique_ptr with the deleters below, so each early return frees them. Errors leave as nullopt
 * plus a text.
 */
#include "tools/content/svg_render.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

namespace content {
namespace {

// Beyond what any texture of the game may be.
constexpr double kMaxSide = 8192;

std::nullopt_t Fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    return std::nullopt;
}

// An RsvgHandle is a GObject, so it is released by dropping a reference, not by delete.
struct HandleFree {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Takes over the GError and frees it, after copying its text. A null error gives the fallback.
std::string TakeMessage(GError* gerror, const char* fallback) {
    std::string message = gerror && gerror->message ? gerror->message : fallback;
    if (gerror)
        g_error_free(gerror);
    return message;
}

// The document's size in CSS pixels: width/height when given, else the viewBox.
std::optional<std::pair<double, double>> DocumentSize(RsvgHandle* handle) {
    double width = 0, height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 &&
        height > 0)
        return std::pair{width, height};
    // Reached when the document has no usable pixel size, for example with a width in percent. One
    // viewBox unit then counts as one pixel.
    gboolean has_width = FALSE, has_height = FALSE, has_viewbox = FALSE;
    RsvgLength w{}, h{};
    RsvgRectangle viewbox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &w, &has_height, &h, &has_viewbox,
                                         &viewbox);
    if (has_viewbox && viewbox.width > 0 && viewbox.height > 0)
        return std::pair{viewbox.width, viewbox.height};
    return std::nullopt;
}

// Cairo keeps premultiplied alpha in native-endian 32-bit words (0xAARRGGBB).
engine::Bitmap ToStraightAlpha(cairo_surface_t* surface, int width, int height) {
    engine::Bitmap out(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint8_t* to = out.data();
    for (int y = 0; y < height; ++y) {
        // Rows are found by the stride, since cairo may pad them beyond width * 4 bytes.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x, to += 4) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            // Also keeps the division below from dividing by zero.
            if (a == 0)
                continue;  // the bitmap starts transparent black
            // Undoes the premultiplication with rounding: alpha 128 and a stored 64 give (64 * 255
            // + 64) / 128 = 128. The cap keeps a colour slightly above its alpha from wrapping
            // round in 8 bits.
            auto straight = [a](unsigned c) {
                return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
            };
            to[0] = straight((p >> 16) & 0xff);
            to[1] = straight((p >> 8) & 0xff);
            to[2] = straight(p & 0xff);
            to[3] = static_cast<std::uint8_t>(a);
        }
    }
    return out;
}

}  // namespace

std::optional<engine::Bitmap> RenderSvgText(std::string_view svg, float scale, std::string* error) {
    // Written as a negation so that NaN is refused as well.
    if (!(scale > 0) || !std::isfinite(scale))
        return Fail(error, "the scale must be positive");
    if (svg.empty())
        return Fail(error, "the SVG is empty");
    GError* gerror = nullptr;
    std::unique_ptr<RsvgHandle, HandleFree> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror));
    if (!handle)
        return Fail(error, "the SVG does not read: " + TakeMessage(gerror, "unknown error"));
    // Physical units (mm, pt) mean the same pixels on every machine.
    rsvg_handle_set_dpi(handle.get(), 96);
    // The DPI must be set before this, as sizes in mm or pt are converted with it.
    const auto size = DocumentSize(handle.get());
    if (!size)
        return Fail(error, "the SVG has no size (width/height or viewBox)");
    const double target_w = size->first * scale;
    const double target_h = size->second * scale;
    // Checked while still in doubles, so the casts to int below stay in range. A side of exactly
    // 8192 passes.
    if (target_w > kMaxSide || target_h > kMaxSide)
        return Fail(error,
                    "the SVG renders larger than " + std::to_string(int(kMaxSide)) + " pixels");
    // A hair under a whole number is that number, not one more pixel of padding.
    const int width = std::max(1, static_cast<int>(std::ceil(target_w - 1e-4)));
    // A height of 66.6 becomes 67 and 64.00005 stays 64. The minimum of 1 covers tiny drawings.
    const int height = std::max(1, static_cast<int>(std::ceil(target_h - 1e-4)));

    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // Cairo reports failure through the surface's status and does not return a null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return Fail(error, "no drawing surface");
    {
        // The context lives only in this block, so drawing is over before the pixels are read.
        std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
        // The viewport keeps the unrounded size, so the drawing is not stretched to fill the last
        // partly covered pixel.
        const RsvgRectangle viewport{0, 0, target_w, target_h};
        if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &gerror))
            return Fail(error, "the SVG does not render: " + TakeMessage(gerror, "unknown error"));
    }
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface.get());
    return ToStraightAlpha(surface.get(), width, height);
}

std::optional<engine::Bitmap> RenderSvg(const std::filesystem::path& svg, float scale,
                                        std::string* error) {
    std::ifstream in(svg, std::ios::binary);
    if (!in)
        return Fail(error, "cannot open " + svg.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bitmap = RenderSvgText(text, scale, error);
    if (!bitmap && error)
        *error = svg.string() + ": " + *error;
    return bitmap;
}

std::optional<engine::Bytes> EncodePng(const engine::Bitmap& bitmap, std::string* error) {
    if (bitmap.empty())
        return Fail(error, "cannot encode an empty picture");
    // Empty bytes are taken as the encoder's sign of failure.
    engine::Bytes png = bitmap.encode_png();
    if (png.empty())
        return Fail(error, "PNG encoding failed");
    return png;
}

}  // namespace content
