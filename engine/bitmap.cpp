/*
 * Keeps pictures as packed RGBA bytes and carries them to and from image files. Reading goes from
 * load to decode, where SDL2_image recognises the format, and on to from_surface, which brings the
 * pixels into the one layout used here. Writing goes from save_png through encode_png, which lends
 * the pixels to SDL without copying them. The drawing methods clip to the picture, so callers may
 * pass positions outside it.
 */
#include "engine/bitmap.h"

#include "engine/log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

// Takes ownership of the loaded surface and frees it whether or not the conversion succeeds, so
// the caller must not use it afterwards.
std::optional<Bitmap> from_surface(SDL_Surface* loaded) {
    // RGBA32 names a byte order, not a packed integer: the bytes lie as R, G, B, A on any machine,
    // which the plain copy below depends on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        log_error(std::string("Bitmap: cannot convert image: ") + SDL_GetError());
        return std::nullopt;
    }
    Bitmap bitmap(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because SDL may pad its rows: pitch can be larger than w * 4, while Bitmap
    // rows have no gaps.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(bitmap.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return bitmap;
}

}  // namespace

Bitmap::Bitmap(int width, int height, Color32 fill)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
    // Sized from the clamped members, not the parameters: a size of -5 by 10 becomes 0 by 10 with
    // no bytes. The cast comes first so that the product is computed in std::size_t.
    pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
        pixels_[i + 3] = fill.a;
    }
}

Color32 Bitmap::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    // Four bytes a pixel, rows without gaps: in a picture 10 wide, (3, 2) starts at byte (2 * 10 +
    // 3) * 4 = 92.
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Bitmap::set(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

void Bitmap::fill_rect(int x, int y, int width, int height, Color32 color) {
    // The loop bounds do the clipping: x = -2 with width 5 fills columns 0 to 2. A zero or
    // negative size fills nothing.
    for (int j = std::max(0, y); j < std::min(height_, y + height); ++j) {
        for (int i = std::max(0, x); i < std::min(width_, x + width); ++i)
            set(i, j, color);
    }
}

void Bitmap::paste(const Bitmap& source, int x, int y) {
    for (int j = 0; j < source.height_; ++j) {
        const int ty = y + j;
        if (ty < 0 || ty >= height_)
            continue;
        // The range of source columns that land inside. With a source 10 wide, a target 5 wide and
        // x = -3, from is 3 and to is 8, so source columns 3 to 7 land on columns 0 to 4.
        const int from = std::max(0, -x);
        const int to = std::min(source.width_, width_ - x);
        if (from >= to)
            continue;
        // Replaces all four channels, alpha included; nothing is blended.
        std::memcpy(&pixels_[(static_cast<std::size_t>(ty) * width_ + x + from) * 4],
                    &source.pixels_[(static_cast<std::size_t>(j) * source.width_ + from) * 4],
                    static_cast<std::size_t>(to - from) * 4);
    }
}

Bitmap Bitmap::flipped_vertically() const {
    Bitmap out(width_, height_);
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&out.pixels_[y * row], &pixels_[(height_ - 1 - y) * row], row);
    }
    return out;
}

std::optional<Bitmap> Bitmap::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        log_error("Bitmap: no image data");
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 hands the stream to SDL2_image, which closes it even when loading fails, so it must
    // not be closed here.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        log_error(std::string("Bitmap: cannot decode image: ") + IMG_GetError());
        return std::nullopt;
    }
    return from_surface(loaded);
}

std::optional<Bitmap> Bitmap::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log_error("Bitmap: cannot open " + file.string());
        return std::nullopt;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives no bytes and is refused by decode.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return decode(bytes);
}

std::vector<std::uint8_t> Bitmap::encode_png() const {
    if (empty()) {
        log_error("Bitmap: cannot encode an empty image");
        return {};
    }
    // The surface only borrows pixels_: freeing it leaves the bytes alone, and it must not outlive
    // this bitmap. SDL asks for a mutable pointer, hence the const_cast; saving only reads.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels_.data()), width_,
                                           height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log_error(std::string("Bitmap: cannot wrap pixels: ") + SDL_GetError());
        return {};
    }
    std::vector<std::uint8_t> out;
    // Room for the worst case: stored (uncompressed) blocks plus filter bytes and chunks.
    std::vector<std::uint8_t> buffer(pixels_.size() + pixels_.size() / 8 + 65536);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 leaves the stream open, so that its position can then tell how many bytes of the
    // buffer the PNG takes.
    if (rw && IMG_SavePNG_RW(surface, rw, 0) == 0) {
        const Sint64 written = SDL_RWtell(rw);
        if (written > 0)
            out.assign(buffer.begin(), buffer.begin() + written);
    } else {
        log_error(std::string("Bitmap: cannot encode PNG: ") + IMG_GetError());
    }
    if (rw)
        SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    return out;
}

bool Bitmap::save_png(const std::filesystem::path& file) const {
    const std::vector<std::uint8_t> png = encode_png();
    if (png.empty())
        return false;
    // The temp name is the whole file name plus ".tmp", in the same directory. Until the rename,
    // an existing picture stays as it was.
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        // The inner scope closes the stream, and so flushes it, before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(png.data()),
                       static_cast<std::streamsize>(png.size()))) {
            log_error("Bitmap: cannot write " + temp.string());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temp, file, error);
    if (error) {
        // Logged before the cleanup, since remove() overwrites the error code.
        log_error("Bitmap: cannot replace " + file.string() + ": " + error.message());
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

BitmapDifference compare(const Bitmap& a, const Bitmap& b, int tolerance) {
    BitmapDifference diff;
    diff.same_size = a.width() == b.width() && a.height() == b.height();
    // The counts stay 0 for pictures of different sizes, so look at same_size before reading them
    // as a match.
    if (!diff.same_size)
        return diff;
    const std::uint8_t* pa = a.data();
    const std::uint8_t* pb = b.data();
    for (std::size_t i = 0; i < a.byte_size(); i += 4) {
        // A pixel is judged by its worst channel: deltas of 3, 0, 7 and 0 give 7, which counts as
        // one differing pixel at tolerance 6 and as none at tolerance 7.
        int worst = 0;
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(pa[i + c] - pb[i + c]));
        diff.max_channel_delta = std::max(diff.max_channel_delta, worst);
        if (worst > tolerance)
            ++diff.differing_pixels;
    }
    return diff;
}

}  // namespace engine
