#pragma once
// The counted input block: modules raise it while an animation, transition or
// server wait runs and lower it when done; input is blocked while the count is
// above zero. A full-screen touch catcher then takes every touch, and BtnClick
// ignores clicks. A history of the last 20 changes and an over-time detector
// guard against a block that is never lifted.
//
// BtnClick is the game's click component: every click or pointer-down on one
// raises OnUIClick on the event bus.

#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/renderer.h"
#include "framework/delegate.h"

namespace game {

// The name of a type as the game reports it: no namespace, no template arguments.
std::string ShortTypeName(const std::type_info& type);
// The bare name of the function at `where` ("OnShow" for "void game::Page::OnShow()").
std::string OperationName(const std::source_location& where);

// The invisible full-screen graphic that catches touches while the input is
// blocked: a raycast target that draws nothing.
class InputBlockerGraphic : public engine::Cloneable<InputBlockerGraphic, engine::Graphic> {
public:
    void build_mesh(engine::MeshBuilder&) const override {}
};

// On the blocker's object: runs its action when a touch lands on the blocker
// while it takes touches.
class BlockInputOverTimeDetect : public engine::Component, public engine::PointerClickHandler {
public:
    engine::Handle<InputBlockerGraphic> blocker;
    std::function<void()> onBlockerClick;

    // The input system's entry for a touch on the blocker.
    void OnPointerClick();
    void on_pointer_click(const engine::PointerEvent&) override { OnPointerClick(); }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
};

class BtnClick;

class InputManger {
public:
    static constexpr float OverTimeLimit = 10;
    static constexpr int kHistoryLength = 20;
    // The overlay canvas's object, and the blocker's object under it.
    static constexpr const char* kBlockerObjectName = "InputBlocker";
    static constexpr const char* kBlockerChildName = "Blocker";
    // The blocker's canvas sorts above every page and pop-up, so it takes the touches.
    static constexpr int kBlockerSortingOrder = 32767;

    // Builds the blocker (start-up, once; again after its object is gone).
    static void Init();
    // Back to no block, no history, detector unfired (tests, or a full restart).
    static void Reset();

    // Raises (true) or lowers (false) the count by one. An empty key names the
    // owner's type. A count falling below 0 is reported with the key and the
    // calling operation, and set to 0.
    template <typename Owner>
    static void SetBlock(const Owner& owner, bool block, std::string_view key,
                         std::source_location caller = std::source_location::current()) {
        SetBlockNamed(block, key.empty() ? TypeNameOf(owner) : std::string(key), caller);
    }
    template <typename Owner>
    static void SetBlockByObject(const Owner& owner, bool block,
                                 std::source_location caller = std::source_location::current()) {
        SetBlockNamed(block, TypeNameOf(owner), caller);
    }

    static bool IsBlocked() { return BlockCount() > 0; }
    static int BlockCount();
    static float LastBlockChangeTime();
    static void SetLastBlockChangeTime(float time);
    static int LastClickFrame();
    static bool OverTimeReported();
    // The blocker graphic, or nullptr before Init.
    static InputBlockerGraphic* Blocker();

    // The history, oldest first, one line per change; drains it.
    static std::string TakeHistoryText();
    static int HistoryCount();

    static BtnClick& GetClick(engine::Object& target);
    static BtnClick& AddClick(engine::Object& target, std::function<void(engine::Object&)> onClick);

private:
    friend class BtnClick;

    template <typename Owner>
    static std::string TypeNameOf(const Owner& owner) {
        if constexpr (std::is_pointer_v<Owner>) {
            return owner ? ShortTypeName(typeid(*owner)) : std::string("null");
        } else {
            return ShortTypeName(typeid(owner));
        }
    }
    static void SetBlockNamed(bool block, std::string key, const std::source_location& caller);
    static void SetBlockCount(int count);
    static void Record(const std::string& key, const char* op);
    static void CheckOverTime();
    static void NoteClick();
};

class BtnClick : public engine::Component,
                 public engine::PointerClickHandler,
                 public engine::PointerDownHandler {
public:
    std::function<void(engine::Object&)> onClick;
    std::function<void(engine::Object&)> onDown;

    // Run with the clicked object before every accepted click that has an onClick.
    static void add_OnClickAct(const Delegate<engine::Object&>& handler);
    static void remove_OnClickAct(const Delegate<engine::Object&>& handler);
    static void ClearOnClickAct();

    // The input system's entries: a click (press and release) and a pointer-down.
    void OnPointerClick();
    void OnPointerDown();
    void on_pointer_click(const engine::PointerEvent&) override { OnPointerClick(); }
    void on_pointer_down(const engine::PointerEvent&) override { OnPointerDown(); }

    // A copy starts without actions: they belong to whoever wired the original.
    std::unique_ptr<engine::Component> clone() const override {
        return std::make_unique<BtnClick>();
    }
};

}  // namespace game
