#pragma once
// A render device that times the wrapped device's submissions: on the software
// renderer most of that is the rasteriser's own vertex and binning work, done on the
// calling thread, so benchmarks report it apart from the engine's own time.

#include <chrono>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/render_device.h"

namespace testing_support {

class TimedDevice final : public engine::RenderDevice {
public:
    explicit TimedDevice(std::unique_ptr<engine::RenderDevice> device)
        : device_(std::move(device)) {}
    std::string_view name() const override { return device_->name(); }
    void submit(const engine::RenderPass& pass) override {
        const auto start = std::chrono::steady_clock::now();
        device_->submit(pass);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    engine::Bitmap read_pixels(const engine::RenderTarget* target) override {
        return device_->read_pixels(target);
    }
    void collect_garbage() override { device_->collect_garbage(); }
    engine::DeviceCounters counters() const override { return device_->counters(); }
    bool supports(const engine::Shader& shader) override { return device_->supports(shader); }

    // Time spent in the wrapped device's submit.
    double seconds = 0;

private:
    std::unique_ptr<engine::RenderDevice> device_;
};

}  // namespace testing_support
