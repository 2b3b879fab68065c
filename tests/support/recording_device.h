#pragma once
// A device that keeps what the last screen pass drew: its draw calls and the corners of
// every triangle drawn, in world units. For tests of what is drawn where, without GL.

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/bitmap.h"
#include "engine/draw_list.h"
#include "engine/math2d.h"
#include "engine/render_device.h"

namespace testing_support {

class RecordingDevice final : public engine::RenderDevice {
public:
    std::string_view name() const override { return "recording"; }
    void submit(const engine::RenderPass& pass) override {
        ++counters_.passes;
        if (pass.target)
            return;
        draw_calls = static_cast<int>(pass.batches.size());
        points.clear();
        for (const engine::DrawBatch& batch : pass.batches) {
            for (std::uint32_t i = 0; i < batch.index_count; ++i)
                points.push_back(pass.vertices[pass.indices[batch.first_index + i]].position);
        }
    }
    engine::Bitmap read_pixels(const engine::RenderTarget*) override { return {}; }
    void collect_garbage() override {}
    engine::DeviceCounters counters() const override { return counters_; }

    // Whether some drawn triangle corner lies strictly inside `area`.
    bool draws_inside(const engine::Rect& area) const {
        for (const engine::Vec2 p : points) {
            if (p.x > area.x && p.y > area.y && p.x < area.x + area.width &&
                p.y < area.y + area.height)
                return true;
        }
        return false;
    }
    // The bounds of everything drawn (empty when nothing is).
    engine::Rect drawn_bounds() const {
        if (points.empty())
            return {};
        engine::Vec2 lo = points[0], hi = points[0];
        for (const engine::Vec2 p : points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        return engine::Rect::from_min_max(lo, hi);
    }

    int draw_calls = 0;
    std::vector<engine::Vec2> points;

private:
    engine::DeviceCounters counters_;
};

}  // namespace testing_support
