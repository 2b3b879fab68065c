// The draw calls of a full board: a shipped level with 14 bottles (and its closed extra
// bottle) on the play controller, at rest
// and with two pours in flight, counted by the recording device. A change that stops the
// bottles' pieces merging across bottles shows here long before anyone sees a slow phone.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "framework/audio_assets.h"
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
#include "support/recording_device.h"
#include "support/temp_dir.h"
#include "ui/ui_components.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kBoardBottles = 14;
constexpr int kDrawCallBudget = 40;

class Progress : public game::IUserProgress {
public:
    int GetCurrentMainLevel() const override { return level; }
    int level = 1;
};

class FrameBudgetTest : public testing::Test {
protected:
    void SetUp() override {
        engine::reset_screen();
        engine::screen().set_size(1080, 1920);
        auto device = std::make_unique<testing_support::RecordingDevice>();
        drawn_ = device.get();
        graphics_ = std::make_unique<engine::Graphics>(std::move(device));
        graphics_->attach(engine_);
        ResetPlayStatics();
        // What the game brings up before its first level, in the same order.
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
        BuildBoard();
    }
    void TearDown() override {
        game::ModuleRegistry::Reset();
        game::ModelHooks::Reset();
        game::InputManger::Reset();
        engine_.scene().destroy_everything();
        game::WaterSprites::ClearCache();
        game::BottleLook::Reset();
        game::AudioAssets::Register(nullptr);
        engine::component_registry().set_sprite_source({});
        game::BundleSystem::Reset();
        game::SaveTool::Detach();
        ResetPlayStatics();
        engine::reset_screen();
    }
    static void ResetPlayStatics() {
        game::WaterGamePlay::ResetStatics();
        game::CtrWaterBottle::ResetStatics();
        game::WaterAniConst::ResetCache();
    }

    // The play controller stretched over a root canvas, as on the play screen, showing the
    // first shipped main level with 14 open bottles that has two pours between four bottles.
    void BuildBoard() {
        engine::Object& root = engine_.scene().create("CorePlay");
        root.add_component<engine::Canvas>().set_reference_resolution({1080, 1920}, 0);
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
            module.StartMainLevel(game::GameStartEntrance::ColdStart, "budget");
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

    void Frames(int n) { engine_.advance_frames(n, kFrame); }
    void Tap(int bottle) {
        const std::optional<engine::Vec2> p =
            engine::Input::screen_point_of(play_->Bottle(bottle)->clickAera->object());
        ASSERT_TRUE(p.has_value()) << bottle;
        input_.tap(*p);
    }
    static int ActiveChildren(const engine::Object& parent) {
        int n = 0;
        for (std::size_t i = 0; i < parent.child_count(); ++i)
            n += parent.child(i).active_self() ? 1 : 0;
        return n;
    }

    testing_support::TempDir data_;
    engine::Engine engine_;
    engine::Tweens tweens_{engine_};
    engine::Input input_{engine_};
    testing_support::RecordingDevice* drawn_ = nullptr;
    std::unique_ptr<engine::Graphics> graphics_;
    Progress* progress_ = nullptr;
    game::WaterGamePlay* play_ = nullptr;
    engine::Object* flows_ = nullptr;
    game::WaterGame* game_ = nullptr;
    std::vector<std::pair<int, int>> pours_;
};

TEST_F(FrameBudgetTest, FullBoardStaysWithinTheDrawCallBudgetAtRestAndWhilePouring) {
    ASSERT_NE(game_, nullptr) << "no shipped 14-bottle level with two pours";
    ASSERT_GE(play_->ActiveBottleCount(), kBoardBottles);
    const int atRest = drawn_->draw_calls;
    EXPECT_GT(atRest, 0);
    EXPECT_LE(atRest, kDrawCallBudget);

    // Both pours start, one right after the other; every frame until they are done counts.
    int worst = atRest;
    int bothStreams = 0;
    int bothReceiving = 0;
    auto receiving = [&](int bottle) { return play_->Bottle(bottle)->PouringInFrom > 0; };
    auto frame = [&] {
        Frames(1);
        worst = std::max(worst, drawn_->draw_calls);
        if (ActiveChildren(*flows_) >= 2) {
            ++bothStreams;
            bothReceiving += receiving(pours_[0].second) && receiving(pours_[1].second) ? 1 : 0;
        }
    };
    for (const auto& [from, to] : pours_) {
        Tap(from);
        for (int i = 0; i < 6; ++i)
            frame();
        Tap(to);
        frame();
    }
    for (int i = 0; i < 180; ++i)
        frame();
    // The pours really ran together, with their effects.
    EXPECT_GT(bothStreams, 5);
    EXPECT_GT(bothReceiving, 0);
    EXPECT_LE(worst, kDrawCallBudget);
    EXPECT_EQ(game_->Stats.moveWaterStep, 2);
    RecordProperty("draw_calls_at_rest", atRest);
    RecordProperty("draw_calls_worst", worst);
}

}  // namespace
