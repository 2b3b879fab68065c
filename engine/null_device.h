#pragma once
// A device that draws nothing: it counts passes and draw calls and keeps the last pass's
// draw calls for tests to inspect. Reads give transparent pictures of the right size.

#include "engine/render_device.h"

#include <vector>

namespace engine {

class NullDevice final : public RenderDevice {
public:
    std::string_view name() const override { return "null"; }
    void submit(const RenderPass& pass) override;
    Bitmap read_pixels(const RenderTarget* target) override;
    void collect_garbage() override {}
    DeviceCounters counters() const override { return counters_; }

    // The draw calls of the last pass submitted to the screen.
    const std::vector<DrawBatch>& last_screen_batches() const { return screen_batches_; }

private:
    DeviceCounters counters_;
    std::vector<DrawBatch> screen_batches_;
    Vec2 screen_size_;
};

}  // namespace engine
