#pragma once
// CPU-side RGBA pictures (8 bits a channel, straight alpha, rows top to bottom): what
// textures are made from, what frame captures return, and PNG files.

#include "engine/math2d.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class Bitmap {
public:
    Bitmap() = default;
    // Negative sizes are taken as 0.
    Bitmap(int width, int height, Color32 fill = {0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // (x, y) from the top-left corner; reads outside give transparent black.
    Color32 at(int x, int y) const;
    // Writes outside are ignored.
    void set(int x, int y, Color32 color);
    void fill_rect(int x, int y, int width, int height, Color32 color);
    // Copies `source` with its top-left corner at (x, y), clipped.
    void paste(const Bitmap& source, int x, int y);
    // A copy with the rows in reverse order.
    Bitmap flipped_vertically() const;

    std::uint8_t* data() { return pixels_.data(); }
    const std::uint8_t* data() const { return pixels_.data(); }
    std::size_t byte_size() const { return pixels_.size(); }

    // nullopt (logged) when the bytes are not an image SDL2_image can read.
    static std::optional<Bitmap> decode(std::span<const std::uint8_t> bytes);
    static std::optional<Bitmap> load(const std::filesystem::path& file);
    // Empty on failure (logged).
    std::vector<std::uint8_t> encode_png() const;
    // Writes through a temp file and a rename; false on failure (logged).
    bool save_png(const std::filesystem::path& file) const;

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// How far two pictures of the same size are apart.
struct BitmapDifference {
    bool same_size = false;
    // Pixels with a channel more than the tolerance apart.
    int differing_pixels = 0;
    int max_channel_delta = 0;
};
BitmapDifference compare(const Bitmap& a, const Bitmap& b, int tolerance);

}  // namespace engine
