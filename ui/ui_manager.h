/*
 * Turns typed, static calls for showing, returning to and hiding views into type-erased ones. The
 * template methods reduce the view class T to its typeid and, where a view may have to be built, a
 * factory and a callback that takes UIBase&; private non-template functions receive these, so
 * their bodies need not be in the header. History and active pop-ups are separate lists of shared
 * pointers, which the Contains queries search by that same type key.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "bundles/asset_address.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/routine.h"
#include "ui/coin_target.h"
#include "ui/ctr_page_black_mask.h"
#include "ui/ui_base.h"

namespace game {

// Makes a view's scene object from its template under `parent`; calls back with it, or with
// null when the template cannot be loaded. Tests swap it to need no bundles.
using UIViewLoader =
    std::function<void(const AssetAddress& address, bool async, engine::Object& parent,
                       std::function<void(engine::Object*)> done)>;

// The one owner of every page and pop-up: history, pop-up stack, caches and transitions.
// All of it is static; the component hosts its routines and input blocks.
class UIManager : public engine::Cloneable<UIManager> {
public:
    using ViewPtr = std::shared_ptr<UIBase>;

    static constexpr int PageCacheCapacity = 2;
    static constexpr int PopCacheCapacity = 4;

    static void Init(float orthographicSize);
    // Drops every view and the manager's object; for tests and shutdown.
    static void Reset();
    static bool IsInitialized();

    static void SetViewLoader(UIViewLoader loader);
    static void LoadViewObject(const AssetAddress& address, bool async, engine::Object& parent,
                               std::function<void(engine::Object*)> done);

    template <typename T>
    static void ShowPage(std::function<void(T&)> onCreated = nullptr,
                         std::function<void()> onShown = nullptr) {
        // No T is constructed here: passing a factory leaves it to DoShowPage whether and when to
        // build one. The type key, factory and callback must all come from the same T, because the
        // callback later casts without a check.
        DoShowPage(typeid(T), Factory<T>(), Typed<T>(std::move(onCreated)), std::move(onShown));
    }
    template <typename T>
    static engine::Routine PreloadPage() {
        // Unlike ShowPage, this builds the T at the call itself, before DoPreloadPage is entered.
        // The pointer is passed by value, so the callee holds its own share of the page.
        return DoPreloadPage(typeid(T), std::make_shared<T>());
    }
    static void ReturnToPreviousPage();
    template <typename T>
    static void ReturnToPage(std::function<void(T&)> onBack = nullptr) {
        DoReturnToPage(typeid(T), Factory<T>(), Typed<T>(std::move(onBack)));
    }
    template <typename T>
    static bool PageContains(int& index) {
        return IndexOf(PageHistoryRef(), typeid(T), index);
    }

    template <typename T>
    static void ShowPop(std::function<void(T&)> onCreated = nullptr,
                        std::function<void()> onShown = nullptr, bool withoutOwner = false) {
        DoShowPop(typeid(T), Factory<T>(), Typed<T>(std::move(onCreated)), std::move(onShown),
                  withoutOwner);
    }
    static void HidePop(PopUI* pop, std::function<void()> onHidden = nullptr);
    // T cannot be deduced from the arguments, so callers must name it, as in HidePop<T>(); a call
    // with a PopUI pointer picks the overload above.
    template <typename T>
    static void HidePop(std::function<void()> onHidden = nullptr) {
        HidePopByType(typeid(T), std::move(onHidden), true);
    }
    static void HidePopNoAnimation(PopUI* pop);
    template <typename T>
    static void HidePopNoAnimation() {
        HidePopByType(typeid(T), nullptr, false);
    }
    static void HideAllPopNoAni();
    static bool ActivePopContains(const PopUI* pop);
    template <typename T>
    static bool ActivePopContains() {
        // IndexOf needs somewhere to write a position; only its bool result matters here.
        int index = 0;
        return IndexOf(ActivePopsRef(), typeid(T), index);
    }

    static void Escape();
    static ICoinTarget* TryGetCoinTarget();

    static float GetRootCanvasLogicScale();
    static float GetRootCanvasLogicScale_OrthographicSize();
    static float GetPixel2UIUnitScale();
    static float GetPixel2WorldScale();

    static engine::RoutineHandle StartRoutine(engine::Routine routine);
    static void StopRoutine(const engine::RoutineHandle& handle);

    static void TryEvictUI(UIBase& view);
    static void TryRemoveUI(UIBase& view);

    static std::string ShowUICache();
    static std::string ShowPopStackInfo_Backdoor();

    static void OnLanguageChanged(int language);
    static int CurrentLanguage();
    static void OnVideoAvailabilityChanged(bool available);

    static UIManager* Instance();
    static engine::RectTransform* Root();
    static engine::RectTransform* RootPage();
    static engine::RectTransform* RootPop();
    static engine::RectTransform* RootEffect();
    static engine::RectTransform* RootToast();
    static int RootPage_Layer();
    static int RootPop_Layer();
    static int RootEffect_Layer();
    static int RootToast_Layer();
    static CtrPageBlackMask* PageBlackMask();
    static PageUI* CurPage();
    static PopUI* CurPop();
    static int PageHistoryCount();
    static int ActivePopCount();

private:
    using Factory_t = std::function<ViewPtr()>;
    using ViewCallback = std::function<void(UIBase&)>;

    template <typename T>
    static Factory_t Factory() {
        // Captures nothing, so the factory can be stored and called after the request returns.
        // Each call makes a new view: two calls give two separate objects. T needs a default
        // constructor and must convert to UIBase.
        return [] { return std::make_shared<T>(); };
    }
    template <typename T>
    static ViewCallback Typed(std::function<void(T&)> callback) {
        // An empty callback must stay empty. Wrapped in the lambda below, it would test as set,
        // and calling it would throw std::bad_function_call.
        if (!callback)
            return nullptr;
        // The cast is unchecked, so the view passed in must really be a T. Moving the callback
        // into the closure keeps it alive after the caller's own copy is gone.
        return [callback = std::move(callback)](UIBase& view) { callback(static_cast<T&>(view)); };
    }

    static std::vector<ViewPtr>& PageHistoryRef();
    static std::vector<ViewPtr>& ActivePopsRef();
    static bool IndexOf(const std::vector<ViewPtr>& list, std::type_index type, int& index);

    static void DoShowPage(std::type_index type, const Factory_t& make, ViewCallback onCreated,
                           std::function<void()> onShown);
    static engine::Routine DoPreloadPage(std::type_index type, ViewPtr page);
    static void DoReturnToPage(std::type_index type, const Factory_t& make, ViewCallback onBack);
    static void DoShowPop(std::type_index type, const Factory_t& make, ViewCallback onCreated,
                          std::function<void()> onShown, bool withoutOwner);
    // typeid objects last until the program ends, so this reference stays valid however long the
    // hide takes.
    static void HidePopByType(const std::type_info& type, std::function<void()> onHidden,
                              bool animate);
    static void DoHidePop(PopUI* pop, std::function<void()> onHidden, bool animate);
    static void CachePage(const ViewPtr& page);
};

}  // namespace game
