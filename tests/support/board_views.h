#pragma once
// A play controller on a bare board, driven on the fixed-step clock, with its templates,
// clips and rigs read from the package's bundle files. For tests of the bottle views and
// what they carry; a derived fixture sets the level's bottles and calls Start.
// Header-only: only executables that link the play layer use it.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundles/bundle_system.h"
#include "engine/bundle_file.h"
#include "engine/engine.h"
#include "engine/rect_transform.h"
#include "engine/tween.h"
#include "framework/input_manager.h"
#include "play/bottle_look.h"
#include "play/core_play_services.h"
#include "play/ctr_water_bottle.h"
#include "play/play_assets.h"
#include "play/play_components.h"
#include "play/water_game_play.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game.h"
#include "support/package_dir.h"
#include "support/package_sprites.h"

namespace testing_support {

class BoardViewsTest : public testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        game::RegisterPlayComponents();
        sprites_.Install();
        game::PlayAssets::SetSource(
            [this](const std::string& id, const std::string& name, engine::AssetType type) {
                engine::Bundle* bundle = BundleOf(id);
                return bundle ? bundle->load_asset(name, type) : engine::AssetHandle();
            });
        game::CorePlayServices::Reset();
        game::InputManger::Reset();
        game::WaterGamePlay::ResetStatics();
        game::CtrWaterBottle::ResetStatics();
        engine::Object& root = engine_.scene().create("board");
        root.add_component<engine::RectTransform>().set_size_delta({1080, 1920});
        play_ = &root.add_component<game::WaterGamePlay>();
        play_->Init(Page());
    }
    void TearDown() override {
        // The views asked the bottle module for their kinds: its loaders and caches go,
        // so a later board in this process loads its own.
        game::BundleSystem::Reset();
        game::BottleLook::Reset();
        game::PuzzleModules::Reset();
        game::PlayAssets::SetSource(nullptr);
        game::CorePlayServices::Reset();
        game::InputManger::Reset();
    }
    // What the controller may ask of the page above it.
    virtual game::GamePlayPage Page() { return {}; }

    engine::Bundle* BundleOf(const std::string& id) {
        auto it = bundles_.find(id);
        if (it == bundles_.end())
            it = bundles_
                     .emplace(id, engine::Bundle::load_from_file(
                                      PackageDir() / "bundles" / (id + ".u3d"),
                                      engine::kBundleFileHeaderSize))
                     .first;
        return it->second.get();
    }

    void Start(std::vector<game::BottleData> bottles) {
        game_.Bottles = std::move(bottles);
        play_->StartGame(game_);
        Frames(2);
    }
    game::CtrWaterBottle& View(int i) { return *play_->Bottle(i); }
    void Frames(int n) { engine_.advance_frames(n, kFrame); }
    void Wait(double seconds) { Frames(static_cast<int>(std::ceil(seconds / kFrame))); }

    engine::Engine engine_;
    engine::Tweens tweens_{engine_};
    PackageSprites sprites_;
    std::map<std::string, std::unique_ptr<engine::Bundle>> bundles_;
    game::WaterGame game_;
    game::WaterGamePlay* play_ = nullptr;
};

}  // namespace testing_support
