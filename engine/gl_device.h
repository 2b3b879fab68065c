#pragma once
// The OpenGL ES 3.0 device. It draws into whatever context is current when it is made
// (the window's) and must be used and destroyed with that context current.

#include "engine/render_device.h"

#include <memory>

namespace engine {

class GlDevice final : public RenderDevice {
public:
    // nullptr (logged) when no OpenGL ES 3.0 context is current.
    static std::unique_ptr<GlDevice> create();
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    std::string_view name() const override { return "gles3"; }
    void submit(const RenderPass& pass) override;
    Bitmap read_pixels(const RenderTarget* target) override;
    void collect_garbage() override;
    DeviceCounters counters() const override;
    bool supports(const Shader& shader) override;

    struct State;

private:
    explicit GlDevice(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace engine
