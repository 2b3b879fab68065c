#pragma once
// The page every level is played on. It binds the level module's game, hands it to the
// play controller and owns everything around the bottles: background, level caption,
// tool, menu and restart buttons, coin counter, the open animation, the restart, the win
// sequence and the hand-over to the action queues. It adapts the bottle area to tall
// screens and to deliver levels.

#include <functional>
#include <string>

#include "bundles/address_local.h"
#include "engine/canvas.h"
#include "engine/component.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "framework/delegate.h"
#include "framework/localization_manager.h"
#include "ui/coin_target.h"
#include "ui/ui_base.h"
#include "ui/video_status.h"

namespace game {

class CtrAddBottleBtn;
class CtrBg;
class CtrDefaultCoinTarget;
class CtrDeliverBag;
class CtrLevelTxt;
class CtrToolsGroup;
class CtrUndoBtn;
class CtrWaterBottle;
class IGamePlay;
class WaterGame;
class WaterGamePlay;

// The parts of the page template, found by name on the page's root object. The play
// controller cannot be authored, so the page adds it to `waterGameCenter/WaterGamePlay`.
class PageCorePlayContent : public engine::Cloneable<PageCorePlayContent> {
public:
    CtrBg* ctrBg = nullptr;
    engine::RectTransform* top = nullptr;
    engine::RectTransform* bottom = nullptr;
    engine::Object* menuBtn = nullptr;
    engine::RectTransform* waterGameCenter = nullptr;
    engine::Object* addBtn = nullptr;
    engine::Object* restartBtn = nullptr;
    engine::Object* undoBtn = nullptr;
    CtrUndoBtn* ctrUndoBtn = nullptr;
    CtrAddBottleBtn* ctrAddBtn = nullptr;
    CtrLevelTxt* ctrLevelTxt = nullptr;
    engine::Label* coinNumText = nullptr;
    engine::SortingGroup* BottomSortGroup = nullptr;
    WaterGamePlay* waterGamePlay = nullptr;
    CtrDefaultCoinTarget* coinTarget = nullptr;

    // False (logged) when a part is missing.
    bool Bind();

    // The page's per-frame agent; runs while set.
    std::function<void(float)> onFrame;
    void update() override;
};

class PageCorePlay : public PageUI, public IVideoStatusHandler, public IHasCoinTarget {
public:
    static constexpr float kRefWidth = 1080;
    static constexpr float kRefHeight = 1920;
    static constexpr float kTallCapHeight = 2520;
    static constexpr float kTallFactor = 0.288f;
    static constexpr int kUndoGrant = 5;
    static constexpr float kSecondVibrateDelay = 0.2f;
    // The music starts this long after the page is first shown in a run.
    static constexpr float kColdStartMusicDelay = 2.0f;
    static constexpr const char* kInClip = "PagePlay_In";
    static constexpr const char* kOutClip = "PagePlay_Out";

    // True until the page has been shown once in this run.
    static bool coldStartPending;

    // The extra height of the bottle area on a portrait screen narrower than 9:16.
    static float TallExtra(float logicScale, float screenWidth, float screenHeight);
    // The bottle area's top offset for a deliver level.
    static float DeliverTopOffset(float centerTopOffset, float screenWidth, float screenHeight);

    // --- UI framework
    const AssetAddress& GetAddress() override { return AddressLocal::PageCorePlay; }
    std::string ShowAnimName() override { return kInClip; }
    std::string HideAnimName() override { return kOutClip; }
    void OnBackKey() override;
    void InitComponents() override;
    void OnShow() override;
    void OnShowComplete() override;
    void OnBeforeHide() override;
    void OnViewReleased() override;
    void OnCovered() override;
    void OnReturnedTo(PageUI* previousTop) override;
    void OnReturnComplete() override;
    void PlayReturnInAnim(float minWait, Callback onEnd) override;
    void PlayCoverOutAnim(float minWait, Callback onEnd) override;
    void OnFirstPopShow() override;
    void OnAllPopsHidden() override;
    void OnFrontOrderApplied(int order) override { ApplyLayer(order); }
    void OnBackOrderApplied(int order) override { ApplyLayer(order); }

    // --- Entry points
    void SetGame(WaterGame& game);
    void StartGame(WaterGame& game, bool playOpenAni);
    void TryAddBottle(CtrWaterBottle* bottle, bool fromButton);
    // A closed deliver bag asks to be opened for a video; `unlockAdBag` opens it.
    void TryOpenAdBag(std::function<void()> unlockAdBag);
    void TryOpenAdBag(CtrDeliverBag& bag);
    void OnGameWinAfterAni();
    void TryEnterHomeQueue();
    void ShowDeadState();
    void RefreshTopUI();

    // --- IVideoStatusHandler, IHasCoinTarget
    void SetHasADState() override;
    void SetNoADState() override;
    // The coin display, while the page is loaded.
    ICoinTarget* GetCoinTarget() override;

    // --- Parts of the sequences
    void OnEnterPage();
    void PlayOpenAni(bool playPageIn, bool enterHome, std::function<void()> done = nullptr);
    void OnOpenAniDone(bool enterHome);
    void RestartGame();
    void OnUndoBtnClick();
    void OnUndoGranted();
    void AddBottleAt(int index);
    void RefreshDeadState();
    void RefreshCoinText();
    void RefreshFirstLevelUI();
    void ApplyDeliverLayout(bool deliver);
    void OnFrame(float seconds);
    bool IsBusy() const;

    // --- Read by tests and the app
    WaterGame* Game() const { return game; }
    IGamePlay* GamePlay() const { return gamePlay; }
    WaterGamePlay& Controller() const;
    PageCorePlayContent* Content() const { return content; }
    bool StartPending() const { return startPending; }
    bool AgentOn() const { return agentOn_; }
    float CenterTopOffset() const { return centerTopOffset; }
    float TallExtraApplied() const { return tallExtra; }

private:
    void AdaptTallScreen();
    void AttachButtons();
    void Subscribe();
    void Unsubscribe();
    void AgentOn(bool on);
    void LeavePage();
    void StopToolsDeadState();
    void PlayToolsDeadState();
    void AddWinInterstitialStep();
    void AddWinPopStep();
    void ApplyLayer(int order);
    void Clicked(void (PageCorePlay::*action)());
    void OnMenuBtnClick();
    void OnAddBtnClick();
    void OnRestartBtnClick();

    float logicScale = 1;
    float screenWidth = 0;
    float screenHeight = 0;
    float refWidth = kRefWidth;
    float refHeight = kRefHeight;
    bool isWide = false;
    float centerTopOffset = 0;
    float tallExtra = 0;
    PageCorePlayContent* content = nullptr;
    IGamePlay* gamePlay = nullptr;
    WaterGame* game = nullptr;
    bool startPending = false;

    bool agentOn_ = false;
    int winListener_ = 0;
    bool themeSubscribed_ = false;
    Delegate<int> skinListener_;
    Delegate<GameLanguage> languageListener_;
};

// The page's template components, for templates (once, before the page loads).
void RegisterCorePlayPageComponents();

// The page when it is the UI manager's current page, else null.
PageCorePlay* CurrentCorePlayPage();

}  // namespace game
