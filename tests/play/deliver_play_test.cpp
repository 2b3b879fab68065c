// Deliver levels played offscreen: complete bottles fly into the bags of their colour, bags
// leave and come back with the next colour, and the win waits until nothing moves. No main
// path reaches a deliver level, so each test starts one directly on the play page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/skeleton_animation.h"
#include "framework/input_manager.h"
#include "play/core_play_services.h"
#include "play/ctr_deliver_bag.h"
#include "play/ctr_water_bottle.h"
#include "play/deliver_bottle_collect_anim.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "play/water_hooks.h"
#include "puzzle/level_config.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game_module.h"
#include "puzzle/water_game_play_adapt.h"
#include "support/captured_log.h"
#include "support/core_play_session.h"
#include "support/offscreen.h"
#include "support/recording_audio.h"
#include "ui/save_area.h"

namespace {

using game::CtrDeliverBag;
using game::CtrWaterBottle;
using game::DeliverBottleCollectAnim;
using game::WaterGamePlay;

// Every rewarded video pays out at once.
class PayingAds : public game::ICorePlayAds {
public:
    // Keeps a reference, so the vector handed in must outlive this object; the fixture passes its
    // own videos_ and resets the services in TearDown.
    explicit PayingAds(std::vector<std::string>& shown) : shown_(shown) {}
    bool HasRewardVideo() override { return true; }
    void ShowBanner() override {}
    void TryShowInterstitial(const std::string&, std::function<void(bool)> done) override {
        done(false);
    }
    // Notes the placement first and then reports success inside the same call, so whatever the
    // reward triggers has already started when the call returns, and tests need no wait for a
    // video.
    void ShowRewardVideo(const std::string& placement, std::function<void(bool)> done) override {
        shown_.push_back(placement);
        done(true);
    }

private:
    std::vector<std::string>& shown_;
};

// Matches by substring, so an entry with a longer path still counts, and the number must be exact:
// two matching entries pass for 2 and fail for 1 or 3.
bool Count(const std::vector<std::string>& played, const char* name, int expected) {
    return std::count_if(played.begin(), played.end(), [name](const std::string& s) {
               return s.find(name) != std::string::npos;
           }) == expected;
}

// Base for the deliver tests: SetUp picks the level and its layout, StartDeliver puts a chosen
// board on the page, and Pour and WaitUntil then play it frame by frame. The bottles and the
// colour queue come from each test, so a change to the shipped level's contents does not alter the
// expectations.
class DeliverPlayTest : public testing_support::CorePlayFixture {
public:
    void SetUp() override {
        CorePlayFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this check is
        // what keeps the steps below from running without a started game.
        if (!Started())
            return;
        game::WaterHooks::SetAudio(std::make_unique<testing_support::RecordingAudio>(sounds_));
        game::CorePlayServices::SetAds(std::make_unique<PayingAds>(videos_));
        game::GamePlayMode mode = game::GamePlayMode::Normal;
        // The mode goes in as Normal and is checked to be a deliver mode right after, so the call
        // is relied on to write the level's layout mode into it.
        level_ = game::WaterLevelsConfigManager::GetDeliverLevel(1, mode);
        ASSERT_TRUE(game::GamePlayConst::IsDeliverMode(mode));
        mode_ = mode;
        places_ = game::WaterGamePlayAdapt::GetDeliverBottleCount(mode);
        // Tests pour into bottle 2 beside two filled ones, so the layout needs at least that many
        // places and some to spare.
        ASSERT_GE(places_, 4);
        // Taken before any level starts, as the baseline for finding input blocks that a finished
        // level still holds.
        blocksBefore_ = game::InputManger::BlockCount();
    }
    // Runs before the fixture's members are destroyed, so the ads object, which writes through a
    // reference to videos_, is let go while that vector still exists.
    void TearDown() override {
        game::WaterHooks::SetAudio(nullptr);
        game::CorePlayServices::Reset();
    }

    // The module's game becomes a deliver level with these bottles (bottom colour first,
    // four units each, padded with empty bottles to the layout's places) and this colour
    // queue, two bags open; it opens on the page with the board's slide.
    void StartDeliver(std::vector<std::vector<int>> bottles, std::vector<int> queue) {
        game::WaterGame& g = *game::PuzzleModules::WaterGame().Game();
        g.Mode = game::GameMode::MainLevel;
        g.ExtraInfo.main_level = 7;
        g.PlayMode = mode_;
        // Has to come before the edits below: it sets the game up from the shipped level, whose
        // bottles, queue and bags are then replaced by the test's own.
        ASSERT_TRUE(g.SetupLevel(level_, true));
        // Pads to the layout's size: two given bottles on a layout of six places would get four
        // empty ones behind them.
        while (static_cast<int>(bottles.size()) < places_)
            bottles.emplace_back();
        g.Bottles.clear();
        for (std::size_t i = 0; i < bottles.size(); ++i)
            g.Bottles.emplace_back(static_cast<int>(i), 0, 4, 4, bottles[i], false,
                                   std::vector<int>{}, -1, false);
        // Filled before the bags are made, because each open bag reads its first colour from this
        // queue.
        g.BagsRemaining = std::move(queue);
        g.Bags.clear();
        // Zeroed first so that the count set next does not build on what the level setup left.
        g.ValidBagCount = 0;
        g.SetValidBagCount(2);
        for (int i = 0; i < 4; ++i) {
            // With the queue {0, 1} and two visible bags, bags 0 and 1 open with colours 0 and 1,
            // while bags 2 and 3 are closed with -1. The colour lookup stays in range only while
            // the visible count does not exceed the queue's length, which matters for tests that
            // pass a single colour.
            const bool open = i < g.GetVisibleCount();
            g.Bags.emplace_back(i, open ? g.BagsRemaining[static_cast<std::size_t>(i)] : -1, open);
        }
        g.OpStack.Clear();
        g.IsWin = false;
        page_->StartGame(g, true);
        // Read between the start and the opening slide, the only moment at which the bags' hidden
        // state can be seen; after the wait below the scale has already changed.
        bagsScaleBeforeOpen_ = Play().BagsParent->local_scale().x;
        page_->PlayOpenAni(false, false);
        Wait(1.0);
    }

    game::WaterGame& G() { return *page_->Game(); }
    CtrWaterBottle& View(int i) { return *Play().Bottle(i); }
    CtrDeliverBag& Bag(int i) { return *Play().bagList.at(static_cast<std::size_t>(i)); }
    DeliverBottleCollectAnim& Anim() { return *Play().CollectAnim; }

    // Looks up where the object lies on the screen and taps there, so the tap takes the player's
    // route through input instead of calling a handler. The assertion ends only this helper: if
    // the object has no screen point the test is marked failed but carries on.
    void TapObject(engine::Object& o) {
        std::optional<engine::Vec2> p = engine::Input::screen_point_of(o);
        ASSERT_TRUE(p.has_value()) << o.name();
        h_.input().tap(*p);
        Frames(1);
    }
    // The first tap picks the source and the second the target. It returns while the water is
    // still moving, so callers wait before they use either bottle again.
    void Pour(int from, int to) {
        TapObject(View(from).clickAera->object());
        Wait(0.1);
        TapObject(View(to).clickAera->object());
    }
    // Steps frames until `done` holds, at most `seconds`; true when it held.
    bool WaitUntil(const std::function<bool()>& done, double seconds) {
        // The condition is checked before each frame and once more after the last, so a state
        // reached in the final frame still counts. Conditions may therefore also collect
        // observations, as they run once per frame.
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done())
                return true;
            Frames(1);
        }
        return done();
    }
    // Covers the animator alone; a bag can still be moving, which is why the win test asks for the
    // bag's IsWorking as well.
    bool Idle() { return !Anim().CanPlayCollectAnim && Anim().runningCount == 0; }

    std::vector<std::string> sounds_;
    std::vector<std::string> videos_;
    game::WaterLevelData level_;
    game::GamePlayMode mode_ = game::GamePlayMode::Normal;
    int places_ = 0;
    int blocksBefore_ = 0;
    // Starts at -1 so that the expected 0 can only come from a real reading in StartDeliver.
    float bagsScaleBeforeOpen_ = -1;
};

// Two complete-able colours, one bag each; the queue is used up by the two packs.
TEST_F(DeliverPlayTest, TapsPackBothColoursIntoTheirBagsAndTheWinWaitsForTheBags) {
    // Bottle 0 holds 0,0,0 with a 1 on top, and bottle 1 holds 1,1,1 with a 0 on top. Pouring 0
    // into the empty bottle 2 uncovers the zeros, pouring 1 into 0 completes colour 0, and pouring
    // 2 into 1 completes colour 1.
    StartDeliver({{0, 0, 0, 1}, {1, 1, 1, 0}}, {0, 1});
    ASSERT_EQ(Play().bagList.size(), 4u);
    EXPECT_EQ(bagsScaleBeforeOpen_, 0) << "the bags wait for the board's opening";
    EXPECT_EQ(Play().BagsParent->local_scale().x, 1);
    auto entry = Bag(0).frontSkeleton->state()->current(0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->animation_name(), CtrDeliverBag::kGameIn);
    EXPECT_TRUE(entry->is_complete());
    EXPECT_TRUE(Bag(0).object().active_self());
    EXPECT_EQ(Bag(0).anim_data.color, 0);
    EXPECT_EQ(Bag(1).anim_data.color, 1);
    EXPECT_TRUE(Bag(2).ADBag->active_self()) << "a locked slot shows its video offer";
    EXPECT_FALSE(Bag(2).frontSkeleton->object().active_self());

    Pour(0, 2);
    // Gives the first pour time to end, since its source, bottle 0, is the next pour's target.
    Wait(1.5);
    Pour(1, 0);  // bottle 0 complete in colour 0
    bool sawBusyPage = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Gathered over all the frames because the page is busy only for a while and may be
            // free again once the bottle is put away.
            sawBusyPage = sawBusyPage || page_->IsBusy();
            return !View(0).object().active_self();
        },
        6))
        << "bottle 0 flies into its bag and is put away";
    EXPECT_TRUE(sawBusyPage) << "the page refuses its buttons while a bag works";
    EXPECT_TRUE(G().Bottles[0].isPacked);

    Pour(2, 1);  // bottle 1 complete in colour 1: the level is won
    int handOversWhileMoving = 0;
    bool blockedWhileWaiting = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The wait ends at the first frame that shows a hand-over, so this checks exactly that
            // frame: anything still moving in it means the win came too early.
            if (Play().WinHandOvers() > 0 && (!Idle() || Bag(1).IsWorking))
                ++handOversWhileMoving;
            // Looks for the gap between the model being won and the hand-over; the block has to be
            // seen inside it, as afterwards the win sequence may hold a block of its own.
            if (G().IsWin && Play().WinHandOvers() == 0 && game::InputManger::IsBlocked())
                blockedWhileWaiting = true;
            return Play().WinHandOvers() > 0;
        },
        8));
    EXPECT_EQ(handOversWhileMoving, 0) << "the win waits until the bags have settled";
    EXPECT_TRUE(blockedWhileWaiting) << "taps wait for the hand-over";
    EXPECT_TRUE(G().IsWin);
    EXPECT_FALSE(View(1).object().active_self());
    EXPECT_TRUE(Bag(0).IsOutdoor) << "an exhausted queue leaves the bag away";
    EXPECT_TRUE(Bag(1).IsOutdoor);
    EXPECT_EQ(Play().WinHandOvers(), 1);
    EXPECT_FALSE(Play().HoldsDeliverWinBlock());
    // Two bottles were packed, so each of the two sounds is expected once per bottle.
    EXPECT_TRUE(Count(sounds_, "deliver/bag_opened.ogg", 2));
    EXPECT_TRUE(Count(sounds_, "deliver/bottle_packed.ogg", 2));
}

TEST_F(DeliverPlayTest, AWinWhoseLastColourNoBagAsksForIsStillHandedOver) {
    // Colour 1 is not in the queue: its completion starts no collect animation.
    StartDeliver({{0, 0, 0, 1}, {1, 1, 1, 0}}, {0});
    Pour(0, 2);
    Wait(1.5);
    Pour(1, 0);
    ASSERT_TRUE(WaitUntil([&] { return !View(0).object().active_self(); }, 6));
    Pour(2, 1);
    EXPECT_TRUE(WaitUntil([&] { return Play().WinHandOvers() == 1; }, 8));
    EXPECT_TRUE(G().IsWin);
    // The page's win sequence holds its own block from here on.
    EXPECT_FALSE(Play().HoldsDeliverWinBlock());
    // One block above the baseline is the win sequence's own; a second would mean that the wait
    // for the bags had left its block behind.
    EXPECT_LE(game::InputManger::BlockCount(), blocksBefore_ + 1);
}

TEST_F(DeliverPlayTest, BottlesDrawInTheLayoutsViewOrder) {
    // The shipped layouts keep board order: give this one another view order.
    game::DeliverConfigs configs;
    // Deliver modes count up from 1101, so mode 1103 would be entry 2. The loop copies the layouts
    // from 1101 up to this one, which makes the last element the one in play.
    const int entry = static_cast<int>(mode_) - 1101;
    for (int k = 0; k <= entry; ++k)
        configs.conf.push_back(
            game::WaterGamePlayAdapt::GetDeliverConfig(static_cast<game::GamePlayMode>(1101 + k)));
    std::vector<int>& order = configs.conf.back().rearrangedBottleIndexList;
    // For six places the list becomes 5,4,3,2,1,0, so bottle 0 is expected five layer bands up and
    // bottle 5 at the bottom. A reversed list is its own inverse, so the expected layers are the
    // same whether it is read by bottle or by position.
    order.resize(static_cast<std::size_t>(places_));
    for (int i = 0; i < places_; ++i)
        order[static_cast<std::size_t>(i)] = places_ - 1 - i;
    // Must precede StartDeliver, which builds the board from the configured layout.
    game::WaterGamePlayAdapt::SetDeliverConfigs(configs);
    StartDeliver({{0, 0, 0, 1}, {1, 1, 1, 0}}, {0, 1});
    for (int i = 0; i < places_; ++i)
        EXPECT_EQ(View(i).baseLayer, (places_ - 1 - i) * WaterGamePlay::kLayerBand) << i;
    // The layouts are static state shared by the whole process, so they are put back for the tests
    // that follow.
    game::WaterGamePlayAdapt::ResetStatics();
}

// The animator driven directly with bottles the test completes on the board.
class CollectAnimTest : public DeliverPlayTest {
public:
    // Complete bottles of `colours` at 0.. and the colour queue `bags`, two bags open; the
    // test then hands bottles to the animator itself.
    void Prepare(const std::vector<int>& colours, const std::vector<int>& bags) {
        // Each colour becomes one full bottle at the same index: {3, 5} gives bottle 0 four units
        // of 3 and bottle 1 four units of 5.
        std::vector<std::vector<int>> board;
        for (int c : colours)
            board.push_back({c, c, c, c});
        StartDeliver(board, bags);
        ASSERT_GE(Play().bagList.size(), bags.size());
        // Cleared, and the callbacks set, only after the level has opened, so that the counts hold
        // just what the test itself sets going.
        allCollected_ = 0;
        delivered_.clear();
        Anim().onAllCollected = [this] { ++allCollected_; };
        Anim().onBagDelivered = [this](int colour) { delivered_.push_back(colour); };
    }
    int allCollected_ = 0;
    std::vector<int> delivered_;
};

TEST_F(CollectAnimTest, TwoBottlesOfOneColourShareOneBagOneAfterTheOther) {
    Prepare({3, 3}, {3, 5});
    // The first list names the bottles to collect, the second gives each bag's final colour by bag
    // index. Bag 0 ends on -1 and so stays away, while bag 1 keeps its 5.
    Anim().AddToCollectData({0, 1}, {-1, 5, -1, -1});
    Anim().TryStartCollectAnim(0, 3);
    Frames(1);
    EXPECT_TRUE(Bag(0).IsWorking) << "the bag takes the first bottle";
    EXPECT_EQ(Anim().bottleIdxList, std::vector<int>{1}) << "the second waits";
    ASSERT_TRUE(WaitUntil([&] { return Anim().bottleIdxList.empty(); }, 4));
    // The waiting bottle leaves the list only after one delivery has been reported, which shows
    // that the two trips do not overlap.
    EXPECT_EQ(delivered_, std::vector<int>{3}) << "taken by the same bag once it is away";
    ASSERT_TRUE(WaitUntil([&] { return allCollected_ == 1; }, 5));
    EXPECT_EQ(delivered_, (std::vector<int>{3, 3}));
    EXPECT_FALSE(View(0).object().active_self());
    EXPECT_FALSE(View(1).object().active_self());
    EXPECT_TRUE(Bag(0).IsOutdoor) << "final colour -1: the bag stays away";
    EXPECT_FALSE(Anim().CanPlayCollectAnim);
    EXPECT_EQ(Anim().runningCount, 0);
}

TEST_F(CollectAnimTest, ABottleStillReceivingAPourIsPassedOverUntilItIsFree) {
    Prepare({3, 3}, {3, 5});
    // Any value above zero marks the bottle as receiving water, so setting it by hand imitates a
    // pour that lasts until the test clears it.
    View(0).PouringInFrom = 1;
    Anim().AddToCollectData({0, 1}, {4, 5, -1, -1});
    // Starts with bottle 1 because bottle 0 is held back by its pour.
    Anim().TryStartCollectAnim(1, 3);
    Frames(1);
    EXPECT_EQ(Anim().bottleIdxList, std::vector<int>{0});
    Wait(3);
    EXPECT_EQ(Anim().bottleIdxList, std::vector<int>{0}) << "busy: left for a later frame";
    View(0).PouringInFrom = 0;
    ASSERT_TRUE(WaitUntil([&] { return allCollected_ == 1; }, 6));
    EXPECT_FALSE(View(0).object().active_self());
    EXPECT_FALSE(View(1).object().active_self());
    EXPECT_FALSE(Bag(0).IsOutdoor) << "it came back with its final colour";
    EXPECT_EQ(Bag(0).anim_data.color, 4);
}

TEST_F(CollectAnimTest, ABagWhoseRigsAreMissingStillTakesItsBottleAndSettles) {
    Prepare({3}, {3, 5});
    // Without rig data no animation can play or finish, so the routine must get to its end without
    // waiting for one.
    Bag(0).frontSkeleton->set_data(nullptr);
    Bag(0).backSkeleton->set_data(nullptr);
    testing_support::CapturedLog log;
    Anim().AddToCollectData({0}, {5, 5, -1, -1});
    Anim().TryStartCollectAnim(0, 3);
    ASSERT_TRUE(
        WaitUntil([&] { return allCollected_ == 1 && !View(0).object().active_self(); }, 4));
    EXPECT_EQ(delivered_, std::vector<int>{3});
    EXPECT_EQ(Anim().runningCount, 0);
    // Colour 5 is bag 0's final colour and normally has a skin; it is reported here only because
    // the rigs that hold the skins were removed.
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Error Bag Color:5")) << "no skin to show";
}

TEST_F(CollectAnimTest, AColourNoBagShowsDoesNotStartTheAnimator) {
    Prepare({3}, {5, 6});
    Anim().AddToCollectData({0}, {5, 6, -1, -1});
    Anim().TryStartCollectAnim(0, 3);
    // The open bags show 5 and 6, so nothing can take colour 3: the animator stays off and the
    // bottle remains on the board.
    EXPECT_FALSE(Anim().CanPlayCollectAnim);
    Wait(1);
    EXPECT_TRUE(View(0).object().active_self());
}

TEST_F(CollectAnimTest, AFirstBottleWithoutAReadyBagGivesWayAfterAShortWaitAndLogsOnce) {
    // Bag 0 shows colour 3 but stays busy; bag 1 waits for a bottle of colour 5.
    Prepare({3, 5}, {3, 5});
    // Set by hand, so no routine will clear it: the bag matches bottle 0's colour yet cannot
    // become ready until the test frees it.
    Bag(0).IsWorking = true;
    testing_support::CapturedLog log;
    Anim().AddToCollectData({1}, {3, -1, -1, -1});
    Anim().TryStartCollectAnim(0, 3);
    ASSERT_TRUE(Anim().CanPlayCollectAnim);
    // The extra second leaves room for the other bottle to be matched once the wait for the first
    // has run out.
    EXPECT_TRUE(WaitUntil([&] { return Anim().bottleIdxList.empty(); },
                          DeliverBottleCollectAnim::kFirstBottleWaitSeconds + 1))
        << "the normal matching takes the other bottle";
    const auto entries = log.entries();
    // Counts the messages instead of looking for one, since a warning repeated in every frame of
    // the wait would also be found.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const engine::LogEntry& e) {
                                return e.message.find("Cant Find first_bottle_idx to fly:0") !=
                                       std::string::npos;
                            }),
              1);
    Bag(0).IsWorking = false;
    EXPECT_TRUE(WaitUntil([&] { return allCollected_ == 1; }, 5));
}

TEST_F(CollectAnimTest, ASecondPackStartRestartsTheWaitInsteadOfSendingTheBagOutTwice) {
    Prepare({3}, {3, 5});
    int first = 0;
    int second = 0;
    Bag(0).StartPackRoutine([&] { ++first; });
    // The first start would send the bag out at 0.2 s. The second comes at 0.1 s and moves that to
    // 0.3 s, so the check at 0.25 s falls between the two.
    Wait(0.1);
    Bag(0).StartPackRoutine([&] { ++second; });
    Wait(0.15);  // past the first start's 0.2 s, before the second's
    auto playing = Bag(0).frontSkeleton->state()->current(0);
    EXPECT_TRUE(!playing || playing->animation_name() != CtrDeliverBag::kOut)
        << "the stopped routine must not send the bag out";
    Wait(3);
    // The replaced routine also drops its callback, so only the second caller hears of the
    // finished trip.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(CollectAnimTest, ColourSkinsAreNamedZeroAndTheNumber) {
    Prepare({3}, {3, 5});
    struct Case {
        int colour;
        const char* skin;
    };
    // The zero is a fixed prefix, not padding to a width: 3 gives \"03\" but 10 gives \"010\".
    for (const Case& c : {Case{10, "010"}, Case{3, "03"}, Case{0, "00"}, Case{15, "015"}}) {
        Bag(0).SetBagSkin(c.colour);
        EXPECT_EQ(Bag(0).frontSkeleton->skeleton()->skin(), c.skin) << c.colour;
        EXPECT_EQ(Bag(0).backSkeleton->skeleton()->skin(), c.skin) << c.colour;
        EXPECT_EQ(Bag(0).anim_data.color, c.colour);
    }
    testing_support::CapturedLog log;
    Bag(0).SetBagSkin(16);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Error Bag Color:16"));
    EXPECT_EQ(Bag(0).anim_data.color, 15) << "a colour without a skin changes nothing";
}

TEST_F(CollectAnimTest, ASkinChangeKeepsTheFadeAnAnimationMade) {
    Prepare({3}, {3, 5});
    engine::Skeleton& s = *Bag(0).frontSkeleton->skeleton();
    // Stands in for a fade left by an animation; a skin change that put the slots back to their
    // setup pose would also reset this alpha.
    s.slots()[1].color.a = 0.25f;
    Bag(0).SetBagSkin(7);
    EXPECT_FLOAT_EQ(s.slots()[1].color.a, 0.25f);
}

TEST_F(CollectAnimTest, BagsAreLargerUnderATopSafeAreaInset) {
    Prepare({3}, {3, 5});
    struct Case {
        float topInset;
        float scale;
    };
    const engine::Vec2 screen{static_cast<float>(engine::screen().width()),
                              static_cast<float>(engine::screen().height())};
    for (const Case& c : {Case{0, 0.46f}, Case{90, 0.55f}}) {
        engine::screen().set_safe_area({0, 0, screen.x, screen.y - c.topInset});
        // The safe area values are cached, so without this reset InitUI would size the bag from
        // the earlier inset.
        game::SaveAreaConst::Reset();
        Bag(0).InitUI(Play());
        EXPECT_FLOAT_EQ(Bag(0).bagScale, c.scale) << c.topInset;
    }
    // The screen is shared by the whole process, so the full area and the cache are restored for
    // later tests.
    engine::screen().set_safe_area({0, 0, screen.x, screen.y});
    game::SaveAreaConst::Reset();
}

TEST_F(CollectAnimTest, UnlockingALockedBagTakesTheNextQueuedColourAndPacksWhatFits) {
    // Bottle 0 is complete in colour 7, which only the third queued colour asks for.
    Prepare({7}, {3, 5, 7});
    TapObject(Bag(2).clickArea->object());
    EXPECT_EQ(videos_, std::vector<std::string>{"V_D_B"});
    EXPECT_TRUE(G().Bags[2].isValid);
    // The queue {3, 5, 7} gave 3 and 5 to the open bags, so this one takes 7. The model packs
    // bottle 0 in the same step and asks for the next colour, finding none, while the view still
    // has the flight to show.
    EXPECT_EQ(G().Bags[2].color, -1) << "the model packed at once and the queue is used up";
    EXPECT_EQ(G().ValidBagCount, 3);
    EXPECT_FALSE(Bag(2).ADBag->active_self());
    ASSERT_TRUE(WaitUntil([&] { return !View(0).object().active_self(); }, 5))
        << "after its \"In\" the bag takes the bottle";
    EXPECT_TRUE(G().Bottles[0].isPacked);
}

TEST_F(CollectAnimTest, UnlockingWithAnExhaustedQueueChangesNothingButTheLog) {
    Prepare({3}, {3, 5});
    testing_support::CapturedLog log;
    // Called directly to reach the bag's own check, since a tap is already refused by the page.
    Bag(3).UnlockAdBag();
    EXPECT_TRUE(log.has(engine::LogKind::Error, "No Bag Left"));
    EXPECT_FALSE(G().Bags[3].isValid);
    EXPECT_EQ(G().ValidBagCount, 2);
    EXPECT_TRUE(Bag(3).ADBag->active_self());
    // The page refuses before any video when no colour is left.
    TapObject(Bag(3).clickArea->object());
    EXPECT_TRUE(videos_.empty());
}

// Two bottles on their way into their bags, against a reviewed picture in tests/reference/
// (GAME_UPDATE_REFERENCES=1 writes it anew).
TEST_F(CollectAnimTest, MidCollectLooksAsReviewed) {
    Prepare({3, 5}, {3, 5, 7});
    Anim().AddToCollectData({0, 1}, {7, -1, -1, -1});
    Anim().TryStartCollectAnimByBag(3);
    // The bottles have reached the points above their bags and begin to sink in.
    Wait(0.45);
    // Stops here if either bag is not working, as the picture would then show some other moment.
    ASSERT_TRUE(Bag(0).IsWorking && Bag(1).IsWorking);
    engine::Bitmap shot;
    // The picture is delivered while the next frame is drawn, so the frame below must run before
    // shot is read.
    h_.game()->graphics().capture_next_frame(
        [&shot](engine::Bitmap frame) { shot = std::move(frame); });
    Frames(1);
    // Climbs from this source file to the tests folder, so the result does not depend on the
    // working directory.
    const auto reference = std::filesystem::path(__FILE__).parent_path().parent_path() /
                           "reference" / "deliver_collect.png";
    EXPECT_TRUE(testing_support::matches_reference(shot, reference, 8,
                                                   testing_support::kBoardDifferingPixels));
}

}  // namespace
