// Frame cost of 50 labels on a 540 x 960 screen: laid out, shaped and drawn once and then
// unchanged, or every label's text changing every frame (a countdown on each). Reports the
// CPU time of update plus render submission per frame, draw calls and texture uploads per
// frame.
//   null:  the null device: the engine's own work (layout, shaping, atlas, meshes).
//   gles3: the offscreen OpenGL ES device, uploads included; the rasteriser finishes the
//          frame outside the measured time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/font_registry.h"
#include "engine/graphics.h"
#include "engine/label.h"
#include "engine/null_device.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/text_atlas.h"
#include "engine/window.h"

namespace {

// Changes its label's text every frame when asked to.
class Ticker : public engine::Cloneable<Ticker> {
public:
    engine::Label* label = nullptr;
    bool changing = false;
    int count = 0;

protected:
    void update() override {
        if (changing)
            label->set_text("Level <color=#FFD040>" + std::to_string(++count) + "</color> coins");
    }
};

void build(engine::Scene& scene, bool changing) {
    auto& root = scene.create("RootCanvas");
    root.add_component<engine::Canvas>().set_reference_resolution({1080, 1920}, 0);
    for (int i = 0; i < 50; ++i) {
        auto& object = root.create_child("label");
        auto& rt = object.add_component<engine::RectTransform>();
        rt.set_anchors({(i % 5 + 0.5f) / 5, (i / 5 + 0.5f) / 10},
                       {(i % 5 + 0.5f) / 5, (i / 5 + 0.5f) / 10});
        rt.set_size_delta({200, 80});
        auto& label = object.add_component<engine::Label>();
        label.set_text("Level <color=#FFD040>" + std::to_string(i) + "</color> coins");
        label.set_font_size(36);
        label.set_wrap(true);
        label.set_alignment(engine::TextAlignX::Center, engine::TextAlignY::Middle);
        auto& ticker = object.add_component<Ticker>();
        ticker.label = &label;
        ticker.changing = changing;
        ticker.count = i * 1000;
    }
}

void report(benchmark::State& state, engine::Graphics& graphics, std::uint64_t uploads) {
    state.counters["draw_calls"] = graphics.stats().draw_calls;
    state.counters["uploads_per_frame"] =
        static_cast<double>(graphics.device().counters().texture_uploads - uploads) /
        static_cast<double>(state.iterations());
}

void BM_LabelsFrame_NullDevice(benchmark::State& state) {
    engine::reset_screen();
    engine::reset_fonts();
    engine::reset_text_atlas();
    {
        engine::Engine engine;
        engine::Graphics graphics(std::make_unique<engine::NullDevice>());
        graphics.attach(engine);
        build(engine.scene(), state.range(0) != 0);
        engine.advance_frames(2);
        for (auto _ : state)
            engine.run_frame(1.0 / 60);
        report(state, graphics, 0);
    }
    engine::reset_text_atlas();
}
BENCHMARK(BM_LabelsFrame_NullDevice)
    ->ArgName("changing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

void BM_LabelsFrame_OffscreenGles(benchmark::State& state) {
    engine::WindowOptions options;
    options.mode = engine::WindowMode::Offscreen;
    auto window = engine::Window::open(options);
    auto device = window ? window->create_device() : nullptr;
    if (!device) {
        state.SkipWithError("no OpenGL ES here");
        return;
    }
    engine::reset_fonts();
    engine::reset_text_atlas();
    {
        engine::Engine engine;
        engine::Graphics graphics(std::move(device));
        graphics.attach(engine, [&] { window->refresh_screen(); });
        build(engine.scene(), state.range(0) != 0);
        engine.advance_frames(2);
        const std::uint64_t uploads = graphics.device().counters().texture_uploads;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            engine.run_frame(1.0 / 60);
            const auto end = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            window->present();
            benchmark::DoNotOptimize(graphics.read_screen().width());
        }
        report(state, graphics, uploads);
    }
    engine::reset_text_atlas();
    engine::reset_screen();
}
BENCHMARK(BM_LabelsFrame_OffscreenGles)
    ->ArgName("changing")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One label of a 60-word paragraph, wrapped and best fit between 10 and 40 in 400 x 300,
// laid out, shaped and put in the atlas again: the hitch when a long text changes.
void BM_LabelParagraphBestFit(benchmark::State& state) {
    engine::reset_fonts();
    engine::reset_text_atlas();
    {
        engine::Scene scene;
        auto& root = scene.create("RootCanvas");
        root.add_component<engine::Canvas>();
        auto& object = root.create_child("label");
        object.add_component<engine::RectTransform>().set_size_delta({400, 300});
        auto& label = object.add_component<engine::Label>();
        label.set_wrap(true);
        label.set_best_fit(true, 10, 40);
        std::string text;
        for (int i = 0; i < 60; ++i)
            text += i % 7 == 3 ? "<color=#FFD040>bottles</color> " : "water ";
        int round = 0;
        for (auto _ : state) {
            label.set_text(text + std::to_string(++round));
            benchmark::DoNotOptimize(label.line_count());
        }
        state.counters["font_size"] = label.used_font_size();
        state.counters["lines"] = label.line_count();
    }
    engine::reset_text_atlas();
}
BENCHMARK(BM_LabelParagraphBestFit)->Unit(benchmark::kMicrosecond);

}  // namespace
