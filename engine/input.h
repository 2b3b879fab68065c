#pragma once
// Touches, the back key and pause. One pointer (on the desktop the mouse is the finger).
//
// Raw events (from the window, or injected by tests) queue up and are handled in the
// engine's input phase. A press raycasts to the topmost UI graphic under the point: the
// graphic of the canvas with the highest effective sorting order, ties to the one later in
// the hierarchy (the one drawn on top). Only enabled graphics that are raycast targets in a
// canvas drawn to the screen count, whatever their alpha, so invisible click areas work;
// an image with an alpha hit-test threshold lets touches through where its sprite is
// clearer than that. A canvas group that does not block raycasts lets touches through
// its subtree; one that is not interactable still takes them but delivers nothing.
//
// Events go to components implementing the handler interfaces below. Down, up, click
// and the drag events go to the nearest object at or above the hit that handles them;
// enter and exit go to every object entering or leaving the chain from the hit to its root.
// A press that moves the drag threshold or more starts a drag, if something handles
// drags, and then it is no longer a click. Up goes to whoever took the down, wherever the
// pointer is released; a click needs the release over the same click handler.

#include "engine/math2d.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/handle.h"

namespace engine {

class Engine;
class Graphic;
class Object;

struct PointerEvent {
    // Screen pixels from the bottom-left corner.
    Vec2 position;
    Vec2 press_position;
    // Movement since the previous event of this press.
    Vec2 delta;
    // What the raycast hits now (null over nothing); valid during the call.
    Object* target = nullptr;
    // The object that took the press (null before a press).
    Object* press_target = nullptr;
    bool dragging = false;
};

// Handler interfaces, implemented by components (`class Button : public Component,
// public PointerClickHandler`).
class PointerDownHandler {
public:
    virtual void on_pointer_down(const PointerEvent& event) = 0;

protected:
    ~PointerDownHandler() = default;
};
class PointerUpHandler {
public:
    virtual void on_pointer_up(const PointerEvent& event) = 0;

protected:
    ~PointerUpHandler() = default;
};
class PointerClickHandler {
public:
    virtual void on_pointer_click(const PointerEvent& event) = 0;

protected:
    ~PointerClickHandler() = default;
};
class PointerEnterHandler {
public:
    virtual void on_pointer_enter(const PointerEvent& event) = 0;

protected:
    ~PointerEnterHandler() = default;
};
class PointerExitHandler {
public:
    virtual void on_pointer_exit(const PointerEvent& event) = 0;

protected:
    ~PointerExitHandler() = default;
};
class BeginDragHandler {
public:
    virtual void on_begin_drag(const PointerEvent& event) = 0;

protected:
    ~BeginDragHandler() = default;
};
class DragHandler {
public:
    virtual void on_drag(const PointerEvent& event) = 0;

protected:
    ~DragHandler() = default;
};
class EndDragHandler {
public:
    virtual void on_end_drag(const PointerEvent& event) = 0;

protected:
    ~EndDragHandler() = default;
};

enum class InputEventKind {
    PointerDown,
    PointerMove,
    PointerUp,
    // The pointer left the screen (a finger lifted, the mouse left the window).
    PointerLeave,
    Back,
    FocusLost,
    FocusGained,
    // The window was closed: the pause path runs, then quit_requested() turns true.
    Quit
};

struct InputEvent {
    InputEventKind kind = InputEventKind::PointerMove;
    // Screen pixels from the bottom-left corner (pointer events only).
    Vec2 position;
};

using ListenerId = std::uint64_t;

class Input {
public:
    // Handles queued events in `engine`'s input phase. One at a time (throws otherwise).
    explicit Input(Engine& engine);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    static Input& current();
    static bool has_current();

    // Queues an event for the next input phase.
    void push(const InputEvent& event);
    // --- Synthetic input for tests and tools (queued like real events)
    // A finger pressed and lifted at a screen point.
    void tap(Vec2 screen);
    // A tap at the centre of the rectangle of the object at `path` (see Scene::find);
    // false (logged) when there is no such object or it has no rect transform on the screen.
    bool tap(std::string_view path);
    // A finger pressed at `from`, moved to `to` in `steps` moves, and lifted.
    void swipe(Vec2 from, Vec2 to, int steps = 4);
    void press_back() { push({InputEventKind::Back, {}}); }

    // Pixels a press must move before it becomes a drag (the game sets it from the dpi).
    float drag_threshold() const { return drag_threshold_; }
    // Negative or non-finite values are ignored.
    void set_drag_threshold(float pixels);

    // The topmost graphic hit at a screen point, or nullptr.
    Graphic* raycast(Vec2 screen) const;
    // Where the centre of the object's rectangle is on the screen.
    static std::optional<Vec2> screen_point_of(const Object& object);
    // The world point under a screen point, as the canvas of `object` sees it; nullopt when
    // that canvas is not on the screen.
    static std::optional<Vec2> world_point_at(const Object& object, Vec2 screen);

    // The back key was pressed in this frame's input phase.
    bool back_pressed() const { return back_pressed_; }
    bool paused() const { return paused_; }
    bool quit_requested() const { return quit_requested_; }

    // Called when the back key is pressed.
    ListenerId add_back_listener(std::function<void()> listener);
    // Called with true when the game pauses (focus lost, window closing), false on resume.
    ListenerId add_pause_listener(std::function<void(bool paused)> listener);
    void remove_listener(ListenerId id);

private:
    struct Listener {
        ListenerId id;
        std::function<void()> back;
        std::function<void(bool)> pause;
    };

    void process();
    void handle(const InputEvent& event);
    void pointer_down(Vec2 position);
    void pointer_move(Vec2 position);
    void pointer_up(Vec2 position);
    void pointer_leave();
    void set_paused(bool paused);
    void cancel_press();
    std::vector<ListenerId> listener_ids() const;
    // A copy of the listener, or an empty one once it has been removed.
    Listener find_listener(ListenerId id) const;
    // The object that takes events at a screen point: the hit graphic's, or null when
    // nothing is hit or the hit is not interactable.
    Object* event_target(Vec2 screen) const;
    void update_hover(Object* target, const PointerEvent& event);
    PointerEvent event_at(Vec2 position, Object* target) const;

    Engine& engine_;
    std::uint64_t hook_ = 0;
    std::deque<InputEvent> queue_;
    float drag_threshold_ = 10;
    bool back_pressed_ = false;
    bool paused_ = false;
    bool quit_requested_ = false;
    std::vector<Listener> listeners_;
    ListenerId next_listener_ = 1;

    // The current press.
    bool pressed_ = false;
    bool dragging_ = false;
    Vec2 press_position_;
    Vec2 last_position_;
    Handle<Object> press_target_;
    Handle<Object> up_target_;
    Handle<Object> click_target_;
    Handle<Object> drag_target_;
    // The hit and its ancestors, hit first.
    std::vector<Handle<Object>> hovered_;
};

}  // namespace engine
