// Frame cost of core play: a shipped main level with 14 bottles (and its closed extra
// bottle) shown by the play controller and its bottle views, with two pours in flight and their
// effects (streams, rising effects, wobbling surfaces). Only frames in which both streams run are
// timed; between the pours the level restarts untimed. Per frame: draw calls, CPU time of update
// plus render submission, and the process's resident memory.
//   null:  the null device, so the time is the game's and the engine's own work.
//   gles3: the offscreen OpenGL ES device. The iteration time is the whole frame handed to
//          the driver; in_driver_us is the part spent inside the device's submission (the
//          software renderer's vertex, binning and raster work), and cpu_us is the frame
//          without it. rss_driver_mb is what opening the driver added.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "bundles/bundle_backed_assets.h"
#include "bundles/bundle_system.h"
#include "bundles/remote_manifest.h"
#include "engine/canvas.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/null_device.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/window.h"
#include "framework/audio_assets.h"
#include "framework/input_manager.h"
#include "framework/save_tool.h"
#include "framework/text_encrypt_util.h"
#include "meta/module_registry.h"
#include "play/bottle_look.h"
#include "play/ctr_water_bottle.h"
#include "play/ctr_water_flow.h"
#include "play/play_components.h"
#include "play/water_game_play.h"
#include "play/water_sprites.h"
#include "puzzle/model_hooks.h"
#include "puzzle/water_ani_const.h"
#include "puzzle/water_game_module.h"
#include "support/package_dir.h"
#include "support/temp_dir.h"
#include "ui/ui_components.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kBoardBottles = 14;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// Times the wrapped device's submissions.
class TimedDevice final : public engine::RenderDevice {
public:
    explicit TimedDevice(std::unique_ptr<engine::RenderDevice> device)
        : device_(std::move(device)) {}
    std::string_view name() const override { return device_->name(); }
    void submit(const engine::RenderPass& pass) override {
        const auto start = Clock::now();
        device_->submit(pass);
        seconds += seconds_since(start);
    }
    engine::Bitmap read_pixels(const engine::RenderTarget* target) override {
        return device_->read_pixels(target);
    }
    void collect_garbage() override { device_->collect_garbage(); }
    engine::DeviceCounters counters() const override { return device_->counters(); }

    double seconds = 0;

private:
    std::unique_ptr<engine::RenderDevice> device_;
};

class Progress : public game::IUserProgress {
public:
    int GetCurrentMainLevel() const override { return level; }
    int level = 1;
};

// The game's services, the play controller under a canvas laid out like the play screen,
// and the first shipped main level with 14 open bottles started on it.
class PlayBoard {
public:
    PlayBoard(std::unique_ptr<engine::RenderDevice> device, std::function<void()> beforeRender) {
        engine::set_log_echo(false);
        engine_ = std::make_unique<engine::Engine>();
        tweens_ = std::make_unique<engine::Tweens>(*engine_);
        input_ = std::make_unique<engine::Input>(*engine_);
        graphics_ = std::make_unique<engine::Graphics>(std::move(device));
        graphics_->attach(*engine_, std::move(beforeRender));
        StartServices();
        BuildBoard();
    }
    ~PlayBoard() {
        game::ModuleRegistry::Reset();
        game::ModelHooks::Reset();
        game::InputManger::Reset();
        input_.reset();
        tweens_.reset();
        // Views hold sprites of the bundles and of the stand-in atlas: both go before the
        // device.
        engine_.reset();
        game::WaterSprites::ClearCache();
        game::BottleLook::Reset();
        game::AudioAssets::Register(nullptr);
        engine::component_registry().set_sprite_source({});
        game::BundleSystem::Reset();
        game::SaveTool::Detach();
        graphics_.reset();
        ResetPlayStatics();
    }

    engine::Engine& engine() { return *engine_; }
    engine::Graphics& graphics() { return *graphics_; }
    bool ready() const { return game_ != nullptr && pours_.size() == 2; }
    int bottles() const { return game_ ? OpenBottles(*game_) : 0; }
    int views() const { return play_->ActiveBottleCount(); }
    int level() const { return progress_->level; }

    void Frames(int n) { engine_->advance_frames(n, kFrame); }

    // Starts the level afresh and both pours, and runs on until both streams fall.
    bool StartPours() {
        game_->Restart();
        play_->StartGame(*game_);
        Frames(2);
        for (const auto& [from, to] : pours_) {
            Tap(from);
            Frames(6);
            Tap(to);
        }
        for (int i = 0; i < 120 && ActiveStreams() < 2; ++i)
            Frames(1);
        return ActiveStreams() >= 2;
    }
    int ActiveStreams() const {
        int n = 0;
        for (std::size_t i = 0; i < flows_->child_count(); ++i)
            if (flows_->child(i).active_self())
                ++n;
        return n;
    }

private:
    static void ResetPlayStatics() {
        game::WaterGamePlay::ResetStatics();
        game::CtrWaterBottle::ResetStatics();
        game::WaterAniConst::ResetCache();
    }

    // What the game brings up before its first level, in the same order.
    void StartServices() {
        ResetPlayStatics();
        game::SaveTool::Attach(std::make_unique<engine::StoredSettings>(data_ / "settings.db"));
        game::TextEncryptUtil::SetResourceReader(
            game::PackageResourceReader(testing_support::PackageDir() / "resources"));
        game::InputManger::Init();
        game::BundleSystem::Start(testing_support::PackageDir(), data_.path());
        game::RemoteManifest::ModuleInit([] { return false; });
        game::RegisterBundleBackedAssets();
        game::RegisterUIComponents();
        game::RegisterPlayComponents();
        game::WaterSprites::UseBundles();
        auto progress = std::make_unique<Progress>();
        progress_ = progress.get();
        game::ModelHooks::SetUserProgress(std::move(progress));
        game::ModuleRegistry::InitModules();
    }

    void BuildBoard() {
        // As the play screen: a root canvas at the reference resolution, the controller
        // stretched over it.
        engine::Object& root = engine_->scene().create("CorePlay");
        auto& canvas = root.add_component<engine::Canvas>();
        canvas.set_sorting_order(10);
        canvas.set_reference_resolution({1080, 1920}, 0);
        engine::Object& board = root.create_child("WaterGamePlay");
        auto& rect = board.add_component<engine::RectTransform>();
        rect.set_anchors({0, 0}, {1, 1});
        rect.set_size_delta({0, 0});
        play_ = &board.add_component<game::WaterGamePlay>();
        play_->Init({});
        flows_ = board.find("Board/WaterFlow");

        game::WaterGameModule& module = game::ModuleRegistry::waterGame();
        module.SetPageOpener([this](game::WaterGame& g, bool) { play_->StartGame(g); });
        for (int level = 1; level <= 600 && !game_; ++level) {
            progress_->level = level;
            module.StartMainLevel(game::GameStartEntrance::ColdStart, "bench");
            game::WaterGame* g = module.Game();
            if (g && OpenBottles(*g) == kBoardBottles && FindPours(*g))
                game_ = g;
        }
        Frames(2);
    }

    // Closed extra bottles are shown but hold nothing yet.
    static int OpenBottles(const game::WaterGame& g) {
        return static_cast<int>(
            std::count_if(g.Bottles.begin(), g.Bottles.end(),
                          [](const game::BottleData& b) { return b.capacity > 0; }));
    }
    // Two pours with four different bottles that the rules allow on the opening board.
    bool FindPours(const game::WaterGame& g) {
        pours_.clear();
        std::vector<bool> used(g.Bottles.size(), false);
        for (std::size_t s = 0; s < g.Bottles.size() && pours_.size() < 2; ++s) {
            for (std::size_t t = 0; t < g.Bottles.size() && !used[s]; ++t) {
                const game::BottleData& source = g.Bottles[s];
                const game::BottleData& target = g.Bottles[t];
                if (s == t || used[t] || source.MovableTopCount() <= 0 ||
                    target.EmptyCount() <= 0 || !g.CanPour(target, source))
                    continue;
                used[s] = used[t] = true;
                pours_.emplace_back(static_cast<int>(s), static_cast<int>(t));
            }
        }
        return pours_.size() == 2;
    }

    void Tap(int bottle) {
        const game::CtrWaterBottle* view = play_->Bottle(bottle);
        const std::optional<engine::Vec2> p =
            view ? engine::Input::screen_point_of(view->clickAera->object()) : std::nullopt;
        if (p)
            input_->tap(*p);
        Frames(1);
    }

    testing_support::TempDir data_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Tweens> tweens_;
    std::unique_ptr<engine::Input> input_;
    std::unique_ptr<engine::Graphics> graphics_;
    Progress* progress_ = nullptr;
    game::WaterGamePlay* play_ = nullptr;
    engine::Object* flows_ = nullptr;
    game::WaterGame* game_ = nullptr;
    std::vector<std::pair<int, int>> pours_;
};

struct FrameFigures {
    double frames = 0;
    double draw_calls = 0;
    int max_draw_calls = 0;
    double pieces = 0;
    double vertices = 0;
    double in_driver = 0;
    double total = 0;

    void add(const engine::FrameStats& stats, double seconds, double driver) {
        ++frames;
        draw_calls += stats.draw_calls;
        max_draw_calls = std::max(max_draw_calls, stats.draw_calls);
        pieces += stats.pieces;
        vertices += stats.vertices;
        total += seconds;
        in_driver += driver;
    }
    void report(benchmark::State& state, const PlayBoard& board) const {
        const double n = std::max(frames, 1.0);
        state.counters["bottles"] = board.bottles();
        state.counters["views"] = board.views();
        state.counters["level"] = board.level();
        state.counters["draw_calls"] = draw_calls / n;
        state.counters["max_draw_calls"] = max_draw_calls;
        state.counters["pieces"] = pieces / n;
        state.counters["vertices"] = vertices / n;
        state.counters["in_driver_us"] = in_driver / n * 1e6;
        state.counters["cpu_us"] = (total - in_driver) / n * 1e6;
        state.counters["rss_mb"] = resident_mb();
    }
};

// One timed frame per iteration, always with both streams running.
void RunPouringFrames(benchmark::State& state, PlayBoard& board, TimedDevice* timer,
                      const std::function<void()>& afterFrame) {
    if (!board.ready()) {
        state.SkipWithError("no 14-bottle level with two pours");
        return;
    }
    FrameFigures figures;
    for (auto _ : state) {
        while (board.ActiveStreams() < 2) {
            if (!board.StartPours()) {
                state.SkipWithError("the pours did not start");
                return;
            }
        }
        const double driverBefore = timer ? timer->seconds : 0;
        const auto start = Clock::now();
        board.engine().run_frame(kFrame);
        const double seconds = seconds_since(start);
        state.SetIterationTime(seconds);
        figures.add(board.graphics().stats(), seconds, (timer ? timer->seconds : 0) - driverBefore);
        if (afterFrame)
            afterFrame();
    }
    figures.report(state, board);
}

void BM_PlayFrame_NullDevice(benchmark::State& state) {
    if (engine::Engine::has_current()) {
        state.SkipWithError("another benchmark keeps an engine alive");
        return;
    }
    engine::reset_screen();
    engine::screen().set_size(1080, 1920);
    {
        PlayBoard board(std::make_unique<engine::NullDevice>(), {});
        RunPouringFrames(state, board, nullptr, {});
    }
    engine::reset_screen();
}
BENCHMARK(BM_PlayFrame_NullDevice)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PlayFrame_OffscreenGles(benchmark::State& state) {
    if (engine::Engine::has_current()) {
        state.SkipWithError("another benchmark keeps an engine alive");
        return;
    }
    // The software renderer rasterises on the calling thread, inside the device's
    // submission, instead of on worker threads that would compete with the frame timed.
    // Only for this window: the other benchmarks keep the driver's default.
    const bool ownThreadSetting = !std::getenv("LP_NUM_THREADS");
    if (ownThreadSetting)
        setenv("LP_NUM_THREADS", "0", 1);
    engine::WindowOptions options;
    options.mode = engine::WindowMode::Offscreen;
    options.width = 540;
    options.height = 960;
    const double withoutWindow = resident_mb();
    auto window = engine::Window::open(options);
    auto device = window ? window->create_device() : nullptr;
    if (ownThreadSetting)
        unsetenv("LP_NUM_THREADS");
    if (!device) {
        state.SkipWithError("no OpenGL ES here");
        return;
    }
    // The GL driver's own share (the software renderer brings a compiler with it); the
    // first run's figure, before the driver had anything to keep.
    static const double driver = resident_mb() - withoutWindow;
    state.counters["rss_driver_mb"] = driver;
    {
        auto timed = std::make_unique<TimedDevice>(std::move(device));
        TimedDevice* timer = timed.get();
        PlayBoard board(std::move(timed), [&] { window->refresh_screen(); });
        RunPouringFrames(state, board, timer, [&] {
            // Shown outside the measured time.
            window->present();
        });
    }
    engine::reset_screen();
}
BENCHMARK(BM_PlayFrame_OffscreenGles)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
