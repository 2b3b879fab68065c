#pragma once
// A full board in play, for the frame-cost benchmark and the draw-call budget test: the
// first shipped main level with 14 open bottles on the real play controller, and two
// pours ready to start. Header-only: only executables that link the play layer use it.

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "bundles/bundle_backed_assets.h"
#include "bundles/bundle_system.h"
#include "bundles/remote_manifest.h"
#include "engine/canvas.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/rect_transform.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "framework/audio_assets.h"
#include "framework/base_module.h"
#include "framework/input_manager.h"
#include "framework/save_tool.h"
#include "framework/text_encrypt_util.h"
#include "meta/module_registry.h"
#include "play/bottle_look.h"
#include "play/ctr_water_bottle.h"
#include "play/play_components.h"
#include "play/water_game_play.h"
#include "play/water_sprites.h"
#include "puzzle/model_hooks.h"
#include "puzzle/water_ani_const.h"
#include "puzzle/water_game_module.h"
#include "support/package_dir.h"
#include "support/temp_dir.h"
#include "ui/ui_components.h"

namespace testing_support {

// The player's current main level, set by the board while it looks for its level.
class BoardProgress : public game::IUserProgress {
public:
    int GetCurrentMainLevel() const override { return level; }
    int level = 1;
};

// The game's services, the play controller under a canvas laid out like the play screen,
// and the first shipped main level with 14 open bottles started on it, with two pours
// between four different bottles that its rules allow.
class PouringBoard {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int kBoardBottles = 14;

    PouringBoard(std::unique_ptr<engine::RenderDevice> device,
                 std::function<void()> beforeRender = {}) {
        engine_ = std::make_unique<engine::Engine>();
        tweens_ = std::make_unique<engine::Tweens>(*engine_);
        input_ = std::make_unique<engine::Input>(*engine_);
        graphics_ = std::make_unique<engine::Graphics>(std::move(device));
        graphics_->attach(*engine_, std::move(beforeRender));
        StartServices();
        BuildBoard();
    }
    ~PouringBoard() {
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
    game::WaterGamePlay& play() { return *play_; }
    game::WaterGame* game() { return game_; }
    const std::vector<std::pair<int, int>>& pours() const { return pours_; }
    // The parent of the pour streams; a stream shows while its object is active.
    const engine::Object& flows() const { return *flows_; }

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
    // A tap on the bottle's hit area, handled in the next frame; false when it is off screen.
    bool Tap(int bottle) {
        const game::CtrWaterBottle* view = play_->Bottle(bottle);
        const std::optional<engine::Vec2> p =
            view ? engine::Input::screen_point_of(view->clickAera->object()) : std::nullopt;
        if (p)
            input_->tap(*p);
        Frames(1);
        return p.has_value();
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
            game::PackageResourceReader(PackageDir() / "resources"));
        game::InputManger::Init();
        game::BundleSystem::Start(PackageDir(), data_.path());
        game::RemoteManifest::ModuleInit([] { return false; });
        game::RegisterBundleBackedAssets();
        game::RegisterUIComponents();
        game::RegisterPlayComponents();
        game::WaterSprites::UseBundles();
        auto progress = std::make_unique<BoardProgress>();
        progress_ = progress.get();
        game::ModelHooks::SetUserProgress(std::move(progress));
        game::BaseModule::StartRoutine(game::ModuleRegistry::InitModules());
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
            module.StartMainLevel(game::GameStartEntrance::ColdStart, "board");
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

    TempDir data_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Tweens> tweens_;
    std::unique_ptr<engine::Input> input_;
    std::unique_ptr<engine::Graphics> graphics_;
    BoardProgress* progress_ = nullptr;
    game::WaterGamePlay* play_ = nullptr;
    engine::Object* flows_ = nullptr;
    game::WaterGame* game_ = nullptr;
    std::vector<std::pair<int, int>> pours_;
};

}  // namespace testing_support
