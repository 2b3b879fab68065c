/*
 * Drives UIManager with small view classes and a loader that builds their objects from a table, so
 * that a test can pick clip lengths, a missing animation or a failed load. A test usually fills
 * the table, calls Init, asks for pages and pop-ups and lets frames or seconds pass by hand. It
 * then reads the history, the views' positions, the input block, the logged errors and the events
 * the views wrote down. The event list, the table and the build counter are shared statics,
 * emptied before each test.
 */
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/animation_clip.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/screen.h"
#include "framework/input_manager.h"
#include "framework/time_manager.h"
#include "support/captured_log.h"
#include "ui/video_status.h"

namespace {

using game::InputManger;
using game::UIManager;

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Clip lengths each template gets, by asset name; absent means no animation component.
struct TemplateSpec {
    std::vector<std::pair<std::string, float>> clips;
    // True by default, so an asset with no entry in the table still gets an Animation component,
    // only without clips; it takes false to leave the component out.
    bool animated = true;
    bool fails = false;
};
std::map<std::string, TemplateSpec>& Templates() {
    static std::map<std::string, TemplateSpec> templates;
    return templates;
}
// Counts the views that were really built. A show that leaves it unchanged took its view from the
// cache.
int& Instantiations() {
    static int count = 0;
    return count;
}

// The JSON has one key, so the clip passes time without moving anything. The name is inserted
// unescaped and must hold no quotes or backslashes.
std::shared_ptr<engine::AnimationClip> Clip(const std::string& name, float length) {
    auto clip = engine::AnimationClip::parse(
        R"({"name": ")" + name + R"(", "length": )" + std::to_string(length) +
        R"(, "tracks": [{"property": "rotation", "keys": [{"t": 0, "v": 0}]}]})");
    return std::make_shared<engine::AnimationClip>(*clip);
}

// Builds a view object from the spec table; asynchronous loads land one frame later.
void TestLoader(const game::AssetAddress& address, bool async, engine::Object& parent,
                std::function<void(engine::Object*)> done) {
    // Copies the name and keeps a pointer to the parent, because an asynchronous build runs after
    // this call has returned; the parent must still exist by then.
    const std::string name = address.assetName;
    engine::Object* target = &parent;
    auto build = [name, target, done] {
        // Looked up when the build runs, not when it is asked for; an unknown name gets a default
        // entry.
        const TemplateSpec& spec = Templates()[name];
        if (spec.fails) {
            done(nullptr);
            return;
        }
        ++Instantiations();
        engine::Object& object = target->scene().create(name, target);
        object.add_component<engine::RectTransform>();
        object.add_component<engine::Canvas>();
        if (spec.animated) {
            auto& anim = object.add_component<engine::Animation>();
            anim.set_play_automatically(false);
            for (const auto& [clip, length] : spec.clips)
                anim.add_clip(Clip(clip, length), clip);
        }
        done(&object);
    };
    // A synchronous load calls done before the loader returns, so the requester has to cope with
    // both orders.
    if (async)
        game::TimeManager::DelayFrames(1, build);
    else
        build();
}

// Defines a view class whose name is also its asset name and so its key in the table. It records
// back key presses and releases, for example HomePage:back or LowPop:released, and then lets the
// base class finish the release. The priority decides how readily the closed view is kept.
#define TEST_VIEW(Name, Base, Priority)                                                 \
    class Name : public game::Base {                                                    \
    public:                                                                             \
        const game::AssetAddress& GetAddress() override {                               \
            static const game::AssetAddress address("local/test", #Name);               \
            return address;                                                             \
        }                                                                               \
        void OnBackKey() override { Events().push_back(std::string(#Name) + ":back"); } \
        game::UICachePriority CachePriority() override { return Priority; }             \
        void OnViewReleased() override {                                                \
            Events().push_back(std::string(#Name) + ":released");                       \
            Base::OnViewReleased();                                                     \
        }                                                                               \
    };

// The priorities matter to the cache test: two High, two Medium and one Low pop-up compete for
// room there, and OncePop is never kept.
TEST_VIEW(HomePage, PageUI, game::UICachePriority::Medium)
TEST_VIEW(LevelPage, PageUI, game::UICachePriority::Medium)
TEST_VIEW(ShopPage, PageUI, game::UICachePriority::Low)
TEST_VIEW(KeptPage, PageUI, game::UICachePriority::Always)
TEST_VIEW(SettingsPop, PopUI, game::UICachePriority::Medium)
TEST_VIEW(RewardPop, PopUI, game::UICachePriority::Medium)
TEST_VIEW(LowPop, PopUI, game::UICachePriority::Low)
TEST_VIEW(HighPop, PopUI, game::UICachePriority::High)
TEST_VIEW(HighPop2, PopUI, game::UICachePriority::High)
TEST_VIEW(OncePop, PopUI, game::UICachePriority::Never)

class VideoPop : public game::PopUI, public game::IVideoStatusHandler {
public:
    const game::AssetAddress& GetAddress() override {
        static const game::AssetAddress address("local/test", "VideoPop");
        return address;
    }
    void OnBackKey() override {}
    void SetHasADState() override { Events().push_back("VideoPop:has"); }
    void SetNoADState() override { Events().push_back("VideoPop:no"); }
};

// A coin target that only counts as itself.
class MarkTarget : public game::ICoinTarget {
public:
    void PlayHitSound() override {}
    void DoHit() override {}
    void SetOverrideCanvas(bool) override {}
    void SetCoinTxt(int) override {}
    engine::Vec3 GetFlyTargetWorldPos() override { return {}; }
    void ResetState() override {}
};

// Views that offer a coin target, which may be missing at the moment.
#define TARGET_VIEW(Name, Base)                                           \
    class Name : public game::Base, public game::IHasCoinTarget {         \
    public:                                                               \
        const game::AssetAddress& GetAddress() override {                 \
            static const game::AssetAddress address("local/test", #Name); \
            return address;                                               \
        }                                                                 \
        void OnBackKey() override {}                                      \
        game::ICoinTarget* GetCoinTarget() override { return target; }    \
        game::ICoinTarget* target = nullptr;                              \
    };

TARGET_VIEW(TargetPage, PageUI)
TARGET_VIEW(LowerTargetPop, PopUI)
TARGET_VIEW(UpperTargetPop, PopUI)

class FakeVideo : public game::IRewardVideoSource {
public:
    // The flag and the callback slot belong to the test body, which flips the one and calls the
    // other; the source may use them no longer than that test runs.
    explicit FakeVideo(bool* ready, std::function<void(bool)>* raise)
        : ready_(ready), raise_(raise) {}
    bool HasVAD() override { return *ready_; }
    void RegisterRewardVideoEvent(std::function<void(bool)> callback) override {
        *raise_ = std::move(callback);
    }

private:
    bool* ready_;
    std::function<void(bool)>* raise_;
};

class UIManagerTest : public ::testing::Test {
protected:
    // Init is not called here: some tests first set templates or a video source, and one checks
    // requests made before it.
    void SetUp() override {
        Events().clear();
        Templates().clear();
        Instantiations() = 0;
        InputManger::Reset();
        UIManager::SetViewLoader(TestLoader);
        BuildRootCanvas();
    }
    void TearDown() override {
        UIManager::Reset();
        UIManager::SetViewLoader(nullptr);
        game::RewardVideo::Reset();
        engine::reset_screen();
    }

    void BuildRootCanvas() {
        engine::Scene& scene = engine_.scene();
        engine::Object& root = scene.create("RootCanvas");
        root.add_component<engine::RectTransform>();
        // Gives the layers the orders 100, 200, 300 and 400, which the Init test reads back in
        // part.
        int order = 1;
        for (const char* name : {"RootPage", "RootPop", "RootEffect", "RootToast"}) {
            engine::Object& layer = scene.create(name, &root);
            layer.add_component<engine::RectTransform>();
            layer.add_component<engine::Canvas>().set_sorting_order(order++ * 100);
        }
        engine::Object& mask = scene.create("BlackMask", root.find_child("RootPage"));
        mask.add_component<engine::CanvasGroup>();
        mask.add_component<game::CtrPageBlackMask>();
    }

    void Frames(int n) { engine_.advance_frames(n); }
    void Seconds(double s) { engine_.advance_seconds(s); }

    engine::Engine engine_;
    testing_support::CapturedLog log_;
};

TEST_F(UIManagerTest, InitReadsLayersAndHidesTheBlackMask) {
    UIManager::Init(10);
    ASSERT_NE(UIManager::RootPage(), nullptr);
    EXPECT_EQ(UIManager::RootPage_Layer(), 100);
    EXPECT_EQ(UIManager::RootToast_Layer(), 400);
    ASSERT_NE(UIManager::PageBlackMask(), nullptr);
    EXPECT_FALSE(UIManager::PageBlackMask()->object().active_self());
}

TEST_F(UIManagerTest, PageShowBlocksInputUntilItsShowClipWaitEnds) {
    Templates()["HomePage"].clips = {{"In", 1.0f}, {"Out", 0.2f}};
    UIManager::Init(10);
    bool shown = false;
    UIManager::ShowPage<HomePage>(nullptr, [&] { shown = true; });
    EXPECT_TRUE(InputManger::IsBlocked());
    // The wait has to end between 0.8 s and 0.9 s, before the 1 s clip itself is over. By then the
    // shown callback has run and input is free again.
    Seconds(0.8);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(InputManger::IsBlocked());
    Seconds(0.1);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(InputManger::IsBlocked());
    EXPECT_EQ(UIManager::CurPage()->GetViewRect()->anchored_position().x, 0);
}

TEST_F(UIManagerTest, CoverOutLastsAtLeastTheNewPagesShow) {
    Templates()["HomePage"].clips = {{"In", 0.1f}, {"Out", 0.1f}};
    Templates()["LevelPage"].clips = {{"In", 1.0f}};
    UIManager::Init(10);
    UIManager::ShowPage<HomePage>();
    Seconds(0.5);
    game::PageUI* home = UIManager::CurPage();
    UIManager::ShowPage<LevelPage>();
    // HomePage's own out clip of 0.1 s is over, but LevelPage takes 1 s to come in, so HomePage
    // must still stand behind the page that is arriving. By 1.1 s it must have moved to kHiddenX.
    Seconds(0.5);
    EXPECT_TRUE(InputManger::IsBlocked());
    EXPECT_EQ(home->GetViewRect()->anchored_position().x, 0);
    Seconds(0.6);
    EXPECT_FALSE(InputManger::IsBlocked());
    EXPECT_EQ(home->GetViewRect()->anchored_position().x, game::PageUI::kHiddenX);
    EXPECT_EQ(UIManager::PageHistoryCount(), 2);
}

TEST_F(UIManagerTest, HistoryMovesAPageUpAndReturnsThroughIt) {
    UIManager::Init(10);
    UIManager::ShowPage<HomePage>();
    UIManager::ShowPage<LevelPage>();
    UIManager::ShowPage<ShopPage>();
    Frames(3);
    game::PageUI* home = nullptr;
    int index = -1;
    EXPECT_TRUE(UIManager::PageContains<HomePage>(index));
    EXPECT_EQ(index, 0);
    // The front page here is ShopPage, so the later comparison only shows that the front has
    // changed.
    home = UIManager::CurPage();
    // Asking for a page already in the history moves it to the top instead of adding it twice: the
    // order becomes LevelPage, ShopPage, HomePage, with the count still 3.
    UIManager::ShowPage<HomePage>();
    Frames(2);
    EXPECT_EQ(UIManager::PageHistoryCount(), 3);
    EXPECT_NE(UIManager::CurPage(), home);
    EXPECT_TRUE(dynamic_cast<HomePage*>(UIManager::CurPage()));
    UIManager::PageContains<LevelPage>(index);
    EXPECT_EQ(index, 0);

    // Drops HomePage and shows ShopPage. ReturnToPage then drops ShopPage as well, which leaves
    // LevelPage alone; one more step back is refused with an error and must not leave input
    // blocked.
    UIManager::ReturnToPreviousPage();
    Frames(2);
    EXPECT_TRUE(dynamic_cast<ShopPage*>(UIManager::CurPage()));
    UIManager::ReturnToPage<LevelPage>();
    Frames(2);
    EXPECT_EQ(UIManager::PageHistoryCount(), 1);
    EXPECT_TRUE(dynamic_cast<LevelPage*>(UIManager::CurPage()));
    UIManager::ReturnToPreviousPage();
    EXPECT_TRUE(
        log_.has(engine::LogKind::Error, "ReturnToPreviousPage: cur page is the only page"));
    EXPECT_FALSE(InputManger::IsBlocked());
}

TEST_F(UIManagerTest, ReturnToAPageNotInTheHistoryKeepsBottomAndTop) {
    UIManager::Init(10);
    UIManager::ShowPage<HomePage>();
    UIManager::ShowPage<LevelPage>();
    UIManager::ShowPage<ShopPage>();
    Frames(3);
    // KeptPage is not in the history. The bottom page and the former top stay and the page between
    // goes, so HomePage, LevelPage, ShopPage becomes HomePage, ShopPage, KeptPage.
    UIManager::ReturnToPage<KeptPage>();
    Frames(3);
    EXPECT_EQ(UIManager::PageHistoryCount(), 3);
    EXPECT_TRUE(dynamic_cast<KeptPage*>(UIManager::CurPage()));
    int index = 0;
    EXPECT_FALSE(UIManager::PageContains<LevelPage>(index));
    EXPECT_TRUE(UIManager::PageContains<ShopPage>(index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(InputManger::IsBlocked());
}

TEST_F(UIManagerTest, PopStackBackKeyAndRefusedRequests) {
    UIManager::Init(10);
    UIManager::Escape();  // no page yet: nothing happens
    UIManager::ShowPage<HomePage>();
    Frames(3);
    UIManager::Escape();
    UIManager::ShowPop<SettingsPop>();
    UIManager::ShowPop<RewardPop>();
    int created = 0;
    // RewardPop is already open, so the request is refused and its callback must not run.
    UIManager::ShowPop<RewardPop>([&](RewardPop&) { ++created; });
    Frames(3);
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "which is open."));
    EXPECT_EQ(UIManager::ActivePopCount(), 2);
    UIManager::Escape();
    EXPECT_EQ(Events(), (std::vector<std::string>{"HomePage:back", "RewardPop:back"}));
    EXPECT_EQ(UIManager::CurPop()->OwnerPage(), UIManager::CurPage());
    EXPECT_EQ(UIManager::CurPop()->GetViewObject()->parent()->name(), "PopRoot");

    bool hidden = false;
    // The pop-up leaves the stack at once, so SettingsPop is on top before any frame has passed;
    // the callback is checked later, when the hide is over.
    UIManager::HidePop<RewardPop>([&] { hidden = true; });
    EXPECT_TRUE(dynamic_cast<SettingsPop*>(UIManager::CurPop()));
    Frames(2);
    EXPECT_TRUE(hidden);
    // Hiding a class that is not open and hiding a null pointer are both refused, each with its
    // own message.
    UIManager::HidePop<RewardPop>();
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "HidePopup a null popup:"));
    UIManager::HidePop(nullptr);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "hide a null popup"));
    // Acts within the call, so the next lines check without running a frame. The page's own list
    // of pop-ups has to be emptied too.
    UIManager::HideAllPopNoAni();
    EXPECT_EQ(UIManager::CurPop(), nullptr);
    EXPECT_TRUE(UIManager::CurPage()->GetAttachedPops().empty());
    EXPECT_FALSE(InputManger::IsBlocked());
}

TEST_F(UIManagerTest, ClosedPopsAreReusedAndTheLightestIsEvicted) {
    UIManager::Init(10);
    UIManager::ShowPage<HomePage>();
    Frames(3);
    // The argument serves only to name the class; decltype turns it back into a type. The frames
    // let each show and hide finish before the next step.
    auto open_close = [&](auto tag) {
        using T = decltype(tag);
        UIManager::ShowPop<T>();
        Frames(2);
        UIManager::HidePop<T>();
        Frames(2);
    };
    open_close(HighPop{});
    open_close(HighPop2{});
    open_close(SettingsPop{});
    open_close(RewardPop{});
    EXPECT_TRUE(Events().empty());
    const int made = Instantiations();
    open_close(SettingsPop{});  // reused from the cache
    EXPECT_EQ(Instantiations(), made);
    open_close(LowPop{});  // fifth class: the lightest goes, which is the one just closed
    EXPECT_EQ(Events(), (std::vector<std::string>{"LowPop:released"}));
    open_close(OncePop{});  // never cached
    open_close(OncePop{});
    EXPECT_EQ(Events(), (std::vector<std::string>{"LowPop:released", "OncePop:released",
                                                  "OncePop:released"}));
    EXPECT_FALSE(InputManger::IsBlocked());
}

TEST_F(UIManagerTest, TransitionsGiveInputBackWhenATemplateFailsOrHasNoAnimation) {
    Templates()["HomePage"].fails = true;
    Templates()["SettingsPop"].animated = false;
    UIManager::Init(10);
    UIManager::ShowPage<HomePage>();
    Frames(3);
    // The show blocks input when it begins, and with no view to animate, the failed load itself
    // has to lead to the release.
    EXPECT_FALSE(InputManger::IsBlocked());
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "LoadUIAsync null:HomePage"));
    UIManager::ShowPop<SettingsPop>(nullptr, nullptr, true);
    Frames(3);
    EXPECT_FALSE(InputManger::IsBlocked());
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "PlayAnimation Anim Compt is null"));
    UIManager::HidePop<SettingsPop>();
    // No frame runs before this check: without an animation to wait for, input must be free by the
    // time the call returns.
    EXPECT_FALSE(InputManger::IsBlocked());
}

TEST_F(UIManagerTest, VideoStateIsChosenOnShowAndFollowsTheEvent) {
    bool ready = true;
    std::function<void(bool)> raise;
    // The source must be set before Init, which registers the callback that fills raise.
    game::RewardVideo::SetSource(std::make_unique<FakeVideo>(&ready, &raise));
    UIManager::Init(10);
    ASSERT_TRUE(raise);
    UIManager::ShowPage<HomePage>();
    UIManager::ShowPop<VideoPop>();
    Frames(3);
    // ready is still true here, so the first VideoPop:no can come only from the event's argument.
    // The second comes from the next show, which asks the source anew after ready has become
    // false.
    raise(false);
    ready = false;
    UIManager::HidePopNoAnimation<VideoPop>();
    UIManager::ShowPop<VideoPop>();
    EXPECT_EQ(Events(), (std::vector<std::string>{"VideoPop:has", "VideoPop:no", "VideoPop:no"}));
}

TEST_F(UIManagerTest, DefaultVideoSourceSaysNoVideo) {
    EXPECT_FALSE(game::RewardVideo::Source().HasVAD());
}

TEST_F(UIManagerTest, CanvasScaleFactors) {
    struct Case {
        int w, h;
        float scale;
    };
    // Below a height of twice the width the scale is the height over 1920: 2159 gives about 1.124.
    // From exactly twice upwards it is 1 for a width of 1080, so the jump lies between 2159 and
    // 2160.
    for (const Case& c : {Case{1080, 1920, 1}, Case{1080, 2400, 1}, Case{1440, 2560, 2560 / 1920.f},
                          Case{1080, 2159, 2159 / 1920.f}, Case{1080, 2160, 1}}) {
        engine::screen().set_size(c.w, c.h);
        EXPECT_FLOAT_EQ(UIManager::GetRootCanvasLogicScale(), c.scale) << c.w << "x" << c.h;
    }
}

}  // namespace

namespace {

TEST_F(UIManagerTest, PreloadedPageIsLoadedOnceAndShownFromTheCache) {
    UIManager::Init(10);
    // The routine finishes over the next frames. One build in all proves that the later show took
    // the preloaded view.
    auto handle = UIManager::StartRoutine(UIManager::PreloadPage<LevelPage>());
    EXPECT_TRUE(handle.running());
    Frames(3);
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(Instantiations(), 1);
    UIManager::ShowPage<LevelPage>();
    Frames(3);
    EXPECT_EQ(Instantiations(), 1);
    EXPECT_FALSE(InputManger::IsBlocked());
}

TEST_F(UIManagerTest, AThrowingBeforeShowListenerDoesNotStopTheShow) {
    UIManager::Init(10);
    const int id =
        game::UIBase::AddBeforeShow([](game::UIBase&) { throw std::runtime_error("boom"); });
    bool shown = false;
    UIManager::ShowPage<HomePage>(nullptr, [&] { shown = true; });
    Frames(3);
    // Listeners are registered on UIBase as a whole, so this one is taken out again before it can
    // throw in another test.
    game::UIBase::RemoveBeforeShow(id);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "BeforeShow:boom"));
}

TEST_F(UIManagerTest, AReleasedPageClosesItsPopsAtMostSixteen) {
    UIManager::Init(10);
    UIManager::ShowPage<HomePage>();
    UIManager::ShowPop<SettingsPop>();
    UIManager::ShowPop<RewardPop>();
    Frames(3);
    game::PageUI* page = UIManager::CurPage();
    // Released directly, not through the history; both attached pop-ups must close with the page
    // and leave no input block behind.
    page->ReleaseView();
    EXPECT_EQ(UIManager::ActivePopCount(), 0);
    EXPECT_FALSE(log_.has(engine::LogKind::Error, "close pop count"));
    EXPECT_FALSE(InputManger::IsBlocked());
}

TEST_F(UIManagerTest, ResetMidTransitionLeavesNoBlock) {
    Templates()["HomePage"].clips = {{"In", 1.0f}};
    UIManager::Init(10);
    UIManager::ShowPage<HomePage>();
    Frames(2);
    EXPECT_TRUE(InputManger::IsBlocked());
    // Reset has to release the block of the running show. The 1.5 s outlast the 1 s clip, so a
    // late callback from it would show up in the last check.
    UIManager::Reset();
    Seconds(1.5);
    EXPECT_FALSE(InputManger::IsBlocked());
}

}  // namespace

namespace {

TEST_F(UIManagerTest, RequestsBeforeInitAreRefused) {
    // A refused request must not block input, since no transition would follow to release it.
    UIManager::ShowPage<HomePage>();
    UIManager::ShowPop<SettingsPop>();
    UIManager::ReturnToPreviousPage();
    EXPECT_EQ(UIManager::CurPage(), nullptr);
    EXPECT_EQ(UIManager::ActivePopCount(), 0);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "ShowPage before UIManager Init"));
    EXPECT_FALSE(InputManger::IsBlocked());
}

}  // namespace

namespace {

// A page whose template never finishes loading (the game closing first) must not keep
// itself alive through its own waiting callbacks once the manager lets it go.
TEST_F(UIManagerTest, APageDroppedWhileItLoadsIsFreed) {
    // Holds the done callback without calling it, as a loader that never answers would.
    std::function<void(engine::Object*)> pending;
    UIManager::SetViewLoader(
        [&pending](const game::AssetAddress&, bool, engine::Object&,
                   std::function<void(engine::Object*)> done) { pending = std::move(done); });
    UIManager::Init(10);
    UIManager::ShowPage<HomePage>();
    ASSERT_NE(UIManager::CurPage(), nullptr);
    std::weak_ptr<game::UIBase> page = UIManager::CurPage()->weak_from_this();
    ASSERT_FALSE(page.expired());
    UIManager::Reset();
    // The callback may hold the page, so it has to go before the check. If the page is still there
    // afterwards, something other than the loader keeps it alive.
    pending = nullptr;  // the loader gives up its request
    EXPECT_TRUE(page.expired());
}

}  // namespace

namespace {

// A pop-up closed before its show got going (still loading, or waiting for its first
// frame) must stay closed; one opened again while its old hide still plays must stay open.
TEST_F(UIManagerTest, ClosingOrReopeningAPopMidTransitionKeepsItsLastState) {
    Templates()["SettingsPop"].clips = {{"Common_Pop_In", 0.5f}, {"Common_Pop_Out", 0.5f}};
    UIManager::Init(10);
    UIManager::ShowPage<HomePage>();
    Seconds(0.5);
    // The first round loads the template; the second takes the loaded pop from the cache
    // and closes it before its show's first frame.
    for (const char* when : {"while loading", "before its first frame"}) {
        UIManager::ShowPop<SettingsPop>();
        game::PopUI* pop = UIManager::CurPop();
        // Closes the pop-up in the frame that opened it, so the load or the first frame of the
        // show arrives for a pop-up that is already closed.
        UIManager::HidePopNoAnimation<SettingsPop>();
        Seconds(1.0);
        // The raw pointer stays valid since SettingsPop goes into the cache when closed. The late
        // load may finish, but it must leave the object inactive.
        ASSERT_TRUE(pop->IsLoaded()) << when;
        EXPECT_FALSE(pop->GetViewObject()->active_self()) << when;
        EXPECT_EQ(UIManager::ActivePopCount(), 0) << when;
        EXPECT_FALSE(InputManger::IsBlocked()) << when;
    }

    // One that is never cached does not leave its late object behind.
    UIManager::ShowPop<OncePop>();
    UIManager::HidePopNoAnimation<OncePop>();
    Seconds(1.0);
    // With no cache to go to, the object that arrives after the close must not stay under the
    // page's pop-up root.
    EXPECT_EQ(UIManager::CurPage()->GetPopRoot()->object().find_child("OncePop"), nullptr);
    EXPECT_FALSE(InputManger::IsBlocked());

    bool shownAgain = false;
    UIManager::ShowPop<SettingsPop>();
    Seconds(1.0);
    UIManager::HidePop<SettingsPop>();
    Seconds(0.2);
    // The hide clip has 0.3 s left. Its end falls within the next second, and if it still took
    // effect it would switch off the pop-up that was just opened again.
    UIManager::ShowPop<SettingsPop>(nullptr, [&] { shownAgain = true; });
    Seconds(1.0);
    game::PopUI* pop = UIManager::CurPop();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(shownAgain);
    EXPECT_TRUE(pop->GetViewObject()->active_self());
    EXPECT_EQ(pop->GetViewRect()->local_position().x, 0);
    EXPECT_FALSE(InputManger::IsBlocked());
}

// A page covered by the next one before its own template arrived must not come up over
// the page that covered it.
TEST_F(UIManagerTest, APageCoveredWhileItLoadsStaysCovered) {
    std::function<void()> homeArrives;
    UIManager::SetViewLoader([&homeArrives](const game::AssetAddress& address, bool async,
                                            engine::Object& parent,
                                            std::function<void(engine::Object*)> done) {
        // Every page but HomePage loads as usual; its load waits until the test calls homeArrives.
        if (address.assetName != "HomePage") {
            TestLoader(address, async, parent, std::move(done));
            return;
        }
        // Keeps the address by pointer, which works because GetAddress returns a static object.
        // The build is synchronous, so the view is there when homeArrives returns.
        homeArrives = [address = &address, &parent, done = std::move(done)] {
            TestLoader(*address, false, parent, done);
        };
    });
    UIManager::Init(10);
    // With LevelPage in the cache, its show can finish while HomePage is still loading.
    auto preload = UIManager::StartRoutine(UIManager::PreloadPage<LevelPage>());
    Frames(3);
    ASSERT_FALSE(preload.running());
    UIManager::ShowPage<HomePage>();
    game::PageUI* home = UIManager::CurPage();
    UIManager::ShowPage<LevelPage>();
    Seconds(0.5);
    ASSERT_TRUE(homeArrives);
    homeArrives();
    Seconds(0.5);
    EXPECT_TRUE(dynamic_cast<LevelPage*>(UIManager::CurPage()));
    ASSERT_TRUE(home->IsLoaded());
    // The late view must end up at the hidden position, since its page was covered in the
    // meantime.
    EXPECT_EQ(home->GetViewRect()->anchored_position().x, game::PageUI::kHiddenX);
    EXPECT_EQ(UIManager::CurPage()->GetViewRect()->anchored_position().x, 0);
    EXPECT_FALSE(InputManger::IsBlocked());
}

// Which target the coins fly to, from the top pop-up down to the page; a view that offers a
// target but has none at the moment is passed over.
TEST_F(UIManagerTest, CoinTargetIsTheTopmostPresentOne) {
    UIManager::Init(10);
    MarkTarget page, lower, upper;
    struct Case {
        const char* name;
        MarkTarget* page;
        MarkTarget* lower;
        MarkTarget* upper;
        MarkTarget* expected;
    };
    const Case cases[] = {
        {"all present", &page, &lower, &upper, &upper},
        {"top has none", &page, &lower, nullptr, &lower},
        {"no pop-up has one", &page, nullptr, nullptr, &page},
        {"only the top one", nullptr, nullptr, &upper, &upper},
        {"none at all", nullptr, nullptr, nullptr, nullptr},
    };
    // The callbacks hand out the views, so each case can change their targets without opening
    // anything again.
    TargetPage* pageView = nullptr;
    UIManager::ShowPage<TargetPage>([&](TargetPage& v) { pageView = &v; });
    LowerTargetPop* lowerView = nullptr;
    UpperTargetPop* upperView = nullptr;
    UIManager::ShowPop<LowerTargetPop>([&](LowerTargetPop& v) { lowerView = &v; });
    UIManager::ShowPop<UpperTargetPop>([&](UpperTargetPop& v) { upperView = &v; });
    Frames(3);
    ASSERT_TRUE(pageView && lowerView && upperView);
    for (const Case& c : cases) {
        pageView->target = c.page;
        lowerView->target = c.lower;
        upperView->target = c.upper;
        EXPECT_EQ(UIManager::TryGetCoinTarget(), c.expected) << c.name;
    }
}

}  // namespace
