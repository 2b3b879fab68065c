/*
 * Runs the main play screen: it binds the view, feeds levels to the bottle board and handles
 * buttons, pop-ups and the win flow. InitComponents must bind content before a level can start;
 * until then StartGame only stores the level, and OnEnterPage starts it. Buttons and board hooks
 * reach the page through weak pointers, because waits, ads and pop-ups can end after it has gone.
 * While the page is shown, AgentOn keeps the frame callback and win listener attached; leaving
 * detaches them and saves. A win queues an ad step and a pop-up step, which leads to the next
 * level.
 */
#include "play/page_core_play.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "bundles/res_manager.h"
#include "engine/animation.h"
#include "engine/animation_assets.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/screen.h"
#include "framework/debug_tool.h"
#include "framework/event_bus.h"
#include "framework/input_manager.h"
#include "framework/localized_text.h"
#include "framework/time_manager.h"
#include "play/core_play_services.h"
#include "play/core_play_tools.h"
#include "play/ctr_default_coin_target.h"
#include "play/ctr_deliver_bag.h"
#include "play/ctr_water_bottle.h"
#include "play/deliver_bottle_collect_anim.h"
#include "play/water_game_play.h"
#include "play/water_hooks.h"
#include "puzzle/bottle_module.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_ani_const.h"
#include "puzzle/water_game.h"
#include "puzzle/water_game_module.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"

namespace game {

// Shared by all page objects and cleared in OnShow, so a later page does not repeat the cold-start
// work.
bool PageCorePlay::coldStartPending = true;

namespace {

// Input blocks of the page's waits; named, so a wait that outlives the page still ends its own.
constexpr const char* kHomeBlock = "PageCorePlay";
constexpr const char* kWinBlock = "PageCorePlayWin";
constexpr const char* kClipPrefix = "Assets/AssetBundles/Local/prefab/GamePlay/";

engine::RectTransform* RectAt(engine::Object& root, std::string_view path) {
    return root.find_component<engine::RectTransform>(path);
}

void SetShown(engine::Object* o, bool on) {
    if (o && o->active_self() != on)
        o->set_active(on);
}

// The page's clips are assets of its bundle, added to the animations that play them.
void AddClips(engine::Animation* anim, std::initializer_list<const char*> names) {
    if (!anim)
        return;
    for (const char* name : names) {
        // Clips already on the animation are kept, so a repeated call loads nothing twice; a clip
        // that fails to load is left out without stopping the others.
        if (anim->clip(name))
            continue;
        const BundleAsset asset = ResManager::LoadAssetByName(
            AddressLocal::PageCorePlay.bundleId, std::string(kClipPrefix) + name + ".anim",
            BundleAssetType::AnimationClip);
        if (auto clip = engine::load_animation_clip(asset))
            anim->add_clip(std::move(clip), name);
    }
}

void Vibrate() {
    WaterHooks::Audio().Vibrate(VibrateStrength::Medium);
}

}  // namespace

// --- Content

bool PageCorePlayContent::Bind() {
    engine::Object& root = object();
    ctrBg = root.find_component<CtrBg>("CtrBg");
    top = RectAt(root, "top");
    bottom = RectAt(root, "bottom");
    menuBtn = root.find("top/bar/menuBtn");
    waterGameCenter = RectAt(root, "waterGameCenter");
    restartBtn = root.find("bottom/bar/restartBtn");
    undoBtn = root.find("bottom/bar/undoBtn");
    addBtn = root.find("bottom/bar/addBtn");
    ctrUndoBtn = undoBtn ? undoBtn->get_component<CtrUndoBtn>() : nullptr;
    ctrAddBtn = addBtn ? addBtn->get_component<CtrAddBottleBtn>() : nullptr;
    ctrLevelTxt = root.find_component<CtrLevelTxt>("top/bar/levelCaption");
    coinTarget = root.find_component<CtrDefaultCoinTarget>("top/bar/coin");
    coinNumText = root.find_component<engine::Label>("top/bar/coin/coinNumText");
    BottomSortGroup = bottom ? bottom->object().get_component<engine::SortingGroup>() : nullptr;
    engine::Object* play = root.find("waterGameCenter/WaterGamePlay");
    // Added in code, and only while the pointer is empty, so binding the same content again does
    // not add a second board.
    if (play && !waterGamePlay)
        waterGamePlay = &play->add_component<WaterGamePlay>();
    if (auto* group = bottom ? bottom->object().find("bar") : nullptr)
        if (auto* tools = group->get_component<CtrToolsGroup>()) {
            tools->ctrUndoBtn = ctrUndoBtn;
            tools->ctrAddBtn = ctrAddBtn;
            if (ctrUndoBtn)
                ctrUndoBtn->toolGroup = tools;
            if (ctrAddBtn)
                ctrAddBtn->toolGroup = tools;
        }
    // BottomSortGroup is left out of the test because ApplyLayer can do without it. Later code
    // dereferences bound parts without checking each one, so a new required part belongs in this
    // list.
    const bool whole = ctrBg && top && bottom && menuBtn && waterGameCenter && restartBtn &&
                       undoBtn && addBtn && ctrUndoBtn && ctrAddBtn && ctrLevelTxt && coinNumText &&
                       waterGamePlay && coinTarget;
    if (!whole)
        DebugTool::LogError(DebugTag::GamePlay, "PageCorePlay template misses a part");
    return whole;
}

void PageCorePlayContent::update() {
    if (onFrame)
        onFrame(static_cast<float>(engine::Engine::current().time().delta_time()));
}

// --- Measures

float PageCorePlay::TallExtra(float logicScale, float w, float h) {
    if (w <= 0)
        return 0;
    // The height the screen would have when scaled to the reference width, capped so that very
    // long screens stop gaining space. The result is cut toward zero to a whole number.
    const float tall = std::min(h * kRefWidth / w, kTallCapHeight);
    return std::trunc(logicScale * (tall - kRefHeight) * kTallFactor);
}

float PageCorePlay::DeliverTopOffset(float centerTop, float w, float h) {
    // With no width the reference height stands in, so the second term is zero. Otherwise every
    // 420 units of height above the reference lower the edge by another 50: a centerTop of -200
    // gives -300 at the reference height and -350 at 420 units above it. Shorter screens get no
    // negative correction.
    const float height = w > 0 ? h * (kRefWidth / w) : kRefHeight;
    return centerTop - 100 - std::max(0.0f, (height - kRefHeight) / 420 * 50);
}

// --- Set-up

void PageCorePlay::InitComponents() {
    PageUI::InitComponents();
    content = ViewObject ? ViewObject->get_component<PageCorePlayContent>() : nullptr;
    // A view with missing parts counts as no view: content goes back to null, which is what
    // StartGame, AgentOn and the layout methods test before touching it.
    if (!content || !content->Bind()) {
        content = nullptr;
        return;
    }
    AddClips(Anim, {kInClip, kOutClip});
    for (CtrToolBtn* tool : {static_cast<CtrToolBtn*>(content->ctrUndoBtn),
                             static_cast<CtrToolBtn*>(content->ctrAddBtn)}) {
        AddClips(tool->object().get_component<engine::Animation>(),
                 {CtrToolBtn::kDownClip, CtrToolBtn::kUpClip});
        if (engine::Object* eff = tool->object().find("eff_layer"))
            AddClips(eff->get_component<engine::Animation>(), {CtrToolBtn::kLightClip});
    }

    logicScale = WaterAniConst::GetLogicScale();
    const engine::Vec2 screen = engine::screen().size();
    screenWidth = screen.x;
    screenHeight = screen.y;
    // A width to height ratio of exactly 0.5625, such as 1080 by 1920, is not wide and takes the
    // tall path; 1536 by 2048 gives 0.75 and skips it. A height of zero counts as wide, which also
    // avoids the division.
    isWide = screenHeight <= 0 || screenWidth / screenHeight > 0.5625f;
    // Kept as the original top edge. ApplyDeliverLayout starts from it rather than from the
    // current edge, so switching modes back and forth does not add up.
    centerTopOffset = content->waterGameCenter->offset_max().y;
    if (!isWide)
        AdaptTallScreen();

    content->ctrLevelTxt->Init();
    content->ctrUndoBtn->Init();
    content->ctrAddBtn->Init(*this);
    GamePlayPage hooks;
    // Each hook locks the page again when it is called, and does nothing once the page has gone.
    std::weak_ptr<UIBase> weak = weak_from_this();
    auto self = [weak]() { return std::static_pointer_cast<PageCorePlay>(weak.lock()); };
    hooks.OnGameWinAfterAni = [self] {
        if (auto page = self())
            page->OnGameWinAfterAni();
    };
    hooks.TryAddBottle = [self](int index) {
        if (auto page = self(); page && page->content)
            page->TryAddBottle(page->content->waterGamePlay->Bottle(index), false);
    };
    hooks.ShowDeadState = [self] {
        if (auto page = self())
            page->ShowDeadState();
    };
    hooks.RefreshTopUI = [self] {
        if (auto page = self())
            page->RefreshTopUI();
    };
    hooks.TryOpenAdBag = [self](CtrDeliverBag& bag) {
        if (auto page = self())
            page->TryOpenAdBag(bag);
    };
    content->waterGamePlay->Init(std::move(hooks));
    gamePlay = content->waterGamePlay;
    content->ctrBg->Init();
    AttachButtons();
    Subscribe();
}

void PageCorePlay::AdaptTallScreen() {
    tallExtra = TallExtra(logicScale, screenWidth, screenHeight);
    engine::Vec2 p = content->bottom->anchored_position();
    // The bar rises by half the extra and the play area's lower edge by all of it: an extra of 80
    // moves them by 40 and 80. The screen size and logicScale must be set before this.
    p.y += tallExtra * 0.5f;
    content->bottom->set_anchored_position(p);
    centerTopOffset = content->waterGameCenter->offset_max().y;
    engine::Vec2 low = content->waterGameCenter->offset_min();
    low.y += tallExtra;
    content->waterGameCenter->set_offset_min(low);
}

void PageCorePlay::Clicked(void (PageCorePlay::*action)()) {
    // One gate for all four buttons: a tap while bottles move, are collected or added, or while
    // the opening plays, is dropped and not kept for later.
    if (IsBusy())
        return;
    (this->*action)();
}

void PageCorePlay::AttachButtons() {
    std::weak_ptr<UIBase> weak = weak_from_this();
    auto bind = [weak](void (PageCorePlay::*action)()) {
        return [weak, action](engine::Object&) {
            if (auto page = std::static_pointer_cast<PageCorePlay>(weak.lock()))
                page->Clicked(action);
        };
    };
    InputManger::AddClick(*content->menuBtn, bind(&PageCorePlay::OnMenuBtnClick));
    InputManger::AddClick(*content->addBtn, bind(&PageCorePlay::OnAddBtnClick));
    InputManger::AddClick(*content->restartBtn, bind(&PageCorePlay::OnRestartBtnClick));
    InputManger::AddClick(*content->undoBtn, bind(&PageCorePlay::OnUndoBtnClick));
}

void PageCorePlay::Subscribe() {
    // Weak: the modules may outlive the page at shutdown.
    std::weak_ptr<UIBase> weak = weak_from_this();
    // A new bottle skin or colour theme: the bound level's views are built again.
    auto rebuild = [weak] {
        auto page = std::static_pointer_cast<PageCorePlay>(weak.lock());
        if (page && page->game && page->gamePlay)
            page->gamePlay->StartGame(*page->game);
    };
    skinListener_ = Delegate<int>([rebuild](int) { rebuild(); });
    PuzzleModules::Bottle().AddSkinChangedListener(skinListener_);
    // Theme listeners cannot be removed: one per page object, however often its view loads.
    if (!themeSubscribed_) {
        themeSubscribed_ = true;
        WaterHooks::Colors().AddThemeChangedListener(rebuild);
    }
    languageListener_ = Delegate<GameLanguage>([weak](GameLanguage) {
        auto page = std::static_pointer_cast<PageCorePlay>(weak.lock());
        if (page && page->game && page->content)
            page->content->ctrLevelTxt->UpdateLevelTxt(*page->game);
    });
    LocalizationManager::AddLanguageChanged(languageListener_);
}

void PageCorePlay::Unsubscribe() {
    if (skinListener_)
        PuzzleModules::Bottle().RemoveSkinChangedListener(skinListener_);
    if (languageListener_)
        LocalizationManager::RemoveLanguageChanged(languageListener_);
    skinListener_ = {};
    languageListener_ = {};
}

// --- Buttons

void PageCorePlay::OnMenuBtnClick() {
    CorePlayServices::Popups().OpenMenu();
}

void PageCorePlay::OnAddBtnClick() {
    TryAddBottle(nullptr, true);
}

void PageCorePlay::OnRestartBtnClick() {
    std::weak_ptr<UIBase> weak = weak_from_this();
    // The restart waits for the ad call to answer and ignores whether an ad was shown; the page
    // may be gone by then, hence the weak pointer.
    CorePlayServices::Ads().TryShowInterstitial("I_R", [weak](bool) {
        if (auto page = std::static_pointer_cast<PageCorePlay>(weak.lock()))
            page->RestartGame();
    });
}

void PageCorePlay::OnBackKey() {
    // The exit pop-up asks on main levels only; the registered pop-ups decide what shows.
    if (game && game->Mode == GameMode::MainLevel)
        CorePlayServices::Popups().OpenExitGame(*game);
}

bool PageCorePlay::IsBusy() const {
    const bool collecting = content && content->waterGamePlay &&
                            content->waterGamePlay->CollectAnim &&
                            content->waterGamePlay->CollectAnim->runningCount > 0;
    // PlayAddBottleAnimCount belongs to the class, not to one view, so an extra bottle still being
    // added makes the page busy whichever view plays it.
    return CtrWaterBottle::PlayAddBottleAnimCount > 0 || collecting ||
           (gamePlay && (gamePlay->GetCurMovingCount() > 0 || gamePlay->CheckIsPlayOpenAni()));
}

// --- Binding a level

void PageCorePlay::SetGame(WaterGame& g) {
    // Keeps only a pointer, so the level must outlive its use here; OnEnterPage starts it and
    // clears the flag.
    game = &g;
    startPending = true;
}

void PageCorePlay::StartGame(WaterGame& g, bool playOpenAni) {
    if (!content) {
        // Still loading: it starts when the page is entered.
        SetGame(g);
        return;
    }
    game = &g;
    content->ctrBg->RefreshBg();
    ApplyDeliverLayout(g.IsPlayModeGroupA());
    content->ctrLevelTxt->UpdateLevelTxt(g);
    content->ctrUndoBtn->StartGame(g);
    content->ctrAddBtn->SetGame(g);
    gamePlay->StartGame(g);
    // The guide is decided for every level started here, or the previous level's guide
    // would go on following taps on this one until its opening is played.
    bool needHandGuide = false, unused = false;
    gamePlay->CheckGuideLogic(g, needHandGuide, unused);
    // Comes after `game` points at the new level, since the tool buttons could still show the
    // previous level's dead end.
    RefreshDeadState();
    // This only prepares the opening; both callers here that pass true follow with PlayOpenAni.
    if (playOpenAni)
        gamePlay->PrepareForOpenAni();
    RefreshFirstLevelUI();
}

void PageCorePlay::ApplyDeliverLayout(bool deliver) {
    if (!content)
        return;
    engine::Vec2 high = content->waterGameCenter->offset_max();
    high.y =
        deliver ? DeliverTopOffset(centerTopOffset, screenWidth, screenHeight) : centerTopOffset;
    content->waterGameCenter->set_offset_max(high);
}

void PageCorePlay::RefreshDeadState() {
    if (!game)
        return;
    // Used on entry, at level start and when the last pop-up closes. It stops the dead-end look as
    // well as starting it, so one left over from an earlier state is cleared too.
    if (game->GetOrComputeDeadEndFlag(true))
        PlayToolsDeadState();
    else
        StopToolsDeadState();
}

void PageCorePlay::PlayToolsDeadState() {
    if (!content)
        return;
    content->ctrUndoBtn->PlayDeadStateAni();
    content->ctrAddBtn->PlayDeadStateAni();
}

void PageCorePlay::StopToolsDeadState() {
    if (!content)
        return;
    content->ctrUndoBtn->StopDeadStateAni();
    content->ctrAddBtn->StopDeadStateAni();
}

void PageCorePlay::ShowDeadState() {
    PlayToolsDeadState();
}

void PageCorePlay::RefreshFirstLevelUI() {
    if (!content || !game)
        return;
    // The first main level hides the menu, restart, coin display and whole bottom bar; other
    // levels show them again, since the same view serves one level after another.
    const bool shown = !game->IsFirstMainLevel();
    SetShown(content->menuBtn, shown);
    SetShown(content->restartBtn, shown);
    SetShown(&content->coinTarget->object(), shown);
    SetShown(&content->bottom->object(), shown);
}

void PageCorePlay::RefreshTopUI() {
    RefreshCoinText();
    if (game && content)
        content->ctrLevelTxt->UpdateLevelTxt(*game);
}

void PageCorePlay::RefreshCoinText() {
    if (content)
        EnhanceTextMeshPro::SetRawText(
            *content->coinNumText,
            std::to_string(CorePlayServices::UserProperties().Coin().GetShownCount()));
}

// --- Entering and the open animation

void PageCorePlay::OnShow() {
    if (coldStartPending) {
        coldStartPending = false;
        EventManager::GetInstance().Invoke(GEventType::OnEnterHomePage_CoolStart);
        CorePlayServices::Ads().ShowBanner();
        // Captures nothing from the page, so the music is tried even if the page has been left by
        // then.
        TimeManager::DelaySeconds(kColdStartMusicDelay,
                                  [] { WaterHooks::Audio().TryPlayBgMusic(); });
    }
    OnEnterPage();
    RefreshTopUI();
}

void PageCorePlay::OnEnterPage() {
    EventManager::GetInstance().Invoke(GEventType::OnEnterHomePage);
    // A level stored by SetGame starts here once. The flag is cleared first, so a later return to
    // the page finds the level running and does not rebuild it.
    if (startPending && game) {
        startPending = false;
        StartGame(*game, true);
        PlayOpenAni(false, true);
        RefreshDeadState();
        return;
    }
    RefreshDeadState();
    auto home = CorePlayServices::HomeActionQueue();
    if (home->Count() == 0)
        return;
    // Input stays blocked for the length of the page-in clip, then the queue plays. The lambda
    // holds no page pointer, so the block ends even when the page has gone.
    InputManger::SetBlock(0, true, kHomeBlock);
    TimeManager::DelaySeconds(GetAnimDuration(kInClip, 1), [] {
        InputManger::SetBlock(0, false, kHomeBlock);
        CorePlayServices::HomeActionQueue()->Play();
    });
}

void PageCorePlay::PlayOpenAni(bool playPageIn, bool enterHome, std::function<void()> done) {
    if (!game || !gamePlay)
        return;
    if (playPageIn)
        PlayAnimation(kInClip, 1, nullptr);
    bool needHandGuide = false;
    bool unused = false;
    // Decided before the opening starts and carried by value to its end, where the guide panel and
    // the hand are shown if needed.
    const bool needGuide = gamePlay->CheckGuideLogic(*game, needHandGuide, unused);
    Vibrate();
    WaterHooks::Audio().PlaySound(GameSounds::GameOpen());
    std::weak_ptr<UIBase> weak = weak_from_this();
    gamePlay->StartOpenAni([weak, needGuide, needHandGuide, enterHome, done = std::move(done)] {
        auto page = std::static_pointer_cast<PageCorePlay>(weak.lock());
        if (!page || !page->gamePlay)
            return;
        if (needGuide)
            page->gamePlay->ShowGuidePanel(true);
        if (needHandGuide)
            page->gamePlay->GuideHand();
        page->OnOpenAniDone(enterHome);
        if (done)
            done();
    });
}

void PageCorePlay::OnOpenAniDone(bool enterHome) {
    // If another page or a pop-up took the front during the opening, the queued actions are
    // cleared, not postponed, so they do not open over it.
    const bool onTop = UIManager::CurPage() == this && UIManager::ActivePopCount() == 0;
    if (onTop) {
        CorePlayServices::GameOpenAniQueue()->Play();
        if (enterHome)
            CorePlayServices::HomeActionQueue()->Play();
        return;
    }
    CorePlayServices::GameOpenAniQueue()->Clear();
    CorePlayServices::HomeActionQueue()->Clear();
}

void PageCorePlay::TryEnterHomeQueue() {
    auto home = CorePlayServices::HomeActionQueue();
    if (InputManger::IsBlocked() || UIManager::ActivePopCount() > 0 ||
        home->State() == ActionQueueState::Playing)
        return;
    EventManager::GetInstance().Invoke(GEventType::OnEnterHomePage);
    EventManager::GetInstance().Invoke(GEventType::OnEnterHomePage_HotStart);
    home->Play();
}

// --- Restart, undo, extra bottle, bag

void PageCorePlay::RestartGame() {
    if (!game)
        return;
    // Read before Restart changes the level, because the end event reports whether the abandoned
    // try was stuck.
    const bool dead = game->GetOrComputeDeadEndFlag(true);
    StopToolsDeadState();
    CorePlayServices::Analytics().LogEvent_Level_End(*game, false,
                                                     dead ? "fail_replay" : "level_replay");
    game->Restart();
    // After the restart: it rebuilds the bottles from the level data, which would undo
    // the move.
    int target = 0;
    if (PuzzleModules::WaterGame().CheckSpecialLayout(*game, target))
        game->MoveMovableBottleTo(target);
    CorePlayServices::Analytics().LogEvent_Level_Go(*game);
    StartGame(*game, true);
    PlayOpenAni(true, false);
}

void PageCorePlay::OnUndoBtnClick() {
    if (IsBusy() || !game || !content)
        return;
    SingleUserData& undo = CorePlayServices::UserProperties().Undo();
    // An empty stock opens the offer and stops there. OnUndoGranted adds the undo but does not
    // spend it, so the player taps again to use it.
    if (undo.Count <= 0) {
        std::weak_ptr<UIBase> weak = weak_from_this();
        CorePlayServices::Popups().OpenGetProp(ShopType::Undo, [weak] {
            if (auto page = std::static_pointer_cast<PageCorePlay>(weak.lock()))
                page->OnUndoGranted();
        });
        return;
    }
    // An undo is charged only when the board carried it out. Otherwise two vibrations tell the
    // player, and the stock stays as it is.
    if (gamePlay->TryUndo()) {
        undo.Use(1);
        // Recomputed: the flag cached by the pour that led into the dead end is stale now.
        if (!game->GetOrComputeDeadEndFlag(true))
            StopToolsDeadState();
        game->AddUsedItem("undo");
    } else {
        Vibrate();
        TimeManager::DelaySeconds(kSecondVibrateDelay, [] { Vibrate(); });
    }
    content->ctrUndoBtn->UpdateCount();
}

void PageCorePlay::OnUndoGranted() {
    RefreshCoinText();
    SingleUserData& undo = CorePlayServices::UserProperties().Undo();
    undo.Add(kUndoGrant);
    undo.ConsumeCache(kUndoGrant);
}

void PageCorePlay::TryAddBottle(CtrWaterBottle* bottle, bool fromButton) {
    if (IsBusy() || !game)
        return;
    int index = -1;
    if (!bottle) {
        // The button names no bottle, so the level picks one; a negative index means there is none
        // left to open.
        index = game->FindFirstAdBottle();
        if (index < 0) {
            Vibrate();
            Toast::AddToast(ToastType::Normal, game->IsPlayModeGroupA()
                                                   ? "The number of bottles has reached the limit."
                                                   : "You can only add up to 1 extra bottle.");
            return;
        }
    } else {
        const BottleData* data = bottle->data();
        if (!data)
            return;
        index = data->index;
        if (WaterGame::IsBottleFull(*data)) {
            Vibrate();
            return;
        }
    }
    // Shared by all three ways to get a bottle: held stock, the pop-up and the video. It keeps the
    // index rather than the view, because views may be rebuilt before a pop-up or video ends.
    auto open = [weak = weak_from_this(), index] {
        auto page = std::static_pointer_cast<PageCorePlay>(weak.lock());
        if (!page || !page->game)
            return;
        page->game->AddUsedItem("bottle");
        WaterHooks::Audio().PlaySound(GameSounds::TubeComplete());
        page->AddBottleAt(index);
    };
    SingleUserData& held = CorePlayServices::UserProperties().AddBottle();
    if (held.Count > 0) {
        // Held stock is spent first, whether the call came from the button or from a bottle, so
        // neither pop-up nor video appears.
        held.Use(1);
        open();
        return;
    }
    if (fromButton) {
        CorePlayServices::Popups().OpenGetProp(ShopType::Bottle, [weak = weak_from_this(), open] {
            if (auto page = std::static_pointer_cast<PageCorePlay>(weak.lock()))
                page->RefreshCoinText();
            open();
        });
        return;
    }
    CorePlayServices::Ads().ShowRewardVideo("V_P_A", [open](bool rewarded) {
        if (rewarded)
            open();
    });
}

void PageCorePlay::AddBottleAt(int index) {
    if (!game || !gamePlay)
        return;
    // The level data changes before the animation and the recheck, so that the recheck counts the
    // new space. The dead-end look goes only if the level is no longer stuck.
    game->OpenAdBottle(index);
    gamePlay->PlayAddBottleAni(index);
    if (!game->GetOrComputeDeadEndFlag(true))
        StopToolsDeadState();
}

void PageCorePlay::TryOpenAdBag(std::function<void()> unlockAdBag) {
    if (IsBusy() || !game)
        return;
    if (!game->CanAddBag()) {
        Vibrate();
        Toast::AddToast(ToastType::Normal, "Delivery bags has reached the limit.");
        return;
    }
    CorePlayServices::Ads().ShowRewardVideo("V_D_B", [unlockAdBag](bool rewarded) {
        if (!rewarded)
            return;
        WaterHooks::Audio().PlaySound(GameSounds::TubeComplete());
        if (unlockAdBag)
            unlockAdBag();
    });
}

void PageCorePlay::TryOpenAdBag(CtrDeliverBag& bag) {
    engine::Handle<CtrDeliverBag> held(bag);
    TryOpenAdBag([held] {
        if (CtrDeliverBag* b = held.get())
            b->UnlockAdBag();
    });
}

// --- Win

void PageCorePlay::OnGameWinAfterAni() {
    // A listener that throws is logged and no more, so the two steps below are still queued and
    // the win flow goes on.
    try {
        EventManager::GetInstance().Invoke(GEventType::OnGameWin);
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::GamePlay, std::string("OnGameWinAfterAni Error:") + e.what());
    } catch (...) {
        DebugTool::LogError(DebugTag::GamePlay, "OnGameWinAfterAni Error:unknown");
    }
    AddWinInterstitialStep();
    AddWinPopStep();
    CorePlayServices::GameWinActionQueue()->Play();
}

void PageCorePlay::AddWinInterstitialStep() {
    // The queue learns that the step is over by testing this flag. It is shared because the delays
    // and the ad callback run after this function has returned.
    auto finished = std::make_shared<bool>(false);
    auto run = [finished] {
        InputManger::SetBlock(0, true, kWinBlock);
        auto end = [finished] {
            InputManger::SetBlock(0, false, kWinBlock);
            *finished = true;
        };
        // Input is blocked from the start of the step until the ad is over: 0.25 s pass first, and
        // 0.4 s more after an ad that was shown, so such a step takes at least 0.65 s. With no ad
        // it ends as soon as the call answers.
        TimeManager::DelaySeconds(0.25f, [end] {
            CorePlayServices::Ads().TryShowInterstitial("I_W", [end](bool shown) {
                if (shown)
                    TimeManager::DelaySeconds(0.4f, end);
                else
                    end();
            });
        });
    };
    CorePlayServices::GameWinActionQueue()->AddDoOnce(
        run, [finished] { return *finished; }, nullptr, 1);
}

void PageCorePlay::AddWinPopStep() {
    auto finished = std::make_shared<bool>(false);
    std::weak_ptr<UIBase> weak = weak_from_this();
    auto run = [weak, finished] {
        WaterHooks::Audio().PlaySound(GameSounds::Win());
        auto onNext = [weak](bool tookVideo) {
            // Starting the next level does not need the page, so it happens even if the page has
            // gone. Only the out clip's pose, from which onHidden plays the page back in, depends
            // on it.
            PuzzleModules::WaterGame().StartMainLevel(GameStartEntrance::PopWinNextLevel,
                                                      tookVideo ? "win_ad_next" : "win_next");
            if (auto page = weak.lock())
                page->SampleAnimation(kOutClip, 1);
        };
        // Ends the step before the page is looked up, so the queue is not left waiting when the
        // page has gone.
        auto onHidden = [weak, finished] {
            *finished = true;
            if (auto page = std::static_pointer_cast<PageCorePlay>(weak.lock()))
                page->PlayOpenAni(true, false);
        };
        CorePlayServices::Popups().OpenWinNext(onNext, onHidden);
    };
    CorePlayServices::GameWinActionQueue()->AddDoOnce(
        run, [finished] { return *finished; }, nullptr, 2);
}

// --- Per frame

void PageCorePlay::OnFrame(float seconds) {
    if (!game || !gamePlay)
        return;
    // The board is updated under pop-ups too; play time grows only while the level is not won and
    // no pop-up is open.
    gamePlay->DoUpdate();
    if (!game->IsWin && UIManager::ActivePopCount() == 0)
        game->AddPlayTime(seconds);
}

void PageCorePlay::AgentOn(bool on) {
    // Asking for the current state changes nothing, so the hide and release paths can both switch
    // it off without removing the listener twice.
    if (!content || agentOn_ == on)
        return;
    agentOn_ = on;
    if (on) {
        std::weak_ptr<UIBase> weak = weak_from_this();
        content->onFrame = [weak](float seconds) {
            if (auto page = std::static_pointer_cast<PageCorePlay>(weak.lock()))
                page->OnFrame(seconds);
        };
        winListener_ = WaterGame::AddGameWinListener([weak](WaterGame&) {
            auto page = std::static_pointer_cast<PageCorePlay>(weak.lock());
            if (page && page->gamePlay)
                page->gamePlay->ShowGuidePanel(false);
        });
        return;
    }
    content->onFrame = nullptr;
    WaterGame::RemoveGameWinListener(winListener_);
    winListener_ = 0;
}

// --- Lifecycle

void PageCorePlay::OnShowComplete() {
    AgentOn(true);
}

void PageCorePlay::OnReturnComplete() {
    PageUI::OnReturnComplete();
    AgentOn(true);
}

void PageCorePlay::LeavePage() {
    // Shared by hiding and being covered, so progress is saved whether the page closes or only
    // goes underneath another.
    AgentOn(false);
    StopToolsDeadState();
    PuzzleModules::WaterGame().SaveGame();
}

void PageCorePlay::OnBeforeHide() {
    LeavePage();
}

void PageCorePlay::OnCovered() {
    if (gamePlay)
        gamePlay->OnPageCovered();
    LeavePage();
}

void PageCorePlay::OnReturnedTo(PageUI* previousTop) {
    PageUI::OnReturnedTo(previousTop);
    OnEnterPage();
}

void PageCorePlay::PlayReturnInAnim(float minWait, Callback onEnd) {
    TimeManager::DelaySeconds(minWait, std::move(onEnd));
}

void PageCorePlay::PlayCoverOutAnim(float minWait, Callback onEnd) {
    TimeManager::DelaySeconds(minWait, std::move(onEnd));
}

void PageCorePlay::OnFirstPopShow() {
    // The dead-end look rests while pop-ups are open. OnAllPopsHidden works it out again rather
    // than restoring it, as the level may have changed meanwhile.
    StopToolsDeadState();
}

void PageCorePlay::OnAllPopsHidden() {
    RefreshDeadState();
}

void PageCorePlay::ApplyLayer(int order) {
    // InitComponents sets content and gamePlay, and OnViewReleased clears them together, so this
    // one test covers both.
    if (!content)
        return;
    // The offsets are relative to the page's order: 100 puts the bottom bar at 122 and gives the
    // background 123.
    gamePlay->ChangeLayer(order);
    if (content->BottomSortGroup)
        content->BottomSortGroup->set_sorting_order(order + 22);
    content->ctrBg->SetLayer(order + 23);
}

void PageCorePlay::OnViewReleased() {
    PageUI::OnViewReleased();
    // Must come before content is cleared: AgentOn returns early without it and would leave the
    // win listener registered.
    AgentOn(false);
    Unsubscribe();
    if (content) {
        content->ctrUndoBtn->Dispose();
        content->ctrAddBtn->Dispose();
    }
    // The page object can outlive its view, so the view's pointers are cleared while the level
    // pointer `game` stays.
    content = nullptr;
    gamePlay = nullptr;
}

void PageCorePlay::SetHasADState() {
    if (!content)
        return;
    content->ctrUndoBtn->ShowHasVideoLook();
    content->ctrAddBtn->ShowHasVideoLook();
    gamePlay->SetHasADState();
}

void PageCorePlay::SetNoADState() {
    if (!content)
        return;
    content->ctrUndoBtn->ShowNoVideoLook();
    content->ctrAddBtn->ShowNoVideoLook();
    gamePlay->SetNoADState();
}

ICoinTarget* PageCorePlay::GetCoinTarget() {
    return content ? content->coinTarget : nullptr;
}

WaterGamePlay& PageCorePlay::Controller() const {
    // Needs a bound view: callers must make sure of that first, as content is not tested here.
    return *content->waterGamePlay;
}

void RegisterCorePlayPageComponents() {
    RegisterCorePlayComponents();
    engine::component_registry().add<PageCorePlayContent>("PageCorePlayContent");
}

PageCorePlay* CurrentCorePlayPage() {
    // Null when the current page is of another type or there is none.
    return dynamic_cast<PageCorePlay*>(UIManager::CurPage());
}

}  // namespace game
