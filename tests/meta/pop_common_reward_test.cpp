// The common reward pop-up opened as a caller opens it (grant, ShowPop, SetRewardData,
// SetCloseAction), on the shipped template and bundles, driven by taps offscreen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bundles/bundle_backed_assets.h"
#include "bundles/bundle_system.h"
#include "bundles/res_manager.h"
#include "engine/component_registry.h"
#include "engine/font_registry.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "framework/audio_assets.h"
#include "framework/input_manager.h"
#include "framework/localization_manager.h"
#include "framework/time_manager.h"
#include "meta/audio_manager.h"
#include "meta/meta_components.h"
#include "meta/reward_grant.h"
#include "meta/user_property_module.h"
#include "meta_fixture.h"
#include "play/core_play_services.h"
#include "play/fly_reward.h"
#include "play/play_components.h"
#include "play/reward_views.h"
#include "support/offscreen.h"
#include "support/package_dir.h"
#include "support/screen_tests.h"
#include "support/shipped_texts.h"
#include "support/temp_dir.h"
#include "support/test_video_source.h"
#include "ui/start_scene.h"
#include "ui/toast.h"
#include "ui/ui_components.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;
using game::ColorType;
using game::PopCommonReward;
using game::RewardConfigData;
using game::RewardType;
using testing_support::TestVideoSource;

const fs::path kContent = testing_support::ContentSourceDir();
// The helpers below put this in front of their paths, so tests name objects relative to the
// pop-up.
constexpr const char* kPop = "RootCanvas/RootPop/PopCommonReward/";

// One counter as the test sees it.
struct Counter {
    // The balance itself: the grant and the video raise it, and the claim leaves it alone.
    int count;
    // Rises with count when something is granted and drops to 0 once the claim releases it to the
    // display.
    int cache;
    bool operator==(const Counter&) const = default;
};
// Lets a failed EXPECT_EQ print the two numbers instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Counter& c) {
    return out << "{count " << c.count << ", cache " << c.cache << "}";
}

// Runs the pop-up inside the real start scene with a video source the tests control. Tests compare
// gains against balances noted beforehand, so they do not depend on what a new player starts with.
class PopCommonRewardTest : public meta_test::MetaTest {
protected:
    void SetUp() override {
        MetaTest::SetUp();
        game::BundleSystem::Start(testing_support::PackageDir(), data_.path());
        game::RegisterBundleBackedAssets();
        game::RegisterUIComponents();
        game::RegisterPlayComponents();
        game::RegisterMetaComponents();
        game::LocalizationManager::Reset();
        testing_support::UseShippedTextTables();
        game::LocalizationManager::Init();
        game::BuildStartScene(engine_.scene());
        game::UIManager::Init(10);
        // Views load at once here: the frame loop that drains finished loads is the app's.
        game::UIManager::SetViewLoader([](const game::AssetAddress& address, bool,
                                          engine::Object& parent,
                                          std::function<void(engine::Object*)> done) {
            game::BundleAsset asset =
                game::ResManager::LoadAsset(address, game::BundleAssetType::Template);
            // A failed load still calls done, with null, so the manager gets an answer either way.
            done(asset ? engine::instantiate_template(parent.scene(), asset, &parent) : nullptr);
        });
        game::InputManger::Init();
        StartGame();
        game::CorePlayServices::SetUserProperties(std::make_unique<game::UserPropertiesService>());
        // The shared state is the test's handle on the source: whether a video is ready, how it
        // answers and which ones were shown.
        video_ = TestVideoSource::Install(true);
        // Read last, after StartGame, so that whatever the start puts into the balances belongs to
        // the base and not to the gain.
        coinBase_ = Coin();
        undoBase_ = Undo();
        addBase_ = Add();
    }
    // These managers are static and outlive the fixture, so each is reset here. The UI goes before
    // the bundle system its views were loaded from, and the base class comes last.
    void TearDown() override {
        game::Toast::Reset();
        game::FlyRewardManager::Reset();
        game::UIManager::Reset();
        game::InputManger::Reset();
        game::CorePlayServices::Reset();
        game::RewardVideo::Reset();
        game::LocalizationManager::Reset();
        engine::component_registry().set_sprite_source({});
        game::BundleSystem::Reset();
        MetaTest::TearDown();
    }

    static Counter Of(const game::SingleUserData& d) { return {d.Count, d.Cache}; }
    static Counter Coin() { return Of(game::ModuleRegistry::userProperty().coinData); }
    static Counter Undo() { return Of(game::ModuleRegistry::userProperty().undoData); }
    static Counter Add() { return Of(game::ModuleRegistry::userProperty().addBottleData); }
    // The counters' change since the test began.
    Counter CoinGain() const { return {Coin().count - coinBase_.count, Coin().cache}; }
    // Only count is measured against the base. The cache is taken as it stands, so an expected {0,
    // 0} also demands that no earlier opening left anything unreleased.
    Counter UndoGain() const { return {Undo().count - undoBase_.count, Undo().cache}; }
    Counter AddGain() const { return {Add().count - addBase_.count, Add().cache}; }

    // As a caller does it: the grant, then the pop-up with the granted record.
    PopCommonReward* Open(const RewardConfigData& config) {
        // The balances rise here, before the pop-up exists; the pop-up is only handed the record
        // of what was granted.
        const game::RewardData data = PopCommonReward::GrantLevelReward(config);
        PopCommonReward* opened = nullptr;
        // The callback writes to opened and reads data, both locals, so it has to run before this
        // method returns. If it never runs, the caller gets null.
        game::UIManager::ShowPop<PopCommonReward>([&](PopCommonReward& pop) {
            opened = &pop;
            pop.SetRewardData(data);
            pop.SetCloseAction([this] { ++closed_; });
        });
        // Long enough for the opening to finish, so tests can tap the buttons straight away.
        Wait(1.0);
        return opened;
    }
    void Wait(double seconds) { engine_.advance_seconds(seconds); }
    // False means the tap did not land, so callers assert on it. After a hit one frame runs before
    // the caller looks at the result.
    bool Tap(const std::string& path) {
        if (!input_.tap(kPop + path))
            return false;
        engine_.advance_frames(1);
        return true;
    }
    // False for an object that is missing as well as for one hidden by itself or by a parent, so a
    // false alone does not prove the path exists.
    static bool Shown(const std::string& path) {
        engine::Object* found = engine::Engine::current().scene().find(kPop + path);
        return found && found->active_in_hierarchy();
    }
    static engine::Label* LabelAt(const std::string& path) {
        engine::Object* found = engine::Engine::current().scene().find(kPop + path);
        return found ? found->get_component<engine::Label>() : nullptr;
    }
    static std::string Text(const std::string& path) {
        engine::Label* label = LabelAt(path);
        return label ? label->text() : "<none>";
    }
    // Shares its name with the opener above: without an argument it only asks whether the pop-up
    // is among the active ones.
    static bool Open() { return game::UIManager::ActivePopContains<PopCommonReward>(); }

    testing_support::TempDir data_;
    // Both work on engine_, which belongs to the base class and is therefore built before them and
    // destroyed after them.
    engine::Tweens tweens_{engine_};
    engine::Input input_{engine_};
    std::shared_ptr<TestVideoSource::State> video_;
    Counter coinBase_{}, undoBase_{}, addBase_{};
    int closed_ = 0;
};

// Balances and display caches through the grant, the video's extra and the claim.
TEST_F(PopCommonRewardTest, GrantsVideoExtrasAndClaimsAsATable) {
    struct Case {
        // The video adds the grant multiple - 1 more times: 10 coins with multiple 3 are 10 at the
        // opening and 20 from the video, 30 in all.
        int coins, undo, add, multiple;
        bool video;
        // In rows without a video these repeat the plain grant, because the checks after closing
        // use them for both kinds of row.
        Counter coinAfterVideo, undoAfterVideo, addAfterVideo;
    } cases[] = {
        {10, 0, 0, 3, true, {30, 30}, {0, 0}, {0, 0}},
        {0, 2, 1, 2, true, {0, 0}, {4, 4}, {2, 2}},
        {5, 1, 1, 4, false, {5, 5}, {1, 1}, {1, 1}},
        {5, 1, 1, 1, false, {5, 5}, {1, 1}, {1, 1}},
        // No video is offered; reached anyway, it grants nothing and still shows the grant.
        {7, 0, 0, 0, true, {7, 7}, {0, 0}, {0, 0}},
        {7, 0, 2, -2, true, {7, 7}, {0, 0}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coins << "/" << c.undo << "/" << c.add << " x"
                                        << c.multiple << (c.video ? " video" : " plain"));
        // Balances carry over from row to row within one test, so each row measures from its own
        // start.
        coinBase_ = Coin();
        undoBase_ = Undo();
        addBase_ = Add();
        closed_ = 0;
        PopCommonReward* pop = Open({c.coins, c.undo, c.add, c.multiple, ColorType::Green});
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(CoinGain(), (Counter{c.coins, c.coins}));
        EXPECT_EQ(UndoGain(), (Counter{c.undo, c.undo}));
        EXPECT_EQ(AddGain(), (Counter{c.add, c.add}));
        // The button is offered only for a multiple above 1; with 1, 0 or a negative one there is
        // nothing to add.
        EXPECT_EQ(Shown("PopRoot/popup/AD/BtnADClaim"), c.multiple > 1);
        if (c.video) {
            // Without a button to tap, the handler is called directly, which is how the multiples
            // 0 and -2 reach it.
            if (c.multiple > 1)
                ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnADClaim"));
            else
                pop->VideoClaim();
            engine_.advance_frames(1);
            // The extra is in the balance already but still held in the cache, since the number
            // has yet to roll up.
            EXPECT_EQ(CoinGain(), c.coinAfterVideo);
            EXPECT_EQ(UndoGain(), c.undoAfterVideo);
            EXPECT_EQ(AddGain(), c.addAfterVideo);
            // The video path first rolls the number and then releases the cache, so it needs this
            // time on top of the closing that both paths wait for below.
            Wait(1.2);
        } else {
            ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnClaim"));
            // A plain claim has nothing to roll, so the cache is released on the tap itself.
            EXPECT_EQ(CoinGain(), (Counter{c.coins, 0}));
        }
        Wait(0.6);
        EXPECT_EQ(CoinGain(), (Counter{c.coinAfterVideo.count, 0}));
        EXPECT_EQ(UndoGain(), (Counter{c.undoAfterVideo.count, 0}));
        EXPECT_EQ(AddGain(), (Counter{c.addAfterVideo.count, 0}));
        EXPECT_FALSE(Open());
        EXPECT_EQ(closed_, 1);
        EXPECT_FALSE(game::InputManger::IsBlocked());
    }
}

TEST_F(PopCommonRewardTest, TripledTenCoinsRollToThirtyAndReleaseThirty) {
    ASSERT_NE(Open({10, 0, 0, 3, ColorType::Blue}), nullptr);
    const std::string number = "PopRoot/popup/GiftArea/RewardItems/Reward1/Item1/num";
    EXPECT_EQ(Text(number), "10");
    EXPECT_EQ(Text("PopRoot/popup/AD/BtnADClaim/Ani/hasAD/node/Text"), "Claim x3");
    // Drops whatever the start and the grant recorded, so the check below sees the video's event
    // alone.
    events_.clear();
    ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnADClaim"));
    EXPECT_EQ(video_->shown, std::vector<std::string>{"V_B"});
    ASSERT_EQ(EventNames(), std::vector<std::string>{"coins_receive"});
    bool sawWay = false, sawNumber = false;
    // Parameters are looked up by key, so their order does not matter, but both must be present.
    // The number is the extra alone, 10 * (3 - 1) = 20, not the new total of 30.
    for (const auto& p : events_[0].params) {
        if (p.Key() == "receive_way")
            sawWay = std::get<std::string>(p.Value()) == "level_reward_ad";
        if (p.Key() == "receive_number")
            sawNumber = std::get<int>(p.Value()) == 20;
    }
    EXPECT_TRUE(sawWay && sawNumber);
    EXPECT_FALSE(Shown("PopRoot/popup/AD/BtnADClaim"));
    EXPECT_TRUE(game::InputManger::IsBlocked()) << "the player waits for the count";
    Wait(0.25);
    const int mid = std::stoi(Text(number));
    EXPECT_GT(mid, 10);
    EXPECT_LT(mid, 30);
    Wait(0.35);
    EXPECT_EQ(Text(number), "30");
    // The label has reached 30 while the cache is still full: the release comes after the roll,
    // and the closing after the release.
    EXPECT_EQ(CoinGain(), (Counter{30, 30}));
    Wait(0.5);
    EXPECT_EQ(CoinGain(), (Counter{30, 0}));
    Wait(0.5);
    EXPECT_FALSE(Open());
    EXPECT_EQ(closed_, 1);
    EXPECT_FALSE(game::InputManger::IsBlocked());
}

// The reward of a video is granted once, while its opening still waits for it.
TEST_F(PopCommonRewardTest, ASecondPressOrALateRewardGrantsNothingTwice) {
    // With Hold the video gives no answer until Finish is called, which leaves room for other taps
    // in between.
    video_->answer = TestVideoSource::Answer::Hold;
    ASSERT_NE(Open({10, 0, 0, 3, ColorType::Red}), nullptr);
    ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnADClaim"));
    // The second tap lands while the first video is still open. If both paid out, the coins would
    // gain 10 + 20 + 20 = 50 instead of 30.
    ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnADClaim"));
    TestVideoSource::Finish(*video_, true);
    engine_.advance_frames(1);
    EXPECT_EQ(CoinGain(), (Counter{30, 30}));
    Wait(2);
    EXPECT_EQ(CoinGain(), (Counter{30, 0}));
    EXPECT_EQ(closed_, 1);

    // Claimed plainly while the video still plays: its reward finds nothing to add to.
    coinBase_ = Coin();
    closed_ = 0;
    ASSERT_NE(Open({10, 0, 0, 3, ColorType::Red}), nullptr);
    ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnADClaim"));
    ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnClaim"));
    Wait(1);
    // The pop-up has closed by now, so the reward comes too late: the gain stays at the plain 10
    // and the close action is not run again.
    TestVideoSource::Finish(*video_, true);
    Wait(2);
    EXPECT_EQ(CoinGain(), (Counter{10, 0}));
    EXPECT_EQ(closed_, 1);
    EXPECT_FALSE(game::InputManger::IsBlocked());
    // The late reward has to be dropped quietly, without either of these errors in the log.
    EXPECT_FALSE(log_.has(engine::LogKind::Error, "illegal popup"));
    EXPECT_FALSE(log_.has(engine::LogKind::Error, "ConsumeCache"));

    // Taken away while the number rolls: the input comes back and the watched reward shows.
    coinBase_ = Coin();
    ASSERT_NE(Open({10, 0, 0, 3, ColorType::Red}), nullptr);
    ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnADClaim"));
    TestVideoSource::Finish(*video_, true);
    engine_.advance_frames(1);
    // Hidden one frame after the reward, in the middle of the roll, when input is blocked. The
    // hiding itself must lift the block and release the cache, as the roll no longer gets to its
    // end.
    game::UIManager::HidePopNoAnimation<PopCommonReward>();
    Wait(2);
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_EQ(CoinGain(), (Counter{30, 0}));
    EXPECT_FALSE(log_.has(engine::LogKind::Error, "illegal popup"));
}

TEST_F(PopCommonRewardTest, WithoutAVideoTheToastShowsAndNothingIsGranted) {
    // Set before the opening, so the button comes up in its NoAD look.
    video_->ready = false;
    ASSERT_NE(Open({10, 0, 0, 2, ColorType::Green}), nullptr);
    EXPECT_TRUE(Shown("PopRoot/popup/AD/BtnADClaim/Ani/NoAD"));
    EXPECT_FALSE(Shown("PopRoot/popup/AD/BtnADClaim/Ani/hasAD"));
    ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnADClaim"));
    engine_.advance_frames(2);
    ASSERT_NE(game::Toast::Instance(), nullptr);
    ASSERT_NE(game::Toast::Instance()->TextLabel(), nullptr);
    EXPECT_EQ(game::Toast::Instance()->TextLabel()->text(), "Ad loading, please try again later!");
    // No video was even asked for, and the plain grant stays in the cache because the pop-up is
    // still open.
    EXPECT_TRUE(video_->shown.empty());
    EXPECT_EQ(CoinGain(), (Counter{10, 10}));
    EXPECT_TRUE(Open());
    // A video loads while it is open: the button turns to its video look.
    TestVideoSource::SetReady(*video_, true);
    // The source is made ready before this notice, so a view that asks it again gets the same
    // answer as the notice carries.
    game::UIManager::OnVideoAvailabilityChanged(true);
    EXPECT_TRUE(Shown("PopRoot/popup/AD/BtnADClaim/Ani/hasAD"));
    EXPECT_FALSE(Shown("PopRoot/popup/AD/BtnADClaim/Ani/NoAD"));
}

TEST_F(PopCommonRewardTest, RowsFollowTheCountOfGrantedTypes) {
    struct Case {
        int coins, undo, add;
        // The number of types with a count above zero, which is also the number of the one row
        // shown: {5, 0, 2} has two, so Reward2 is up and the others are hidden. With no type at
        // all no row shows.
        int row;
    } cases[] = {{0, 0, 0, 0}, {5, 0, 0, 1}, {0, 3, 0, 1}, {5, 0, 2, 2}, {5, 3, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coins << "/" << c.undo << "/" << c.add);
        PopCommonReward* pop = Open({c.coins, c.undo, c.add, 1, ColorType::Purple});
        ASSERT_NE(pop, nullptr);
        // Checks every row, including Reward4, which three reward types can never fill.
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(Shown("PopRoot/popup/GiftArea/RewardItems/Reward" + std::to_string(n)),
                      n == c.row)
                << n;
        EXPECT_FALSE(Shown("PopRoot/popup/AD/BtnADClaim"));
        if (c.row == 3) {
            const std::string row = "PopRoot/popup/GiftArea/RewardItems/Reward3/";
            // The items stand in the order coins, undo, add bottle, here 5, 3 and 2.
            EXPECT_EQ(Text(row + "Item1/num"), "5");
            EXPECT_EQ(Text(row + "Item2/num"), "3");
            EXPECT_EQ(Text(row + "Item3/num"), "2");
            // Compared as 8-bit channels, so float rounding in the colour cannot fail the check.
            EXPECT_EQ(LabelAt(row + "Item2/num")->color().to_color32(),
                      engine::Color32(0x0f, 0xaf, 0xff, 0xff));
        }
        // Each pass claims and waits for the closing, so the next one opens a fresh pop-up.
        ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnClaim"));
        Wait(0.6);
    }
}

// A coloured box switches its sprites and effect; the chest keeps the template's.
TEST_F(PopCommonRewardTest, TheBoxFollowsItsColourAndTheChestShowsItsOwnArea) {
    PopCommonReward* pop = Open({5, 0, 0, 1, ColorType::Blue});
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->ShowAnimName(), "Common_Pop_Giftopen");
    EXPECT_TRUE(Shown("PopRoot/popup/GiftArea"));
    EXPECT_FALSE(Shown("PopRoot/popup/BoxArea"));
    auto* ctr = pop->GetViewObject()->get_component<game::CtrPopCommonReward>();
    ASSERT_NE(ctr, nullptr);
    // Guards the index used below: Blue takes entry 1.
    ASSERT_EQ(ctr->boxSprites.size(), 4u);
    engine::Object* img = pop->GetViewObject()->find("PopRoot/popup/GiftArea/BoxParent/box/Img");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->get_component<engine::Image>()->sprite().name, ctr->boxSprites[1].name);
    // Exactly one of the four effects may be on; the one matching the colour is expected and the
    // other three must be hidden.
    for (const char* eff : {"Green", "Blue", "Purple", "Red"})
        EXPECT_EQ(Shown(std::string("PopRoot/popup/GiftArea/BoxParent/box_eff/") + eff),
                  std::string(eff) == "Blue")
            << eff;
    ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnClaim"));
    Wait(0.6);

    pop = Open({5, 0, 0, 1, ColorType::Settlement});
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->ShowAnimName(), "Common_Pop_Boxopen");
    EXPECT_TRUE(Shown("PopRoot/popup/BoxArea"));
    EXPECT_FALSE(Shown("PopRoot/popup/GiftArea"));
    engine::Object* chest = pop->GetViewObject()->find("PopRoot/popup/BoxArea/BoxParent/box/Img");
    ASSERT_NE(chest, nullptr);
    // The name comes from the template, as the chest takes none of the sprites in boxSprites.
    EXPECT_EQ(chest->get_component<engine::Image>()->sprite().name, "chest.png");
    EXPECT_TRUE(Shown("PopRoot/popup/BoxArea/RewardItems/Reward1"));
}

TEST_F(PopCommonRewardTest, TheBackKeyLeavesItOpenAndTheVideoButtonBreathesOnlyWithAVideo) {
    ASSERT_NE(Open({5, 0, 0, 2, ColorType::Green}), nullptr);
    game::UIManager::Escape();
    // Gives a closing time to finish, had the back key started one; otherwise the check would pass
    // too early.
    Wait(0.5);
    EXPECT_TRUE(Open());
    engine::Object* button =
        engine::Engine::current().scene().find(std::string(kPop) + "PopRoot/popup/AD/BtnADClaim");
    ASSERT_NE(button, nullptr);
    auto* anim = button->get_component<engine::Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->is_playing("btnAD"));
    TestVideoSource::SetReady(*video_, false);
    game::UIManager::OnVideoAvailabilityChanged(false);
    EXPECT_FALSE(anim->is_playing());
    // Stopping the animation could leave the button at whatever size its breathing had reached, so
    // the scale must be put back to 1.
    EXPECT_EQ(engine::RectTransform::of(*button)->local_scale().x, 1);
}

// The rewards fade in over the opening's wait and out over half the closing's.
TEST_F(PopCommonRewardTest, TheRewardsFadeInWithTheOpeningAndOutWithTheClose) {
    // Does not use the Open helper, which waits a full second and would miss the fade.
    const game::RewardData data = PopCommonReward::GrantLevelReward({5, 0, 0, 1, ColorType::Green});
    game::UIManager::ShowPop<PopCommonReward>(
        [&](PopCommonReward& pop) { pop.SetRewardData(data); });
    const std::string icon = "PopRoot/popup/GiftArea/RewardItems/Reward1/Item1";
    // A missing object gives -1, which fails every check below and so cannot pass for a faded-out
    // icon.
    auto alpha = [&] {
        engine::Object* o = engine::Engine::current().scene().find(kPop + icon);
        return o ? o->get_component<engine::Image>()->color().a : -1.0f;
    };
    Wait(0.25);
    // Wide bounds: the icon has to be partly faded in here, whatever the exact curve.
    EXPECT_GT(alpha(), 0.05f);
    EXPECT_LT(alpha(), 0.95f);
    Wait(0.75);
    EXPECT_FLOAT_EQ(alpha(), 1);
    ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnClaim"));
    Wait(0.07);
    EXPECT_GT(alpha(), 0.05f);
    EXPECT_LT(alpha(), 0.95f);
    Wait(0.1);
    // The icon still has to exist here, since alpha() would give -1 otherwise: the rewards are
    // gone before the pop-up is.
    EXPECT_FLOAT_EQ(alpha(), 0) << "gone at half the closing";
}

// Sound assets that note what was asked for and give nothing.
class NotedSounds : public game::AudioAssets {
public:
    // Keeps a reference, so the list passed in must outlive this object.
    explicit NotedSounds(std::vector<std::string>& asked) : asked_(asked) {}
    std::shared_ptr<const engine::AudioClip> LoadClip(const game::AudioAddress& address) override {
        // Only the file name is kept, which leaves bundle folders out of the expectations.
        asked_.push_back(fs::path(address.assetName).filename().string());
        return nullptr;
    }
    void UnloadClip(const game::AudioAddress&) override {}
    void ReleaseBundle(const std::string&) override {}

private:
    std::vector<std::string>& asked_;
};

TEST_F(PopCommonRewardTest, TheChestAndTheBoxOpenWithTheirOwnSoundsAndTheClaimFadesOut) {
    std::vector<std::string> asked;
    game::AudioAssets::Register(std::make_unique<NotedSounds>(asked));
    game::AudioManager::Init([] { return true; }, [] { return false; });
    ASSERT_NE(Open({5, 0, 0, 1, ColorType::Settlement}), nullptr);
    // Compares the whole list, so a second sound at the opening would fail as well.
    EXPECT_EQ(asked, std::vector<std::string>{"open_level_chest_rewards.ogg"});
    ASSERT_TRUE(Tap("PopRoot/popup/AD/BtnClaim"));
    EXPECT_EQ(asked.back(), "reward_fade_out.wav");
    Wait(0.6);
    // Empties the list after the claim and closing sounds, so that the next comparison covers the
    // second opening alone.
    asked.clear();
    ASSERT_NE(Open({5, 0, 0, 1, ColorType::Red}), nullptr);
    EXPECT_EQ(asked, std::vector<std::string>{"open_giftbox_rewards.ogg"});
    game::AudioManager::Reset();
    // The registered object refers to asked, so it is replaced before asked goes out of scope.
    game::AudioAssets::Register(nullptr);
}

// The reward panel shows its three gains at once on the fly-objects panel and goes on a tap
// of its button.
TEST_F(PopCommonRewardTest, TheRewardPanelShowsItsGainsAndClosesOnContinue) {
    // The balances are raised first, because ShowReward only displays the amounts it is given.
    game::ModuleRegistry::userProperty().coinData.Add(40, "tc");
    game::ModuleRegistry::userProperty().undoData.Add(2);
    game::ModuleRegistry::userProperty().addBottleData.Add(1);
    int ended = 0;
    game::FlyReward::Instance().ShowReward(40, 2, 1, [&] { ++ended; });
    // The caches are 0 straight after ShowReward, with no frame run: unlike the pop-up, the panel
    // does not hold them until a claim.
    EXPECT_EQ(CoinGain(), (Counter{40, 0}));
    EXPECT_EQ(UndoGain(), (Counter{2, 0}));
    EXPECT_EQ(AddGain(), (Counter{1, 0}));
    const std::string panel = "RootCanvas/RootEffect/FlyObjectsPanel/RewardPanel/";
    engine::Object* shown =
        engine_.scene().find("RootCanvas/RootEffect/FlyObjectsPanel/RewardPanel");
    ASSERT_NE(shown, nullptr);
    auto text = [&](const std::string& path) {
        engine::Object* o = engine_.scene().find(panel + path);
        auto* label = o ? o->get_component<engine::Label>() : nullptr;
        return label ? label->text() : std::string("<none>");
    };
    EXPECT_EQ(text("AnimLayer/reward_3_layer/reward1/text"), "+40");
    // The panel orders its gains differently from the arguments: the 1 added bottle comes second
    // and the 2 undos third.
    EXPECT_EQ(text("AnimLayer/reward_3_layer/reward2/text"), "+1");
    EXPECT_EQ(text("AnimLayer/reward_3_layer/reward3/text"), "+2");
    Wait(0.6);
    ASSERT_TRUE(input_.tap(panel + "AnimLayer/btnContinue"));
    engine_.advance_frames(1);
    // A second tap while the panel is going away must still land, but the end action may run only
    // once.
    ASSERT_TRUE(input_.tap(panel + "AnimLayer/btnContinue"));
    engine_.advance_frames(1);
    Wait(0.5);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(shown->active_self());
    // The closed panel is back among the free ones, ready to be reused.
    EXPECT_EQ(game::FlyReward::Instance().FreeCount(), 1);
    // The next reward takes the same panel.
    game::FlyReward::Instance().ShowReward(0, 0, 0, nullptr);
    // The free count drops to 0 because the panel was taken from there. Zero amounts and a null
    // end action are accepted.
    EXPECT_EQ(game::FlyReward::Instance().FreeCount(), 0);
    EXPECT_TRUE(shown->active_self()) << "the same panel again";
}

// The pop-up as the player sees it once it has opened, in three scripts.
// To redraw after a deliberate change:
//   GAME_UPDATE_REFERENCES=1 build/<dir>/tests/meta_tests --gtest_filter='*PopCommonRewardPicture*'
// then look at each PNG before keeping it.
struct Shot {
    game::GameLanguage language;
    // Ends both the test's name and the picture's file name. GoogleTest allows only letters,
    // digits and underscores in such names.
    const char* name;
};

class PopCommonRewardPicture : public PopCommonRewardTest,
                               public testing::WithParamInterface<Shot> {
protected:
    // The screen is asked for before anything else is set up, so a machine without one skips with
    // nothing to undo.
    void SetUp() override {
        offscreen_ = testing_support::Offscreen::get(270, 480);
        if (!offscreen_)
            GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
        engine::reset_fonts();
        // The fonts are in place before the base set-up builds the scene, and a missing script
        // stops the test instead of giving a picture with the wrong glyphs.
        ASSERT_EQ(engine::fonts().use_font_folder(testing_support::PackageDir() / "fonts"),
                  engine::kScriptCount);
        PopCommonRewardTest::SetUp();
        // Has to follow the base set-up, which resets and initialises the localization manager and
        // would undo an earlier choice.
        game::LocalizationManager::SetLanguage(GetParam().language);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a skip in SetUp. Without a screen the base set-up
        // never ran, so there is nothing to take down.
        if (!offscreen_)
            return;
        PopCommonRewardTest::TearDown();
        engine::reset_fonts();
        engine::reset_screen();
    }
    bool Matches(const std::string& name) {
        // Particles and breathing stand still for the picture.
        tweens_.kill_all(true);
        // The reference lies in the reference folder beside this source's own folder, named after
        // picture and language, for example reward_gift_ar.png.
        return testing_support::matches_reference(offscreen_->draw(engine_.scene()),
                                                  fs::path(__FILE__).parent_path().parent_path() /
                                                      "reference" /
                                                      (name + "_" + GetParam().name + ".png"),
                                                  8, 60);
    }
    testing_support::Offscreen* offscreen_ = nullptr;
};

TEST_P(PopCommonRewardPicture, ABlueGiftBoxWithThreeRewardsAndItsVideoOffer) {
    // Three types fill the third row, and the multiple of 3 brings up the video button.
    ASSERT_NE(Open({20, 2, 1, 3, ColorType::Blue}), nullptr);
    EXPECT_TRUE(Matches("reward_gift"));
}

TEST_P(PopCommonRewardPicture, TheLevelChestWithItsCoins) {
    // A multiple of 1 leaves the video button out of this picture.
    ASSERT_NE(Open({10, 0, 0, 1, ColorType::Settlement}), nullptr);
    EXPECT_TRUE(Matches("reward_chest"));
}

// Two pictures in three languages need six reference files; a new language here needs one more for
// each picture. The inherited fixture's own tests are not repeated per language.
INSTANTIATE_TEST_SUITE_P(Scripts, PopCommonRewardPicture,
                         testing::Values(Shot{game::GameLanguage::English, "en"},
                                         Shot{game::GameLanguage::Arabic, "ar"},
                                         Shot{game::GameLanguage::ChineseSimplified, "zh_chs"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
