#pragma once
// The drawing backend: takes passes of world-space triangles in merged draw calls and
// puts them on the screen or into render targets. The OpenGL ES device draws real pixels
// (in a window, or offscreen on a software renderer); the null device only counts, for
// logic tests without a GPU.

#include "engine/bitmap.h"
#include "engine/camera.h"
#include "engine/draw_list.h"
#include "engine/math2d.h"
#include "engine/mesh_builder.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace engine {

class RenderTarget;
class Shader;

struct RenderPass {
    // Null: the screen.
    const RenderTarget* target = nullptr;
    // World to output; its pixel size is the output's size.
    View view;
    bool clear = true;
    Color clear_color = Color::black();
    // False draws every batch without blending (copies).
    bool blend = true;
    std::span<const Vertex> vertices;
    std::span<const std::uint32_t> indices;
    std::span<const DrawBatch> batches;
};

// Totals since the device was made.
struct DeviceCounters {
    std::uint64_t passes = 0;
    std::uint64_t draw_calls = 0;
    std::uint64_t texture_uploads = 0;
    // Vertex and index buffer stores made; the same ones are rewritten while they fit.
    std::uint64_t buffer_stores = 0;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual std::string_view name() const = 0;
    virtual void submit(const RenderPass& pass) = 0;
    // The pixels of the screen (null) or of a target, rows top to bottom.
    virtual Bitmap read_pixels(const RenderTarget* target) = 0;
    // Frees the device's copies of textures and targets that no longer exist.
    virtual void collect_garbage() = 0;
    virtual DeviceCounters counters() const = 0;
    // Whether the device can draw with `shader` (a GL program that compiles and links).
    virtual bool supports(const Shader& /*shader*/) { return true; }
};

}  // namespace engine
