/*
 * Runs navigation between pages and pop-ups and keeps the views alive. One State object holds the
 * page history, the active pop-ups, two caches of views kept for reuse, and the keys that block
 * input. Init has to run first, as the show, return and hide requests are refused without it. A
 * request finds its view in the lists, the cache or the factory, updates the lists, and only then
 * starts the animations, holding an input block until their end callback. Language, video and
 * back-key events go to the current page or the active pop-ups.
 */
#include "ui/ui_manager.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "bundles/res_manager.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/screen.h"
#include "engine/template.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/lfu_weight_cache.h"
#include "framework/localization_manager.h"
#include "ui/video_status.h"

namespace game {

namespace {

using ViewPtr = UIManager::ViewPtr;
using Cache = LFUWeightCache<std::type_index, ViewPtr>;

// Both caches call this for a view they drop, so its scene object goes as well; the cache's shared
// pointer alone would not free it.
void OnViewEvicted(const std::type_index&, ViewPtr& view) {
    if (view)
        view->ReleaseView();
}

// Everything the manager remembers sits in one object, so a reset can discard it in a single move.
struct State {
    float OrthographicSize = 0;
    // Owned by the scene object it sits on. Being non-null is what marks the manager as
    // initialized.
    UIManager* Instance = nullptr;
    engine::RectTransform* Root = nullptr;
    engine::RectTransform* RootPage = nullptr;
    engine::RectTransform* RootPop = nullptr;
    engine::RectTransform* RootEffect = nullptr;
    engine::RectTransform* RootToast = nullptr;
    int RootPage_Layer = 0;
    int RootPop_Layer = 0;
    int RootEffect_Layer = 0;
    int RootToast_Layer = 0;
    CtrPageBlackMask* PageBlackMask = nullptr;
    // Each navigation method leaves this equal to PageHistory.back().
    ViewPtr CurPage;
    Cache PageCache{UIManager::PageCacheCapacity, OnViewEvicted};
    std::vector<ViewPtr> PageHistory;
    // The last entry of ActivePops, or null when there is none.
    ViewPtr CurPop;
    Cache PopCache{UIManager::PopCacheCapacity, OnViewEvicted};
    std::vector<ViewPtr> ActivePops;
    int Language = static_cast<int>(LocalizationManager::CurLanguage());
    // Subscribed to the language-changed event from Init until a reset.
    Delegate<GameLanguage> LanguageHandler;
    // Keys of the transitions now holding input, given back by a reset.
    std::vector<std::string> HeldBlocks;
    // Only this run's registration answers: a reset manager ignores older video events.
    std::shared_ptr<bool> videoAlive = std::make_shared<bool>(true);
};

// Returns the slot itself, so a caller can check for a state without creating one.
std::unique_ptr<State>& StateSlot() {
    static std::unique_ptr<State> state;
    return state;
}

// Creates the state on demand. A plain getter called after Reset therefore builds a fresh State
// whose Instance is null.
State& S() {
    auto& slot = StateSlot();
    if (!slot)
        slot = std::make_unique<State>();
    return *slot;
}

// Loads the template and builds it under the parent. The callback gets null if the asset is
// missing or the parent has died in the meantime.
void DefaultLoader(const AssetAddress& address, bool async, engine::Object& parent,
                   std::function<void(engine::Object*)> done) {
    // An async load can finish after the parent is destroyed. The life token outlives it, so the
    // raw target pointer is used only once the token says the parent is alive.
    auto life = parent.life();
    engine::Object* target = &parent;
    auto build = [life, target, done](BundleAsset asset) {
        if (!asset || !life->alive) {
            done(nullptr);
            return;
        }
        done(engine::instantiate_template(target->scene(), asset, target));
    };
    // Both paths share the same build step; in the synchronous one the callback runs before this
    // function returns.
    if (async)
        ResManager::LoadAssetAsync(address, BundleAssetType::Template, true, build);
    else
        build(ResManager::LoadAsset(address, BundleAssetType::Template));
}

UIViewLoader& LoaderSlot() {
    static UIViewLoader loader = DefaultLoader;
    return loader;
}

const std::string& AssetName(const ViewPtr& view) {
    return view->GetAddress().assetName;
}

// On a reference to a polymorphic object typeid gives the concrete class, so lists and caches are
// keyed by the actual screen type, not by UIBase.
std::type_index TypeOf(const UIBase& view) {
    return typeid(view);
}

// A missing layer is logged and gives null, while a layer without a RectTransform gets one added.
engine::RectTransform* LayerRect(engine::Object* parent, const char* name) {
    engine::Object* found = parent ? parent->find_child(name) : nullptr;
    if (!found) {
        DebugTool::LogErrorFormat(DebugTag::UI, "UIManager missing layer:{0}", name);
        return nullptr;
    }
    auto* rect = found->get_component<engine::RectTransform>();
    return rect ? rect : &found->add_component<engine::RectTransform>();
}

// A null layer or one without a canvas counts as order 0.
int LayerOrder(engine::RectTransform* rect) {
    auto* canvas = rect ? rect->object().get_component<engine::Canvas>() : nullptr;
    return canvas ? canvas->sorting_order() : 0;
}

// Takes the view out of the cache, not just a reference to it: left inside, it could be evicted
// and released while on screen. An empty entry counts as a miss and goes to the factory.
ViewPtr TakeFromCache(Cache& cache, std::type_index type, const std::function<ViewPtr()>& make) {
    ViewPtr view;
    if (cache.TryGet(type, 1, view) && view) {
        cache.Remove(type);
        return view;
    }
    return make();
}

// Pop-ups are cached as soon as their hide begins, not when it ends.
void PutPop(const ViewPtr& pop) {
    if (pop->CachePriority() == UICachePriority::Always)
        S().PopCache.AddToPermanent(TypeOf(*pop), pop);
    else
        S().PopCache.Add(TypeOf(*pop), pop, pop->CacheWeight());
}

// Views need the roots and the routine host; a request before Init is refused.
bool Ready(const char* operation) {
    // Reads the slot instead of calling S(), so a refused request does not create a state.
    if (StateSlot() && StateSlot()->Instance)
        return true;
    DebugTool::LogError(DebugTag::UI, std::string(operation) + " before UIManager Init");
    return false;
}

// Callers must have passed Ready, since the instance is dereferenced. The key is recorded so that
// Reset can give the block back.
void Block(const std::string& key) {
    State& s = S();
    s.HeldBlocks.push_back(key);
    InputManger::SetBlock(*s.Instance, true, key);
}

// A manager reset before the transition ended has already given the block back.
void Unblock(const std::string& key) {
    auto& slot = StateSlot();
    if (!slot || !slot->Instance)
        return;
    auto& held = slot->HeldBlocks;
    auto found = std::find(held.begin(), held.end(), key);
    // After a Reset and a new Init the list starts empty, so the late callback of an old
    // transition usually finds nothing and stops here.
    if (found == held.end())
        return;
    held.erase(found);
    InputManger::SetBlock(*slot->Instance, false, key);
}

}  // namespace

// A repeated call keeps the host object and the language subscription, but looks up the roots,
// their orders and the mask again in the current scene.
void UIManager::Init(float orthographicSize) {
    State& s = S();
    s.OrthographicSize = orthographicSize;
    engine::Scene& scene = engine::Engine::current().scene();
    if (!s.Instance) {
        engine::Object& host = scene.create("UIManager");
        // Routines and input blocks are tied to this object, so it has to survive a scene change.
        host.dont_destroy_on_load();
        s.Instance = &host.add_component<UIManager>();
    }
    engine::Object* root = scene.find("RootCanvas");
    if (!root)
        DebugTool::LogError(DebugTag::UI, "UIManager Init: no RootCanvas");
    // Without a root canvas Init carries on: the layer pointers become null and the orders 0.
    s.Root = root ? root->get_component<engine::RectTransform>() : nullptr;
    s.RootPage = LayerRect(root, "RootPage");
    s.RootPop = LayerRect(root, "RootPop");
    s.RootEffect = LayerRect(root, "RootEffect");
    s.RootToast = LayerRect(root, "RootToast");
    s.RootPage_Layer = LayerOrder(s.RootPage);
    s.RootPop_Layer = LayerOrder(s.RootPop);
    s.RootEffect_Layer = LayerOrder(s.RootEffect);
    s.RootToast_Layer = LayerOrder(s.RootToast);
    engine::Object* mask = s.RootPage ? s.RootPage->object().find_child("BlackMask") : nullptr;
    s.PageBlackMask = mask ? mask->get_component<CtrPageBlackMask>() : nullptr;
    if (s.PageBlackMask)
        s.PageBlackMask->Init();
    s.Language = static_cast<int>(LocalizationManager::CurLanguage());
    // The handler is stored because unsubscribing needs it, and testing it first prevents a second
    // subscription.
    if (!s.LanguageHandler) {
        s.LanguageHandler = [](GameLanguage language) {
            OnLanguageChanged(static_cast<int>(language));
        };
        LocalizationManager::AddLanguageChanged(s.LanguageHandler);
    }
    // Captured weakly: a strong copy would keep the flag alive after Reset, and the old callback
    // would go on answering.
    std::weak_ptr<bool> alive = s.videoAlive;
    RewardVideo::Source().RegisterRewardVideoEvent([alive](bool available) {
        if (!alive.expired())
            OnVideoAvailabilityChanged(available);
    });
}

void UIManager::Reset() {
    auto& slot = StateSlot();
    if (!slot)
        return;
    // Empties the slot first, so code that runs during the teardown already sees an uninitialized
    // manager.
    auto old = std::move(slot);
    if (old->LanguageHandler)
        LocalizationManager::RemoveLanguageChanged(old->LanguageHandler);
    // The blocks are returned while the host still exists, because SetBlock needs the instance.
    if (old->Instance)
        for (const auto& key : old->HeldBlocks)
            InputManger::SetBlock(*old->Instance, false, key);
    if (old->Instance && engine::Engine::has_current())
        old->Instance->object().destroy();
}

bool UIManager::IsInitialized() {
    return StateSlot() && StateSlot()->Instance;
}

// An empty loader restores the default one.
void UIManager::SetViewLoader(UIViewLoader loader) {
    LoaderSlot() = loader ? std::move(loader) : UIViewLoader(DefaultLoader);
}

void UIManager::LoadViewObject(const AssetAddress& address, bool async, engine::Object& parent,
                               std::function<void(engine::Object*)> done) {
    LoaderSlot()(address, async, parent, std::move(done));
}

// Hands out the live list. The reference dangles after Reset, and edits made through it do not
// update CurPage.
std::vector<ViewPtr>& UIManager::PageHistoryRef() {
    return S().PageHistory;
}
std::vector<ViewPtr>& UIManager::ActivePopsRef() {
    return S().ActivePops;
}

// Matches the exact class, so a subclass of the wanted type is not found. The list must hold no
// null pointers. Index is 0 on failure too, so the returned bool decides.
bool UIManager::IndexOf(const std::vector<ViewPtr>& list, std::type_index type, int& index) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (TypeOf(*list[i]) == type) {
            index = static_cast<int>(i);
            return true;
        }
    }
    index = 0;
    return false;
}

// Weighted pages may be evicted later to make room; those marked Always go to the permanent store.
void UIManager::CachePage(const ViewPtr& page) {
    if (page->CachePriority() == UICachePriority::Always)
        S().PageCache.AddToPermanentIfAbsent(TypeOf(*page), page);
    else
        S().PageCache.Add(TypeOf(*page), page, page->CacheWeight());
}

// Brings a page to the front and covers the one now on top. A page already in the history is
// moved, not duplicated: showing B with history [A, B, C] gives [A, C, B], and C is covered.
void UIManager::DoShowPage(std::type_index type, const Factory_t& make, ViewCallback onCreated,
                           std::function<void()> onShown) {
    if (!Ready("ShowPage"))
        return;
    State& s = S();
    // Neither onCreated nor onShown is called in this case.
    if (s.CurPage && TypeOf(*s.CurPage) == type) {
        DebugTool::LogWarning(DebugTag::UI,
                              "ShowPage: page is already on top:" + AssetName(s.CurPage));
        return;
    }
    // Held by a strong pointer because CurPage is overwritten below, while the cover-out starts
    // only when the new page's animation does.
    ViewPtr outgoing = s.CurPage;
    ViewPtr page;
    int index = 0;
    if (IndexOf(s.PageHistory, type, index)) {
        page = s.PageHistory[static_cast<size_t>(index)];
        s.PageHistory.erase(s.PageHistory.begin() + index);
    } else {
        page = TakeFromCache(s.PageCache, type, make);
    }
    // Runs before Show, so the caller can give the page its data first.
    if (onCreated)
        onCreated(*page);
    s.CurPage = page;
    s.PageHistory.push_back(page);
    const std::string key = "ShowPage:" + AssetName(page);
    // Taken before Show, whose end callback lifts it. If Show finished at once with the order
    // reversed, the block would never be lifted.
    Block(key);
    auto* next = static_cast<PageUI*>(page.get());
    page->Show(
        [outgoing, next](float d) {
            // The first page shown has nothing to cover. The time from the new page's show becomes
            // the minimum wait of the old page's exit, which pairs the two animations.
            if (outgoing && outgoing.get() != next)
                static_cast<PageUI&>(*outgoing).CoverOut(d, next, nullptr);
        },
        [key, onShown = std::move(onShown)] {
            Unblock(key);
            if (onShown)
                onShown();
        });
}

// The page enters the cache before it is loaded, so a ShowPage in the meantime finds this instance
// instead of making a second one.
engine::Routine UIManager::DoPreloadPage(std::type_index type, ViewPtr page) {
    if (page->CachePriority() == UICachePriority::Always)
        S().PageCache.AddToPermanent(type, page);
    else
        S().PageCache.Add(type, page, page->CacheWeight());
    // Shared with the callback, since the routine may be stopped before the load ends and the late
    // write still needs a valid target.
    auto done = std::make_shared<bool>(false);
    page->LoadView([done] { *done = true; });
    // Checks once per frame; if the load completed inside LoadView, the loop is skipped.
    while (!*done)
        co_await engine::wait_frames(1);
}

void UIManager::ReturnToPreviousPage() {
    if (!Ready("ReturnToPreviousPage"))
        return;
    State& s = S();
    // Going back needs the top page and one below it: [A, B] becomes [A], with B cached and
    // hidden.
    if (s.PageHistory.size() < 2) {
        DebugTool::LogError(DebugTag::UI, "ReturnToPreviousPage: cur page is the only page");
        return;
    }
    ViewPtr top = s.PageHistory.back();
    ViewPtr previous = s.PageHistory[s.PageHistory.size() - 2];
    // The history and current page change before any animation starts, so hooks called during the
    // transition see the final state.
    s.CurPage = previous;
    s.PageHistory.pop_back();
    CachePage(top);
    const std::string key = "ReturnToPreviousPage-ToPage:" + AssetName(previous);
    Block(key);
    // The value returned by the leaving page's Hide becomes the minimum wait for the returning
    // page.
    const float d = top->Hide(nullptr);
    static_cast<PageUI&>(*previous).ShowAsReturnTarget(d, static_cast<PageUI*>(top.get()),
                                                       [key] { Unblock(key); });
}

// Makes the given type the top page with a return transition. The new history depends on whether
// the page is already in it and on how many pages are open.
void UIManager::DoReturnToPage(std::type_index type, const Factory_t& make, ViewCallback onBack) {
    if (!Ready("ReturnToPage"))
        return;
    State& s = S();
    if (s.PageHistory.empty()) {
        DebugTool::LogError(DebugTag::UI, "ReturnToPage: no page in the history");
        return;
    }
    ViewPtr top = s.PageHistory.back();
    if (TypeOf(*top) == type) {
        DebugTool::LogErrorFormat(DebugTag::UI, "Page {0} is open cant returnback",
                                  top->ClassName());
        return;
    }
    const size_t n = s.PageHistory.size();
    ViewPtr target;
    int found = 0;
    // The pages above the target are cached and cut off: returning to B in [A, B, C, D] caches C
    // and D and leaves [A, B].
    if (IndexOf(s.PageHistory, type, found)) {
        target = s.PageHistory[static_cast<size_t>(found)];
        for (size_t i = static_cast<size_t>(found) + 1; i < n; ++i)
            CachePage(s.PageHistory[i]);
        s.PageHistory.resize(static_cast<size_t>(found) + 1);
    } else if (n >= 2) {
        // The target is not in the history, so it is placed above the first and the current page,
        // and those between are cached: [A, B, C] with target X becomes [A, C, X], and B is
        // cached.
        target = TakeFromCache(s.PageCache, type, make);
        for (size_t i = 1; i + 1 < n; ++i)
            CachePage(s.PageHistory[i]);
        s.PageHistory = {s.PageHistory.front(), top, target};
    } else {
        // With a single page open, that page is cached and the target becomes the whole history.
        target = TakeFromCache(s.PageCache, type, make);
        CachePage(top);
        s.PageHistory = {target};
    }
    s.CurPage = target;
    if (onBack)
        onBack(*target);
    const std::string key = "ReturnToPage:" + AssetName(target);
    Block(key);
    // The target is loaded before the top page is hidden, so the old page stays up until there is
    // something to replace it. Both are captured as shared pointers, which keeps them alive
    // through the load.
    target->LoadView([target, top, key] {
        const float d = top->Hide(nullptr);
        static_cast<PageUI&>(*target).ShowAsReturnTarget(d, static_cast<PageUI*>(top.get()),
                                                         [key] { Unblock(key); });
    });
}

// Opens a pop-up over the current page, or without an owner if asked. Only one pop-up of each type
// can be active; a second request is logged and none of its callbacks run.
void UIManager::DoShowPop(std::type_index type, const Factory_t& make, ViewCallback onCreated,
                          std::function<void()> onShown, bool withoutOwner) {
    if (!Ready("ShowPop"))
        return;
    State& s = S();
    int index = 0;
    if (IndexOf(s.ActivePops, type, index)) {
        DebugTool::LogErrorFormat(DebugTag::UI, "show a popup {0} which is open.",
                                  s.ActivePops[static_cast<size_t>(index)]->ClassName());
        return;
    }
    ViewPtr pop = TakeFromCache(s.PopCache, type, make);
    s.ActivePops.push_back(pop);
    s.CurPop = pop;
    if (onCreated)
        onCreated(*pop);
    const std::string key = "ShowPop:" + AssetName(pop);
    Block(key);
    auto& popUI = static_cast<PopUI&>(*pop);
    // With no current page the pointer is null, which gives the same result as withoutOwner.
    popUI.AttachTo(withoutOwner ? nullptr : static_cast<PageUI*>(s.CurPage.get()));
    pop->Show(
        [](float) {
            // The animation may start after a reset, and S() would then create a new state.
            if (!IsInitialized())
                return;
            // This pop-up is already in the list, so a size of 1 means no other one is open.
            if (S().CurPage && S().ActivePops.size() == 1)
                static_cast<PageUI&>(*S().CurPage).NotifyFirstPopShow();
        },
        [key, onShown = std::move(onShown)] {
            Unblock(key);
            if (onShown)
                onShown();
        });
}

// Takes the pop-up off the active list at once, then plays or skips its hide. The page hears
// OnPopHiding before the hide, and OnPopHidden after it.
void UIManager::DoHidePop(PopUI* pop, std::function<void()> onHidden, bool animate) {
    if (!Ready("HidePop"))
        return;
    State& s = S();
    if (!pop) {
        DebugTool::LogError(DebugTag::UI, "hide a null popup");
        return;
    }
    // Compares the object itself, not its type, so a stale instance of an active type is refused.
    auto found = std::find_if(s.ActivePops.begin(), s.ActivePops.end(),
                              [pop](const ViewPtr& v) { return v.get() == pop; });
    if (found == s.ActivePops.end()) {
        DebugTool::LogErrorFormat(DebugTag::UI,
                                  "hide a illegal popup {0} which not in the popstack",
                                  pop->GetAddress().assetName);
        return;
    }
    // Keeps the view alive once its list entry is erased, which also invalidates the iterator.
    ViewPtr view = *found;
    pop->Detach();
    s.ActivePops.erase(found);
    PutPop(view);
    // Hiding one from the middle leaves the newest on top: [P, Q, R] without Q still has R as
    // current.
    s.CurPop = s.ActivePops.empty() ? nullptr : s.ActivePops.back();
    if (s.CurPage)
        static_cast<PageUI&>(*s.CurPage).OnPopHiding();
    // Reads the state afresh, because the page may have changed or the manager been reset while
    // the animation ran. onHidden is called in either case.
    auto finish = [onHidden = std::move(onHidden)] {
        if (IsInitialized()) {
            State& now = S();
            if (now.CurPage)
                static_cast<PageUI&>(*now.CurPage).OnPopHidden();
            // Checked again, since OnPopHidden may itself change the page or open another pop-up.
            if (now.CurPage && now.ActivePops.empty())
                static_cast<PageUI&>(*now.CurPage).OnAllPopsHidden();
        }
        if (onHidden)
            onHidden();
    };
    if (animate) {
        const std::string key = "HidePopup:" + AssetName(view);
        Block(key);
        view->Hide([key, finish = std::move(finish)] {
            Unblock(key);
            finish();
        });
    } else {
        // No input block is needed, as the hide and its end steps happen within this call.
        view->HideImmediately();
        finish();
    }
}

void UIManager::HidePop(PopUI* pop, std::function<void()> onHidden) {
    DoHidePop(pop, std::move(onHidden), true);
}

void UIManager::HidePopNoAnimation(PopUI* pop) {
    DoHidePop(pop, nullptr, false);
}

// Finds the active instance of exactly this type; onHidden is not called if there is none.
void UIManager::HidePopByType(const std::type_info& type, std::function<void()> onHidden,
                              bool animate) {
    int index = 0;
    if (!IndexOf(S().ActivePops, type, index)) {
        DebugTool::LogError(
            DebugTag::UI,
            std::string(animate ? "HidePopup a null popup:" : "HidePopNoAnimation a null popup:") +
                ShortTypeName(type));
        return;
    }
    DoHidePop(static_cast<PopUI*>(S().ActivePops[static_cast<size_t>(index)].get()),
              std::move(onHidden), animate);
}

void UIManager::HideAllPopNoAni() {
    // Each hide erases from the real list, so the loop walks a copy, oldest first. OnAllPopsHidden
    // can come only once the list is empty.
    auto copy = S().ActivePops;
    for (auto& pop : copy)
        HidePopNoAnimation(static_cast<PopUI*>(pop.get()));
}

bool UIManager::ActivePopContains(const PopUI* pop) {
    if (!pop)
        return false;
    const auto& pops = S().ActivePops;
    return std::any_of(pops.begin(), pops.end(),
                       [pop](const ViewPtr& v) { return v.get() == pop; });
}

// The newest pop-up gets the key before the page. While the current page is not loaded the key is
// ignored, even with a pop-up open.
void UIManager::Escape() {
    State& s = S();
    if (!s.CurPage || !s.CurPage->IsLoaded())
        return;
    if (s.CurPop)
        s.CurPop->OnBackKey();
    else
        s.CurPage->OnBackKey();
}

ICoinTarget* UIManager::TryGetCoinTarget() {
    State& s = S();
    // A view may offer a target and have none at the moment: the next one below is asked.
    for (auto it = s.ActivePops.rbegin(); it != s.ActivePops.rend(); ++it)
        if (auto* has = dynamic_cast<IHasCoinTarget*>(it->get()))
            if (ICoinTarget* target = has->GetCoinTarget())
                return target;
    // The cast of a null page gives null, so having no page ends in nullptr.
    if (auto* has = dynamic_cast<IHasCoinTarget*>(s.CurPage.get()))
        return has->GetCoinTarget();
    return nullptr;
}

// Integer division makes this a test for height below twice the width. 1080x2000 gives quotient 1
// and scales by height, 2000 / 1920 = about 1.04; 1080x2400 gives 2 and scales by width, 1080 /
// 1080 = 1. A zero width takes the height branch.
float UIManager::GetRootCanvasLogicScale() {
    const int w = engine::screen().width();
    const int h = engine::screen().height();
    const int quotient = w == 0 ? 0 : h / w;
    if (quotient < 2)
        return static_cast<float>(h) / 1920.0f;
    return static_cast<float>(w) / 1080.0f;
}

// At 1440x2560 the logic scale is about 1.33, so one pixel is 0.75 UI units.
float UIManager::GetPixel2UIUnitScale() {
    return 1.0f / GetRootCanvasLogicScale();
}

// Twice the orthographic size is the visible height in world units: size 5 on a 2000-pixel height
// gives 0.005 per pixel. Until Init sets the size, it is 0.
float UIManager::GetPixel2WorldScale() {
    return S().OrthographicSize * 2 / static_cast<float>(engine::screen().height());
}

// World units per UI unit. In the height branch the screen height cancels out, so size 5 gives 10
// / 1920, about 0.0052, at any such resolution.
float UIManager::GetRootCanvasLogicScale_OrthographicSize() {
    return GetRootCanvasLogicScale() * S().OrthographicSize * 2 /
           static_cast<float>(engine::screen().height());
}

// Runs on the host object, so it is not bound to a view's lifetime. Before Init it logs an error
// and returns an empty handle.
engine::RoutineHandle UIManager::StartRoutine(engine::Routine routine) {
    if (!IsInitialized()) {
        DebugTool::LogError(DebugTag::UI, "StartRoutine before UIManager Init");
        return {};
    }
    return S().Instance->object().start_routine(std::move(routine));
}

void UIManager::StopRoutine(const engine::RoutineHandle& handle) {
    if (IsInitialized())
        S().Instance->object().stop_routine(handle);
}

// The view only selects which cache to trim; the cache chooses what to evict, which need not be
// this view.
void UIManager::TryEvictUI(UIBase& view) {
    if (dynamic_cast<PageUI*>(&view))
        S().PageCache.TryEvict();
    else if (dynamic_cast<PopUI*>(&view))
        S().PopCache.TryEvict();
    else
        DebugTool::LogError(DebugTag::UI, "TryEvicteUI Type:" + view.ClassName());
}

// Removes by type, so the entry goes even if the cached instance is a different object of the same
// class.
void UIManager::TryRemoveUI(UIBase& view) {
    if (dynamic_cast<PageUI*>(&view))
        S().PageCache.Remove(TypeOf(view));
    else if (dynamic_cast<PopUI*>(&view))
        S().PopCache.Remove(TypeOf(view));
    else
        DebugTool::LogError(DebugTag::UI, "TryRemoveUI Type:" + view.ClassName());
}

// Lists the page history, oldest first, then the active pop-ups; views held only in the caches do
// not appear.
std::string UIManager::ShowUICache() {
    std::string text;
    for (const auto& page : S().PageHistory)
        text += AssetName(page) + "\n";
    for (const auto& pop : S().ActivePops)
        text += AssetName(pop) + "\n";
    return text;
}

std::string UIManager::ShowPopStackInfo_Backdoor() {
    std::string text = "ShowPopStackInfo_Backdoor\n";
    for (const auto& pop : S().ActivePops)
        text += AssetName(pop) + "\n";
    return text;
}

void UIManager::OnLanguageChanged(int language) {
    State& s = S();
    s.Language = language;
    if (s.CurPage)
        s.CurPage->ApplyLanguage(language);
    // Walks a copy, as ApplyLanguage is virtual and an override might open or close a pop-up.
    // Pages lower in the history are not told here.
    for (auto& pop : std::vector<ViewPtr>(s.ActivePops))
        pop->ApplyLanguage(language);
}

int UIManager::CurrentLanguage() {
    return S().Language;
}

// Tells the current page and the active pop-ups that implement the handler interface; views not
// yet loaded are skipped.
void UIManager::OnVideoAvailabilityChanged(bool available) {
    auto tell = [available](const ViewPtr& view) {
        if (!view || !view->IsLoaded())
            return;
        if (auto* handler = dynamic_cast<IVideoStatusHandler*>(view.get())) {
            if (available)
                handler->SetHasADState();
            else
                handler->SetNoADState();
        }
    };
    State& s = S();
    tell(s.CurPage);
    for (auto& pop : std::vector<ViewPtr>(s.ActivePops))
        tell(pop);
}

// This getter and those below go through S(), so before Init they answer with null or 0 instead of
// failing.
UIManager* UIManager::Instance() {
    return S().Instance;
}
engine::RectTransform* UIManager::Root() {
    return S().Root;
}
engine::RectTransform* UIManager::RootPage() {
    return S().RootPage;
}
engine::RectTransform* UIManager::RootPop() {
    return S().RootPop;
}
engine::RectTransform* UIManager::RootEffect() {
    return S().RootEffect;
}
engine::RectTransform* UIManager::RootToast() {
    return S().RootToast;
}
int UIManager::RootPage_Layer() {
    return S().RootPage_Layer;
}
int UIManager::RootPop_Layer() {
    return S().RootPop_Layer;
}
int UIManager::RootEffect_Layer() {
    return S().RootEffect_Layer;
}
int UIManager::RootToast_Layer() {
    return S().RootToast_Layer;
}
CtrPageBlackMask* UIManager::PageBlackMask() {
    return S().PageBlackMask;
}
// The downcast holds because CurPage is only ever set to a view treated as a page; a null pointer
// stays null.
PageUI* UIManager::CurPage() {
    return static_cast<PageUI*>(S().CurPage.get());
}
PopUI* UIManager::CurPop() {
    return static_cast<PopUI*>(S().CurPop.get());
}
int UIManager::PageHistoryCount() {
    return static_cast<int>(S().PageHistory.size());
}
int UIManager::ActivePopCount() {
    return static_cast<int>(S().ActivePops.size());
}

}  // namespace game
