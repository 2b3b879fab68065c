// Frame cost of a full board: 16 bottles (each a mask over a stack of six sprites and two
// labels, laid out in the page's rect transforms) and 200 UI images on a 540 x 960 screen. One
// bottle tilts and its water moves every frame. Reports the CPU time of update plus render
// submission per frame and the draw calls per frame.
//   null:  the null device, so the time is the engine's own (walk, sort, merge, meshes).
//   gles3: the offscreen OpenGL ES device; the time covers the engine's work and handing
//          the frame to the driver, not the software rasteriser finishing it. The driver
//          does its vertex and binning work while it is handed draws: in_driver_us is the
//          time spent in the device's submission, so the engine's own share is the frame
//          time minus that.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/font_registry.h"
#include "engine/graphics.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/null_device.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_renderer.h"
#include "engine/text_atlas.h"
#include "engine/window.h"
#include "support/timed_device.h"

namespace {

using engine::Color;
using engine::Vec2;
using testing_support::TimedDevice;

const engine::Atlas& atlas() {
    static const engine::Atlas atlas = [] {
        std::vector<engine::SpriteSource> sources;
        for (const char* name : {"back", "bottom", "water", "border", "mask", "tile"}) {
            sources.push_back({name, engine::Bitmap(16, 32, {255, 255, 255, 255})});
        }
        sources[3].border = {4, 4, 4, 4};
        return *engine::Atlas::pack(std::move(sources), 256);
    }();
    return atlas;
}

// Tilts its object to and fro, as a pouring bottle does, and moves the water surface.
class Tilt : public engine::Cloneable<Tilt> {
public:
    engine::RectTransform* bottle = nullptr;
    engine::Transform* surface = nullptr;

protected:
    void update() override {
        phase_ += 0.05f;
        bottle->set_local_rotation(40 * std::sin(phase_));
        surface->set_local_position({0, 10 * std::sin(phase_ * 2), 0});
    }

private:
    float phase_ = 0;
};

engine::SpriteRenderer& sprite(engine::Object& parent, const char* name, Vec2 at, Vec2 size,
                               int order) {
    auto& object = parent.create_child(name);
    auto& t = object.add_component<engine::Transform>();
    t.set_local_position({at.x, at.y, 0});
    t.set_local_scale({100, 100, 1});
    auto& r = object.add_component<engine::SpriteRenderer>();
    r.set_sprite(*atlas().find(name));
    r.set_draw_mode(engine::SpriteDrawMode::Sliced);
    r.set_size(size / 100.0f);
    r.set_sorting_order(order);
    return r;
}

void label(engine::Object& parent, std::string text, float y) {
    auto& object = parent.create_child("label");
    auto& rt = object.add_component<engine::RectTransform>();
    rt.set_anchored_position({0, y});
    rt.set_size_delta({140, 40});
    auto& l = object.add_component<engine::Label>();
    l.set_text(std::move(text));
    l.set_font_size(28);
    l.set_alignment(engine::TextAlignX::Center, engine::TextAlignY::Middle);
}

void build_board(engine::Scene& scene) {
    auto& root = scene.create("RootCanvas");
    root.add_component<engine::Canvas>().set_reference_resolution({1080, 1920}, 0);
    auto& page = root.create_child("PageCorePlay");
    page.add_component<engine::RectTransform>().set_anchors({0, 0}, {1, 1});
    page.get_component<engine::RectTransform>()->set_size_delta({0, 0});
    page.add_component<engine::Canvas>().set_override_sorting(true);
    page.get_component<engine::Canvas>()->set_sorting_order(900);

    auto& centre = page.create_child("waterGameCenter");
    auto& centre_rt = centre.add_component<engine::RectTransform>();
    centre_rt.set_anchors({0, 0}, {1, 1});
    centre_rt.set_offset_min({40, 300});
    centre_rt.set_offset_max({-40, -300});
    for (int i = 0; i < 16; ++i) {
        auto& bottle = centre.create_child("bottle");
        auto& rt = bottle.add_component<engine::RectTransform>();
        rt.set_anchors({0.125f + 0.25f * (i % 4), 0.125f + 0.25f * (i / 4)},
                       {0.125f + 0.25f * (i % 4), 0.125f + 0.25f * (i / 4)});
        rt.set_size_delta({120, 260});
        auto& turn = bottle.create_child("rotationTrans");
        auto& turn_rt = turn.add_component<engine::RectTransform>();
        turn_rt.set_size_delta({120, 260});
        const int base = 1000 + i * 26;
        sprite(turn, "back", {0, 0}, {120, 260}, base);
        sprite(turn, "bottom", {0, -110}, {100, 30}, base);
        auto& mask_object = turn.create_child("waterMask");
        mask_object.add_component<engine::Transform>().set_local_scale({100, 100, 1});
        auto& mask = mask_object.add_component<engine::SpriteMask>();
        mask.set_sprite(*atlas().find("mask"));
        mask.set_draw_mode(engine::SpriteDrawMode::Sliced);
        mask.set_size({1.1f, 2.5f});
        mask.set_range(base, base + 22);
        engine::SpriteRenderer* top = nullptr;
        for (int layer = 0; layer < 3; ++layer) {
            top = &sprite(turn, "water", {0, -80.0f + layer * 60}, {300, 60}, base + 1 + layer);
            top->set_mask_interaction(engine::MaskInteraction::VisibleInsideMask);
            top->set_color(Color{0.2f * layer, 0.6f, 1, 1});
        }
        sprite(turn, "border", {0, 0}, {124, 264}, base + 26);
        label(bottle, "Bottle " + std::to_string(i + 1), 160);
        label(bottle, "<color=#FFD040>3</color> / 4", -160);
        if (i == 5) {
            auto& tilt = bottle.add_component<Tilt>();
            tilt.bottle = &turn_rt;
            tilt.surface = engine::Transform::of(top->object());
        }
    }
    // UI: a 10 x 20 grid of images over the page.
    for (int i = 0; i < 200; ++i) {
        auto& object = page.create_child("ui");
        auto& rt = object.add_component<engine::RectTransform>();
        rt.set_anchors({(i % 10 + 0.5f) / 10, (i / 10 + 0.5f) / 20},
                       {(i % 10 + 0.5f) / 10, (i / 10 + 0.5f) / 20});
        rt.set_size_delta({60, 60});
        auto& image = object.add_component<engine::Image>();
        image.set_sprite(*atlas().find("tile"));
        image.set_color(Color{1, 1, 1, 0.5f});
    }
}

void report(benchmark::State& state, const engine::Graphics& graphics) {
    state.counters["draw_calls"] = graphics.stats().draw_calls;
    state.counters["pieces"] = graphics.stats().pieces;
    state.counters["vertices"] = graphics.stats().vertices;
}

// Labels share the process's fonts and text atlas: each benchmark starts them afresh.
void reset_text() {
    engine::reset_fonts();
    engine::reset_text_atlas();
}

void BM_BoardFrame_NullDevice(benchmark::State& state) {
    engine::reset_screen();
    reset_text();
    {
        engine::Engine engine;
        engine::Graphics graphics(std::make_unique<engine::NullDevice>());
        graphics.attach(engine);
        build_board(engine.scene());
        engine.advance_frames(2);
        for (auto _ : state)
            engine.run_frame(1.0 / 60);
        report(state, graphics);
    }
    // The atlas's texture belongs to this device.
    engine::reset_text_atlas();
}
BENCHMARK(BM_BoardFrame_NullDevice)->Unit(benchmark::kMicrosecond);

void BM_BoardFrame_OffscreenGles(benchmark::State& state) {
    engine::WindowOptions options;
    options.mode = engine::WindowMode::Offscreen;
    auto window = engine::Window::open(options);
    auto device = window ? window->create_device() : nullptr;
    if (!device) {
        state.SkipWithError("no OpenGL ES here");
        return;
    }
    reset_text();
    {
        auto timed = std::make_unique<TimedDevice>(std::move(device));
        TimedDevice* timer = timed.get();
        engine::Engine engine;
        engine::Graphics graphics(std::move(timed));
        graphics.attach(engine, [&] { window->refresh_screen(); });
        build_board(engine.scene());
        engine.advance_frames(2);
        timer->seconds = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            engine.run_frame(1.0 / 60);
            const auto end = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            // The rasteriser finishes the frame outside the measured time.
            window->present();
            benchmark::DoNotOptimize(graphics.read_screen().width());
        }
        report(state, graphics);
        const double frames = static_cast<double>(state.iterations());
        state.counters["in_driver_us"] = timer->seconds / frames * 1e6;
    }
    engine::reset_text_atlas();
    engine::reset_screen();
}
BENCHMARK(BM_BoardFrame_OffscreenGles)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
