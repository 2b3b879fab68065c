/*
 * Takes a view from loading through showing and hiding to release, and adds page stacking and
 * pop-ups attached to a page. Steps hand on through callbacks that a load, a one-frame routine or
 * a timer may run later, so a newer request can overtake an older one. showSerial and hideSerial
 * are copied when a step starts and compared when it lands, to tell whether it still counts. An
 * overtaken step still gets its waiting callbacks run, by itself or by the newer show. Page and
 * pop-up point at each other, so attaching and detaching change both sides.
 */
#include "ui/ui_base.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <utility>

#include "engine/engine.h"
#include "framework/debug_tool.h"
#include "framework/fps_calculator.h"
#include "framework/input_manager.h"
#include "framework/time_manager.h"
#include "framework/ui_fade_manager.h"
#include "ui/ui_manager.h"
#include "ui/video_status.h"

namespace game {

namespace {

// Local x where a freshly loaded view waits until the show routine moves it to 0.
constexpr float kOffScreenX = 10000;

struct BeforeShowEntry {
    int id;
    UIBase::BeforeShowHandler handler;
};

// The list is built on the first call, so a handler can be registered even while other statics are
// still being initialised.
std::vector<BeforeShowEntry>& BeforeShowList() {
    static std::vector<BeforeShowEntry> list;
    return list;
}

int& NextBeforeShowId() {
    static int id = 0;
    return id;
}

}  // namespace

// The counter is raised before use, so the first id is 1. ClearBeforeShow leaves the counter
// alone, so an id from before a clear does not match a handler added after it.
int UIBase::AddBeforeShow(BeforeShowHandler handler) {
    const int id = ++NextBeforeShowId();
    BeforeShowList().push_back({id, std::move(handler)});
    return id;
}

void UIBase::RemoveBeforeShow(int id) {
    auto& list = BeforeShowList();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.id == id; }),
               list.end());
}

void UIBase::ClearBeforeShow() {
    BeforeShowList().clear();
}

// typeid on the object itself gives the most derived class, so log lines name the concrete view.
std::string UIBase::ClassName() const {
    return ShortTypeName(typeid(*this));
}

void UIBase::RunOnce(std::vector<Callback>& callbacks) {
    // The list is emptied before anything runs: a callback that queues another one adds it for the
    // next round, and a nested call does not run the same callbacks twice.
    std::vector<Callback> run;
    run.swap(callbacks);
    for (auto& callback : run)
        if (callback)
            callback();
}

// Timers keep the view alive until they fire, so a transition always ends.
std::function<void()> UIBase::Bound(void (UIBase::*handler)()) {
    return [self = shared_from_this(), handler] { ((*self).*handler)(); };
}

void UIBase::InitComponents() {
    // Anim belongs to the current view object and is read again for each new one. Languages is
    // fetched only when none is held; ReleaseView clears it.
    Anim = ViewObject ? ViewObject->get_component<engine::Animation>() : nullptr;
    if (ViewObject && !Languages)
        Languages = LanguagesCmpt::Get(ViewObject);
}

void UIBase::SetVisible(bool visible) {
    if (ViewObject && ViewObject->active_self() != visible)
        ViewObject->set_active(visible);
}

float UIBase::PlayShowAnim(Callback onEnd) {
    return PlayAnimation(ShowAnimName(), ShowAnimFactor(), std::move(onEnd));
}

float UIBase::PlayHideAnim(Callback onEnd) {
    return PlayAnimation(HideAnimName(), HideAnimFactor(), std::move(onEnd));
}

void UIBase::ApplyLanguage(int language) {
    if (!Languages)
        return;
    // The language is read back after the change and compared, so the tree is fitted again only
    // when the component really switched.
    const GameLanguage before = Languages->Language();
    Languages->OnLanguageChanged(static_cast<GameLanguage>(language));
    // New wordings have new lengths: fitted widths follow in the same frame.
    if (Languages->Language() != before)
        LocalizationUtil::ApplyToTree(ViewObject);
}

// With a view present the callback runs before this returns; otherwise it waits in loadWaiters
// until SetupView runs it, whether the load worked or not.
void UIBase::LoadView(Callback onLoaded) {
    if (ViewObject) {
        if (onLoaded)
            onLoaded();
        return;
    }
    // A second request while loading waits for the same object instead of making another.
    loadWaiters.push_back(std::move(onLoaded));
    if (loading)
        return;
    engine::RectTransform* parent = ParentRect();
    if (!parent) {
        DebugTool::LogErrorFormat(DebugTag::UI, "LoadUI no parent:{0}", GetAddress().assetName);
        SetupView(nullptr, nullptr);
        return;
    }
    // Set before the load starts, because SetupView clears it: if the callback ran inside the
    // call, setting it afterwards would leave the view loading for good.
    loading = true;
    const bool async = LoadAsync();
    UIManager::LoadViewObject(GetAddress(), async, parent->object(),
                              [self = shared_from_this(), async](engine::Object* instance) {
                                  if (!instance)
                                      DebugTool::LogErrorFormat(
                                          DebugTag::UI,
                                          async ? "LoadUIAsync null:{0}" : "LoadUISync null:{0}",
                                          self->GetAddress().assetName);
                                  self->SetupView(instance, nullptr);
                              });
}

// Ends a load with or without an object. With null the view fields stay as they are and only the
// waiters run.
void UIBase::SetupView(engine::Object* instance, Callback) {
    loading = false;
    if (instance) {
        ViewObject = instance;
        ViewRect = instance->get_component<engine::RectTransform>();
        if (!ViewRect)
            ViewRect = &instance->add_component<engine::RectTransform>();
        ViewRect->set_local_position({kOffScreenX, 0, 0});
        InitComponents();
    }
    // A failed load still calls back: the transition must end and give input back.
    RunOnce(loadWaiters);
}

// The order matters: the language component is handed back and OnViewReleased runs while the
// object still exists, then it is destroyed and the pointers are cleared, so the next LoadView
// loads a new one.
void UIBase::ReleaseView() {
    if (Languages) {
        LanguagesCmpt::Release(Languages);
        Languages = nullptr;
    }
    OnViewReleased();
    if (ViewObject)
        ViewObject->destroy();
    ViewObject = nullptr;
    ViewRect = nullptr;
    Anim = nullptr;
}

void UIBase::RefreshVideoState() {
    // A view takes part by also deriving from IVideoStatusHandler; for others the cast gives null
    // and nothing happens.
    auto* handler = dynamic_cast<IVideoStatusHandler*>(this);
    if (!handler)
        return;
    if (RewardVideo::Source().HasVAD())
        handler->SetHasADState();
    else
        handler->SetNoADState();
}

void UIBase::Show(std::function<void(float)> onAnimStart, Callback onShown) {
    // Queued before loading, so the callback is run whichever way this show ends: finished,
    // overtaken by a hide, or absorbed by a later show.
    showCompleteCallbacks.push_back(std::move(onShown));
    const unsigned show = ++showSerial;
    const unsigned hide = hideSerial;
    // Weak: the view keeps this callback until its load ends, and a view dropped while
    // it loads (the game closing) must not keep itself alive through it.
    LoadView([weak = weak_from_this(), show, hide, onAnimStart = std::move(onAnimStart)]() mutable {
        std::shared_ptr<UIBase> self = weak.lock();
        if (!self)
            return;
        // A hide since Show was called has changed hideSerial, so the view is not prepared or made
        // visible.
        if (self->hideSerial != hide) {
            self->EndOvertakenShow(show);
            return;
        }
        if (self->ViewObject)
            self->ViewObject->set_as_last_sibling();
        self->PrepareShow();
        // The view and the serials are passed as parameters, not captured: parameters are copied
        // into the coroutine's frame, while captures would die with this local lambda at the first
        // wait.
        auto routine = [](std::shared_ptr<UIBase> view, std::function<void(float)> start,
                          unsigned show, unsigned hide) -> engine::Routine {
            co_await engine::wait_frames(1);
            // Checked a second time because a hide can also arrive during the waited frame, after
            // PrepareShow has run.
            if (view->hideSerial != hide) {
                view->EndOvertakenShow(show);
                co_return;
            }
            view->SetVisible(true);
            if (view->ViewRect)
                view->ViewRect->set_local_position({0, 0, 0});
            // Without an animation component or clip, OnShowFinished runs inside this call, so
            // `start` then gets 0 after the show has already completed.
            const float d = view->PlayShowAnim(view->Bound(&UIBase::OnShowFinished));
            if (start)
                start(d);
        };
        UIManager::StartRoutine(routine(self, std::move(onAnimStart), show, hide));
    });
}

// Example: show 1, a hide, then show 2 before the load lands. Show 1 arrives with 1 while
// showSerial is 2 and leaves at once; both callbacks are still in the list and run when show 2
// ends.
void UIBase::EndOvertakenShow(unsigned show) {
    // A later show ends every waiting callback itself.
    if (show != showSerial)
        return;
    SetVisible(false);
    RunOnce(showCompleteCallbacks);
    if (releaseWhenLoaded) {
        releaseWhenLoaded = false;
        ReleaseView();
    }
}

void UIBase::EndOvertakenHide() {
    RunOnce(hideCompleteCallbacks);
}

void UIBase::PrepareShow() {
    // Works on a copy, so a handler may add or remove handlers while it runs; such changes count
    // from the next show. An exception is logged and the remaining handlers still run.
    auto listeners = BeforeShowList();
    for (auto& entry : listeners) {
        try {
            entry.handler(*this);
        } catch (const std::exception& e) {
            DebugTool::LogError(DebugTag::UI, std::string("BeforeShow:") + e.what());
        } catch (...) {
            DebugTool::LogError(DebugTag::UI, "BeforeShow:unknown exception");
        }
    }
    OnBeforeShow();
    RefreshVideoState();
    ApplyLanguage(UIManager::CurrentLanguage());
    OnShow();
}

void UIBase::OnShowFinished() {
    RunOnce(showCompleteCallbacks);
    OnShowComplete();
}

float UIBase::Hide(Callback onHidden) {
    CancelPendingShow();
    OnHidingChanged(true);
    // The caller's callback runs first, so the view still counts as hiding while it does.
    hideCompleteCallbacks.push_back([this, onHidden = std::move(onHidden)] {
        if (onHidden)
            onHidden();
        OnHidingChanged(false);
    });
    OnBeforeHide();
    // Runs before the animation because PlayHideAnim may finish the whole hide inside its own call
    // when there is no clip.
    RunOnce(hideStartCallbacks);
    // Timers keep the view alive until they fire, so the hide always ends.
    return PlayHideAnim([self = shared_from_this(), show = showSerial] {
        if (self->showSerial != show)
            self->EndOvertakenHide();
        else
            self->OnHideFinished();
    });
}

// Hides without an animation or the hide-start callbacks. Callbacks left waiting by an earlier
// Hide are run by OnHideFinished.
void UIBase::HideImmediately() {
    CancelPendingShow();
    OnBeforeHide();
    OnHideFinished();
}

void UIBase::OnHideFinished() {
    // Holds the view until the end of this method, since a callback or the manager may let go of
    // the last other reference.
    auto keep = shared_from_this();
    SetVisible(false);
    RunOnce(hideCompleteCallbacks);
    OnAfterHide();
    if (CachePriority() != UICachePriority::Never) {
        UIManager::TryEvictUI(*this);
    } else {
        UIManager::TryRemoveUI(*this);
        ReleaseView();
        // A view object still on its way goes too when it lands.
        releaseWhenLoaded = loading;
    }
}

// Returns the seconds until onEnd runs. When the component or the clip is missing, onEnd runs at
// once, before the return of 0, so callers must expect its effects already done.
float UIBase::PlayAnimation(const std::string& clip, float factor, Callback onEnd) {
    if (!Anim) {
        DebugTool::LogErrorFormat(DebugTag::UI, "PlayAnimation Anim Compt is null:{0}",
                                  ClassName());
        if (onEnd)
            onEnd();
        return 0;
    }
    Anim->stop();
    if (!Anim->clip(clip)) {
        if (onEnd)
            onEnd();
        return 0;
    }
    Anim->play(clip);
    // The factor scales the wait, not the playback: a clip of 0.5 s with factor 0.8 calls back
    // after 0.4 s.
    const float d = static_cast<float>(Anim->length(clip)) * factor;
    TimeManager::DelaySeconds(d, std::move(onEnd));
    return d;
}

float UIBase::GetAnimDuration(const std::string& clip, float factor) const {
    if (!Anim || !Anim->clip(clip))
        return 0;
    return static_cast<float>(Anim->length(clip)) * factor;
}

// Puts the view in the pose at a fraction of the clip and returns that time in seconds: fraction
// 0.5 of a 0.4 s clip samples at 0.2.
float UIBase::SampleAnimation(const std::string& clip, float fraction) {
    if (!Anim || !Anim->clip(clip))
        return 0;
    const double at = Anim->length(clip) * fraction;
    Anim->play(clip);
    Anim->set_time(at);
    Anim->sample();
    Anim->stop();
    return static_cast<float>(at);
}

engine::RoutineHandle UIBase::StartRoutine(engine::Routine routine) {
    return UIManager::StartRoutine(std::move(routine));
}

void UIBase::StopRoutine(const engine::RoutineHandle& handle) {
    UIManager::StopRoutine(handle);
}

// Pages

void PageUI::OnBeforeShow() {
    if (KeepScreenOn())
        ScreenTimeOutUtil::KeepScreenOn();
    ApplyFrontOrder();
}

void PageUI::OnAfterHide() {
    if (KeepScreenOn())
        ScreenTimeOutUtil::RestoreScreenTimeout();
}

void PageUI::OnViewReleased() {
    // Each hide is expected to take the front pop-up off the list. The limit of 16 rounds ends the
    // loop even if one stays on it.
    int rounds = 0;
    while (!AttachedPops.empty() && rounds < 16) {
        UIManager::HidePopNoAnimation(AttachedPops.front());
        ++rounds;
    }
    if (rounds == 16)
        DebugTool::LogError(DebugTag::UI, GetAddress().assetName + ":close pop count > 15");
    // Iterates over a copy because Detach calls RemovePop, which erases from AttachedPops.
    // Detaching also moves the pop-up's view out from under the page before ReleaseView destroys
    // it.
    for (PopUI* pop : std::vector<PopUI*>(AttachedPops))
        pop->Detach();
    AttachedPops.clear();
}

void PageUI::InitComponents() {
    UIBase::InitComponents();
    PageCanvas = ViewObject ? ViewObject->get_component<engine::Canvas>() : nullptr;
    // The old root belonged to the previous view object; GetPopRoot makes a new one on demand.
    PopRoot = nullptr;
    // Pop-ups may have been attached while this page was still loading: move them under it.
    for (PopUI* pop : std::vector<PopUI*>(AttachedPops))
        pop->AttachTo(this);
}

engine::RectTransform* PageUI::ParentRect() {
    return UIManager::RootPage();
}

// A page is hidden by moving it aside, not by deactivating its object as the base does.
void PageUI::SetVisible(bool visible) {
    if (ViewRect)
        ViewRect->set_anchored_position({visible ? 0.0f : kHiddenX, 0.0f});
}

float PageUI::PlayShowAnim(Callback onEnd) {
    return PlayAnimation(ShowAnimName(), ShowAnimFactor(), [onEnd = std::move(onEnd)] {
        if (onEnd)
            onEnd();
        if (auto* mask = UIManager::PageBlackMask())
            mask->Hide();
    });
}

float PageUI::PlayHideAnim(Callback onEnd) {
    const float d = PlayAnimation(HideAnimName(), HideAnimFactor(), std::move(onEnd));
    if (auto* mask = UIManager::PageBlackMask())
        mask->SetShown(false);
    return d;
}

void PageUI::OnCoveredBy(PageUI*) {
    if (KeepScreenOn())
        ScreenTimeOutUtil::RestoreScreenTimeout();
}

// A returning page does not go through PrepareShow, so the video state and language, which may
// have changed while it was covered, are brought up to date here.
void PageUI::OnReturnedTo(PageUI*) {
    RefreshVideoState();
    ApplyLanguage(UIManager::CurrentLanguage());
}

void PageUI::OnReturnComplete() {
    if (KeepScreenOn())
        ScreenTimeOutUtil::KeepScreenOn();
}

// Keeps the pop-up canvas kPopOrderAbovePage above the page whenever the page's order changes,
// then tells the attached pop-ups.
void PageUI::ApplyOrder(int order) {
    if (PageCanvas)
        PageCanvas->set_sorting_order(order);
    if (PopRoot) {
        if (auto* canvas = PopRoot->object().get_component<engine::Canvas>())
            canvas->set_sorting_order(order + kPopOrderAbovePage);
    }
    for (PopUI* pop : AttachedPops)
        pop->OnPageOrderChanged(order);
}

void PageUI::ApplyBackOrder() {
    ApplyOrder(BackOrder());
    OnBackOrderApplied(BackOrder());
}

void PageUI::ApplyFrontOrder() {
    ApplyOrder(FrontOrder());
    OnFrontOrderApplied(FrontOrder());
}

void PageUI::PlayCoverOutAnim(float minWait, Callback onEnd) {
    const float w = GetAnimDuration(CoverOutAnimName(), HideAnimFactor());
    // Waits for the longer of the two: a 0.3 s clip with minWait 0.5 ends after 0.5 s. The clip is
    // played without a callback, so onEnd runs from this timer alone.
    TimeManager::DelaySeconds(std::max(w, minWait), std::move(onEnd));
    PlayAnimation(CoverOutAnimName(), HideAnimFactor(), nullptr);
}

void PageUI::PlayReturnInAnim(float minWait, Callback onEnd) {
    const float w = GetAnimDuration(ReturnInAnimName(), ShowAnimFactor());
    TimeManager::DelaySeconds(std::max(w, minWait), std::move(onEnd));
    PlayAnimation(ReturnInAnimName(), ShowAnimFactor(), nullptr);
}

// Moves the page to the back order while it animates out. Input blocked in this page's name is
// released in the callback, which also holds the page alive until then.
void PageUI::CoverOut(float minWait, PageUI* next, Callback onEnd) {
    CancelPendingShow();
    InputManger::SetBlockByObject(this, true);
    OnCoveredBy(next);
    ApplyBackOrder();
    auto self = std::static_pointer_cast<PageUI>(shared_from_this());
    PlayCoverOutAnim(minWait, [self, onEnd = std::move(onEnd)] {
        InputManger::SetBlockByObject(self.get(), false);
        if (onEnd)
            onEnd();
        // The front order is restored for the next time the page is on top, and the page is moved
        // out of view in the same callback.
        self->ApplyFrontOrder();
        self->SetVisible(false);
        self->OnCovered();
    });
}

void PageUI::ShowAsReturnTarget(float minWait, PageUI* previousTop, Callback onEnd) {
    SetVisible(true);
    OnReturnedTo(previousTop);
    // The returning page stays in the back order during its animation and takes the front order
    // only once that has ended.
    ApplyBackOrder();
    auto self = std::static_pointer_cast<PageUI>(shared_from_this());
    PlayReturnInAnim(minWait, [self, onEnd = std::move(onEnd)] {
        if (onEnd)
            onEnd();
        self->OnReturnComplete();
        self->ApplyFrontOrder();
    });
}

// Before the page has a view, pop-ups go to the shared root; InitComponents attaches them again
// once the view exists.
engine::RectTransform* PageUI::GetPopRoot() {
    if (!ViewObject)
        return UIManager::RootPop();
    if (!PopRoot) {
        engine::Object& root = ViewObject->create_child("PopRoot");
        PopRoot = &root.add_component<engine::RectTransform>();
        PopRoot->set_anchors({0, 0}, {1, 1});
        PopRoot->set_size_delta({0, 0});
        PopRoot->set_anchored_position({0, 0});
        auto& canvas = root.add_component<engine::Canvas>();
        canvas.set_override_sorting(true);
        // Starts from the canvas's current order, so a root made while the page is at the back
        // fits that order too.
        canvas.set_sorting_order((PageCanvas ? PageCanvas->sorting_order() : FrontOrder()) +
                                 kPopOrderAbovePage);
    }
    // Repeated on every call, so the root also comes after children added to the page since the
    // last one.
    PopRoot->object().set_as_last_sibling();
    return PopRoot;
}

// Null and already attached pop-ups are ignored, which lets AttachTo run again for the same page
// without a duplicate entry.
void PageUI::AddPop(PopUI* pop) {
    if (pop && std::find(AttachedPops.begin(), AttachedPops.end(), pop) == AttachedPops.end())
        AttachedPops.push_back(pop);
}

void PageUI::RemovePop(PopUI* pop) {
    auto found = std::find(AttachedPops.begin(), AttachedPops.end(), pop);
    if (found != AttachedPops.end())
        AttachedPops.erase(found);
}

// Pop-ups

void PopUI::InitComponents() {
    UIBase::InitComponents();
    if (!ParentRoot)
        ParentRoot = UIManager::RootPop();
    // Both are cleared first, so a new view without these children does not keep pointers into the
    // old one.
    PopRoot = nullptr;
    PopupRect = nullptr;
    if (engine::Object* root = ViewObject ? ViewObject->find_child("PopRoot") : nullptr) {
        PopRoot = root->get_component<engine::RectTransform>();
        if (engine::Object* popup = PopRoot ? root->find_child("popup") : nullptr)
            PopupRect = popup->get_component<engine::RectTransform>();
    }
}

float PopUI::PlayShowAnim(Callback onEnd) {
    const float d = UIBase::PlayShowAnim(std::move(onEnd));
    if (UseFade() && ViewObject)
        if (UIFadeManger* fade = UIFadeManger::Instance())
            fade->FadeIn(*ViewObject, d);
    return d;
}

float PopUI::PlayHideAnim(Callback onEnd) {
    // With no clip to play, the hide can finish in this call and release the view, so ViewObject
    // must be checked after it, not before.
    const float d = UIBase::PlayHideAnim(std::move(onEnd));
    if (UseFade() && ViewObject)
        if (UIFadeManger* fade = UIFadeManger::Instance())
            fade->FadeOut(*ViewObject, d);
    return d;
}

engine::RectTransform* PopUI::ParentRect() {
    return ParentRoot ? ParentRoot : UIManager::RootPop();
}

void PopUI::MoveUnder(engine::RectTransform* parent) {
    if (ViewObject && parent && ViewObject->parent() != &parent->object())
        ViewObject->set_parent(&parent->object());
}

// Without a view only ParentRoot is remembered, and ParentRect gives it to the later load. A null
// page means the shared root.
void PopUI::AttachTo(PageUI* page) {
    owner = page;
    ParentRoot = page ? page->GetPopRoot() : UIManager::RootPop();
    MoveUnder(ParentRoot);
    if (page)
        page->AddPop(this);
}

void PopUI::Detach() {
    if (!owner)
        return;
    // The page must drop its entry while owner is still set; clearing owner first would leave no
    // way to reach the page's list.
    owner->RemovePop(this);
    owner = nullptr;
    if (ParentRoot != UIManager::RootPop()) {
        ParentRoot = UIManager::RootPop();
        MoveUnder(ParentRoot);
    }
}

}  // namespace game
