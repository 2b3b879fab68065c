// Flying coins over the running game's play page: a gain held back from display is shown by a
// burst that lands on the page's coin display, which counts up as the first coin lands.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/label.h"
#include "meta/module_registry.h"
#include "meta/user_property_module.h"
#include "play/ctr_default_coin_target.h"
#include "play/fly_coin.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "play/water_hooks.h"
#include "support/core_play_session.h"
#include "ui/ui_manager.h"

namespace {

// Hands out a reference to the live record, so each call sees the current balance and what is held
// back from display.
game::SingleUserDataForLogEvent& Coins() {
    return game::ModuleRegistry::userProperty().coinData;
}

// The sounds asked for, by asset name.
class HeardAudio : public game::IGameAudio {
public:
    // Writes into the caller's vector, which must live as long as this object is installed.
    explicit HeardAudio(std::vector<std::string>& heard) : heard_(heard) {}
    void PlaySound(const game::AudioAddress& address) override {
        heard_.push_back(address.assetName);
    }
    void Vibrate(game::VibrateStrength) override {}

private:
    std::vector<std::string>& heard_;
};

class FlyCoinTest : public testing_support::CorePlayFixture {
public:
    void SetUp() override {
        CorePlayFixture::SetUp();
        if (!Started())
            return;
        testing_support::StartMainLevel(2);
        Wait(1.5);
        target_ = page_->Content()->coinTarget;
        // Flights land on whatever target the UI manager returns, so it has to be this page's for
        // the counter checks to mean anything.
        ASSERT_EQ(game::UIManager::TryGetCoinTarget(), target_);
    }
    // Removes the audio while heard_ still exists, since HeardAudio keeps a reference to it.
    void TearDown() override { game::WaterHooks::SetAudio(nullptr); }
    // Parses the text the player sees, not the model. It needs plain digits: a grouped \"1,200\"
    // would be read as 1.
    int Shown() { return std::stoi(page_->Content()->coinNumText->text()); }

    game::CtrDefaultCoinTarget* target_ = nullptr;
    std::vector<std::string> heard_;
};

// One frame of a flight as the page showed it.
struct Sample {
    double at;
    int shown;
};

TEST_F(FlyCoinTest, ABurstLandsOnThePageAndTheFirstCoinStartsTheCount) {
    const int before = Coins().Count;
    Coins().Add(30, "level_reward");
    page_->RefreshCoinText();
    // The balance has already grown by 30, but the display holds the gain back until a flight
    // releases it.
    ASSERT_EQ(Shown(), before);
    game::WaterHooks::SetAudio(std::make_unique<HeardAudio>(heard_));
    int ended = 0;
    game::FlyCoinManager::Instance().FlyOneCoin(30, [&] { ++ended; });
    // The gain is released for display at the start; the counter shows it as coins land.
    EXPECT_EQ(Coins().GetShownCount(), before + 30);
    std::vector<Sample> samples;
    bool raisedWhileFlying = false;
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        // Time is counted in frames from the start of the flight, so the result does not depend on
        // how fast the machine runs.
        samples.push_back({(i + 1) * kFrame, Shown()});
        // Collected on each frame because the icon is raised only during the flight and is down
        // again by the end.
        raisedWhileFlying = raisedWhileFlying || target_->Raised();
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(
        std::count(heard_.begin(), heard_.end(), "Assets/AssetBundles/Local/sound/UI/fly_coin.wav"),
        1);
    EXPECT_TRUE(raisedWhileFlying) << "the icon was never drawn above the coins";
    EXPECT_FALSE(target_->Raised());
    EXPECT_FALSE(target_->coinIconCanvas->override_sorting());
    // Nothing moves until the first coin has risen and flown (0.01 + 0.02 + 0.3 + 0.55 s).
    double firstChange = -1;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // The counter may pause but must not step back on its way to the new balance.
        EXPECT_GE(samples[i].shown, samples[i - 1].shown);
        if (firstChange < 0 && samples[i].shown != before)
            firstChange = samples[i].at;
    }
    // The steps add up to 0.88 s, and the window of 0.84 to 0.96 s leaves room for whole frames
    // and for the first visible step of the count.
    EXPECT_NEAR(firstChange, 0.9, 0.06);
    EXPECT_EQ(samples.back().shown, before + 30);
    EXPECT_EQ(Coins().GetShownCount(), Coins().Count);
    // The finished panel goes back to the pool, hidden and with its coins switched off, ready for
    // the next flight.
    ASSERT_EQ(game::FlyCoinManager::Instance().freeCoins.size(), 1u);
    game::FlyCoin* panel = game::FlyCoinManager::Instance().freeCoins.back().get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->object().active_self());
    EXPECT_EQ(panel->coinImages.size(), 7u);
    for (engine::Image* coin : panel->coinImages)
        EXPECT_FALSE(coin->object().active_self());
}

TEST_F(FlyCoinTest, TwoOverlappingFlightsRunOnTwoPanelsAndEndOnTheBalance) {
    const int before = Coins().Count;
    Coins().Add(10, "level_reward");
    Coins().Add(20, "level_reward");
    int ended = 0;
    game::FlyCoinManager::Instance().FlyOneCoin(10, [&] { ++ended; });
    // Shorter than the 0.88 s the first coin needs to land, so the first panel is still in use and
    // the second flight has to take another.
    Wait(0.5);
    game::FlyCoinManager::Instance().FlyOneCoin(20, [&] { ++ended; });
    int last = Shown();
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        // Two counts running at once must not add up to more than the real balance, even for a
        // single frame.
        EXPECT_LE(Shown(), before + 30);
        last = Shown();
    }
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(last, before + 30);
    EXPECT_EQ(Coins().GetShownCount(), Coins().Count);
    // A reference to the pool itself, so the last check sees it shrink from two to one when the
    // next flight takes a panel.
    auto& free = game::FlyCoinManager::Instance().freeCoins;
    ASSERT_EQ(free.size(), 2u);
    EXPECT_NE(free[0].get(), free[1].get());
    EXPECT_FALSE(target_->Raised());
    // Both panels are reused by the next flights.
    game::FlyCoinManager::Instance().FlyOneCoin(0, nullptr);
    EXPECT_EQ(free.size(), 1u);
}

TEST_F(FlyCoinTest, AFlightOfNothingStillBurstsAndCountsToTheSame) {
    const int before = Coins().Count;
    int ended = 0;
    game::FlyCoinManager::Instance().FlyOneCoin(0, [&] { ++ended; });
    game::FlyCoin* panel = nullptr;
    bool coinsShown = false;
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        // Checked on every frame, so that even a brief flicker of the number during an empty
        // flight is caught.
        EXPECT_EQ(Shown(), before);
        if (!panel && !game::FlyCoinManager::Instance().freeCoins.empty())
            panel = game::FlyCoinManager::Instance().freeCoins.back().get();
        // Looked up afresh each frame, because the effect root or the panel under it may not exist
        // yet when the flight begins.
        if (engine::Object* root =
                game::UIManager::RootEffect() ? &game::UIManager::RootEffect()->object() : nullptr)
            if (engine::Object* made = root->find("FlyObjectsPanel/CoinPanel/CoinRoot/coin4"))
                coinsShown = coinsShown || made->active_in_hierarchy();
    }
    EXPECT_TRUE(coinsShown);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Coins().GetShownCount(), before);
}

}  // namespace
