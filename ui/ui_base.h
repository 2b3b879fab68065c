/*
 * Defines the life cycle shared by the game's screens: load a view object, show it, hide it,
 * release it. UIBase holds the steps and their state, and asks virtual methods for what differs
 * between screens: address, parent, clip names, factors and cache priority. PageUI and PopUI
 * answer most of these, so a concrete screen must still supply GetAddress and OnBackKey. Pages and
 * pop-ups point at each other with raw pointers, so AttachTo and Detach have to stay paired. The
 * On... methods are hooks with empty or default behaviour, called around the steps.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bundles/asset_address.h"
#include "engine/animation.h"
#include "engine/canvas.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/routine.h"
#include "framework/localized_text.h"

namespace game {

class PopUI;

// The number doubles as the weight a view gets in its cache, so reordering or renumbering changes
// which views are kept. Always is tested by name in the manager and sends the view to the
// permanent store instead.
enum class UICachePriority { Never = -1, Low = 1, Medium = 2, High = 3, Always = 100 };

// A screen of the game: a plain object owning one scene object made from its template.
class UIBase : public std::enable_shared_from_this<UIBase> {
public:
    using Callback = std::function<void()>;
    using BeforeShowHandler = std::function<void(UIBase&)>;

    // The view pointers below are raw, so this destructor does not destroy the scene object;
    // ReleaseView is the call for that.
    virtual ~UIBase() = default;

    // Raised before every show of any view; returns an id for RemoveBeforeShow.
    static int AddBeforeShow(BeforeShowHandler handler);
    static void RemoveBeforeShow(int id);
    static void ClearBeforeShow();

    virtual float HideAnimFactor() = 0;
    virtual void OnBeforeShow() {}
    // A view with Medium priority enters its cache with weight 2.
    int CacheWeight() { return static_cast<int>(CachePriority()); }
    virtual void OnViewReleased() {}
    virtual std::string ShowAnimName() = 0;
    virtual void OnAfterHide() {}
    virtual float ShowAnimFactor() = 0;
    virtual void OnShowComplete() {}
    virtual void InitComponents();
    virtual engine::RectTransform* ParentRect() = 0;
    virtual void OnBackKey() = 0;
    virtual void OnBeforeHide() {}
    virtual void SetVisible(bool visible);
    virtual std::string HideAnimName() = 0;
    virtual float PlayShowAnim(Callback onEnd);
    virtual float PlayHideAnim(Callback onEnd);
    virtual UICachePriority CachePriority() = 0;
    virtual void OnHidingChanged(bool) {}
    virtual void OnShow() {}
    virtual const AssetAddress& GetAddress() = 0;
    virtual void ApplyLanguage(int language);

    // The manager hands the number given to onAnimStart to the outgoing page as its minimum wait,
    // and lifts the input block in onShown. A show that ended without calling onShown would leave
    // input blocked.
    void Show(std::function<void(float)> onAnimStart, Callback onShown);
    // The manager passes the returned value to the page coming back as its minimum wait. onHidden
    // may be empty.
    float Hide(Callback onHidden);
    void HideImmediately();
    // With LoadAsync true the callback can come after this call has returned, so a caller that
    // needs the view then must hold a shared pointer to it.
    void LoadView(Callback onLoaded);
    void ReleaseView();
    // Stays false while a load is still running, since only the view object counts.
    bool IsLoaded() const { return ViewObject != nullptr; }
    void RefreshVideoState();

    float PlayAnimation(const std::string& clip, float factor, Callback onEnd);
    float GetAnimDuration(const std::string& clip, float factor) const;
    float SampleAnimation(const std::string& clip, float fraction);

    // Appends without looking for duplicates: a callback added twice is stored twice.
    void AddHideStartListener(Callback callback) {
        hideStartCallbacks.push_back(std::move(callback));
    }
    void AddHideCompleteListener(Callback callback) {
        hideCompleteCallbacks.push_back(std::move(callback));
    }

    engine::RoutineHandle StartRoutine(engine::Routine routine);
    void StopRoutine(const engine::RoutineHandle& handle);

    engine::Object* GetViewObject() const { return ViewObject; }
    engine::RectTransform* GetViewRect() const { return ViewRect; }
    std::string ClassName() const;

protected:
    virtual bool LoadAsync() = 0;
    // A show not yet on screen will not come up: the view is leaving (hidden or covered).
    void CancelPendingShow() { ++hideSerial; }

    // Null until a load has delivered the object, which is what IsLoaded tests.
    engine::Object* ViewObject = nullptr;
    engine::RectTransform* ViewRect = nullptr;
    engine::Animation* Anim = nullptr;
    // Re-translates the view's labels; taken with the view object, returned with it.
    LanguagesCmpt* Languages = nullptr;

private:
    static void RunOnce(std::vector<Callback>& callbacks);
    void SetupView(engine::Object* instance, Callback onLoaded);
    void PrepareShow();
    void OnShowFinished();
    void OnHideFinished();
    // A show overtaken by a later hide (or a hide by a later show) only ends its callbacks.
    void EndOvertakenShow(unsigned show);
    void EndOvertakenHide();
    std::function<void()> Bound(void (UIBase::*handler)());

    std::vector<Callback> showCompleteCallbacks;
    std::vector<Callback> hideCompleteCallbacks;
    std::vector<Callback> hideStartCallbacks;
    bool loading = false;
    bool releaseWhenLoaded = false;
    // A list, because a preload caches its page before the load ends, and a ShowPage can then ask
    // the same view to load again.
    std::vector<Callback> loadWaiters;
    unsigned showSerial = 0;
    // CancelPendingShow raises this too, so a changed value does not prove that a hide has run.
    unsigned hideSerial = 0;
};

// A full-screen page; pages replace one another with paired transitions.
class PageUI : public UIBase {
public:
    static constexpr float kHiddenX = 9000;

    float HideAnimFactor() override { return 0.9f; }
    void OnBeforeShow() override;
    void OnViewReleased() override;
    std::string ShowAnimName() override { return "In"; }
    float ShowAnimFactor() override { return 0.85f; }
    void InitComponents() override;
    engine::RectTransform* ParentRect() override;
    void SetVisible(bool visible) override;
    std::string HideAnimName() override { return "Out"; }
    float PlayShowAnim(Callback onEnd) override;
    float PlayHideAnim(Callback onEnd) override;
    UICachePriority CachePriority() override { return UICachePriority::Medium; }
    void OnAfterHide() override;

    virtual void PlayReturnInAnim(float minWait, Callback onEnd);
    // Follows ShowAnimName through a virtual call, so a page that overrides only that one also
    // changes its return clip. CoverOutAnimName follows HideAnimName in the same way.
    virtual std::string ReturnInAnimName() { return ShowAnimName(); }
    virtual void OnCoveredBy(PageUI* next);
    // With the defaults, pop-ups of the front page draw at 900 + 100 = 1000, and those of a
    // covered page at 10 + 100 = 110, still below the front page's 900. Overrides should keep that
    // gap.
    virtual int FrontOrder() { return 900; }
    virtual void OnReturnedTo(PageUI* previousTop);
    // Called on the page that is current when the pop-up has finished hiding, which may not be the
    // page that was current when the hide began.
    virtual void OnPopHidden() {}
    virtual void OnBackOrderApplied(int) {}
    virtual void OnCovered() {}
    virtual void OnFrontOrderApplied(int) {}
    // Called before the hide animation starts, when the pop-up has already left the active list.
    virtual void OnPopHiding() {}
    virtual void PlayCoverOutAnim(float minWait, Callback onEnd);
    virtual int BackOrder() { return 10; }
    // The page's pop-ups draw this far above the page's own order, over everything the page
    // draws itself (its layers stay below this offset).
    static constexpr int kPopOrderAbovePage = 100;
    // Called when a pop-up's show animation starts and it is the only active one.
    virtual void OnFirstPopShow() {}
    virtual void OnReturnComplete();
    virtual std::string CoverOutAnimName() { return HideAnimName(); }
    // Follows OnPopHidden, and only if no pop-up is active by then.
    virtual void OnAllPopsHidden() {}

    // onEnd may be null; the manager passes null when one page covers another.
    void CoverOut(float minWait, PageUI* next, Callback onEnd);
    void ShowAsReturnTarget(float minWait, PageUI* previousTop, Callback onEnd);
    engine::RectTransform* GetPopRoot();
    void AddPop(PopUI* pop);
    void RemovePop(PopUI* pop);
    void NotifyFirstPopShow() { OnFirstPopShow(); }
    // This is the live list, so a loop that attaches or detaches pop-ups must work on a copy.
    const std::vector<PopUI*>& GetAttachedPops() const { return AttachedPops; }
    engine::Canvas* GetPageCanvas() const { return PageCanvas; }

protected:
    bool LoadAsync() override { return true; }
    virtual bool KeepScreenOn() { return false; }

    engine::Canvas* PageCanvas = nullptr;
    // Not owning: a pop-up has to be removed from here before it is destroyed.
    std::vector<PopUI*> AttachedPops;
    engine::RectTransform* PopRoot = nullptr;

private:
    void ApplyBackOrder();
    void ApplyFrontOrder();
    void ApplyOrder(int order);
};

// A pop-up opened over a page, or over the pop-up layer when it has no owner.
class PopUI : public UIBase {
public:
    float HideAnimFactor() override { return 1.0f; }
    std::string ShowAnimName() override { return "Common_Pop_In"; }
    float ShowAnimFactor() override { return 0.6f; }
    void InitComponents() override;
    engine::RectTransform* ParentRect() override;
    std::string HideAnimName() override { return "Common_Pop_Out"; }
    UICachePriority CachePriority() override { return UICachePriority::Medium; }
    float PlayShowAnim(Callback onEnd) override;
    float PlayHideAnim(Callback onEnd) override;
    virtual void OnPageOrderChanged(int) {}

    // A null page means no owner. The manager calls this before Show, so the parent is settled by
    // the time the view appears.
    void AttachTo(PageUI* page);
    void Detach();
    PageUI* OwnerPage() const { return owner; }
    engine::RectTransform* GetPopRoot() const { return PopRoot; }
    engine::RectTransform* GetPopupRect() const { return PopupRect; }

protected:
    bool LoadAsync() override { return true; }
    virtual bool UseFade() { return false; }

    engine::RectTransform* ParentRoot = nullptr;
    engine::RectTransform* PopRoot = nullptr;
    engine::RectTransform* PopupRect = nullptr;

private:
    void MoveUnder(engine::RectTransform* parent);

    // Raw back pointer that does not keep the page alive; null when the pop-up has no owner.
    PageUI* owner = nullptr;
};

}  // namespace game
