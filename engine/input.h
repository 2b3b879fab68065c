#pragma once
// Touches, the back key, pause and typed text. One pointer (on the desktop the mouse is the
// finger; on a touch screen the first finger down).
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
//
// Fingers are counted as they go down and up (touch_count); with multitouch off a finger
// that comes down while another (or the mouse) is down is ignored altogether. Either way
// only the first finger moves the pointer.
//
// Typed text goes to one receiver, the focused text field (see input_field.h): committed
// text, the composition of an input method (marked, not yet committed) and the editing
// keys. While a receiver has the focus the window system's text input is on, a press
// outside the receiver's object takes the focus away, and so does the back key, which
// then does nothing else.

#include "engine/math2d.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"

namespace engine {

class Component;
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
    // The mouse, or a synthetic finger of a test (see tap).
    PointerDown,
    PointerMove,
    PointerUp,
    // The pointer left the screen (a finger lifted, the mouse left the window).
    PointerLeave,
    Back,
    FocusLost,
    FocusGained,
    // The window was closed: the pause path runs, then quit_requested() turns true.
    Quit,
    // Fingers of a touch screen, told apart by `finger`.
    FingerDown,
    FingerMove,
    FingerUp,
    // Committed text in `text` (UTF-8).
    TextInput,
    // The whole composition of the input method in `text`; empty when it ended.
    TextEditing,
    // An editing key in `key`.
    Key
};

enum class TextKey { Backspace, Enter };

struct InputEvent {
    InputEventKind kind = InputEventKind::PointerMove;
    // Screen pixels from the bottom-left corner (pointer and finger events).
    Vec2 position;
    std::int64_t finger = 0;
    std::string text;
    TextKey key = TextKey::Backspace;
};

// The receiver of typed text, implemented by a component (the text field).
class TextInputHandler {
public:
    virtual void on_text_input(std::string_view text) = 0;
    virtual void on_text_editing(std::string_view composition) = 0;
    virtual void on_text_key(TextKey key) = 0;
    // The focus went elsewhere: a press outside, the back key, another receiver, or
    // end_text_input.
    virtual void on_text_focus_lost() = 0;

protected:
    ~TextInputHandler() = default;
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
    // Text committed by the keyboard or the input method.
    void type_text(std::string text);
    // The input method's composition so far (empty: it ended without a commit).
    void compose_text(std::string text);
    void press_key(TextKey key);
    // A finger of a touch screen.
    void finger_down(std::int64_t finger, Vec2 screen);
    void finger_move(std::int64_t finger, Vec2 screen);
    void finger_up(std::int64_t finger, Vec2 screen);

    // Fingers down now (the mouse's button counts as one).
    int touch_count() const;
    bool multi_touch_enabled() const { return multi_touch_; }
    // On by default; the game turns it off at start-up.
    void set_multi_touch_enabled(bool on) { multi_touch_ = on; }

    // --- Typed text
    // Gives `receiver` (a component that is a TextInputHandler) the text focus; the one that
    // had it is told it lost it. `screen_rect` is where the text is, for the on-screen
    // keyboard and the input method's window.
    void begin_text_input(Component& receiver, Rect screen_rect);
    // Takes the focus from `receiver` (nothing when it does not have it).
    void end_text_input(const Component& receiver);
    void set_text_input_rect(const Component& receiver, Rect screen_rect);
    // The focused receiver, or null.
    Component* text_receiver() const { return text_receiver_.get(); }
    // Whether the window system's text input should be on.
    bool text_input_active() const { return text_receiver() != nullptr; }
    Rect text_input_rect() const { return text_rect_; }

    // Pixels a press must move before it becomes a drag (the game sets it from the dpi).
    float drag_threshold() const { return drag_threshold_; }
    // Negative or non-finite values are ignored.
    void set_drag_threshold(float pixels);

    // The topmost graphic hit at a screen point, or nullptr.
    Graphic* raycast(Vec2 screen) const;
    // Where the centre of the object's rectangle is on the screen.
    static std::optional<Vec2> screen_point_of(const Object& object);
    // The screen rectangle around the object's rectangle.
    static std::optional<Rect> screen_rect_of(const Object& object);
    // The world point under a screen point, as the canvas of `object` sees it; nullopt when
    // that canvas is not on the screen.
    static std::optional<Vec2> world_point_at(const Object& object, Vec2 screen);

    // A sheet the system draws over the game (a store's review sheet): while one is set,
    // touches reach only the objects under `root` (a root object with its own canvas), and
    // they do while the game is paused too, as the app sits behind the sheet. Null ends it.
    void set_system_sheet(Object* root);
    Object* system_sheet() const { return sheet_.get(); }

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
    void handle_finger(const InputEvent& event);
    void handle_text(const InputEvent& event);
    void handle_back();
    // Takes the focus from the receiver when the press at `target` is outside it.
    void press_outside_text(Object* target);
    void lose_text_focus();
    void set_paused(bool paused);
    void cancel_press();
    // Touches are dropped: paused with no system sheet to take them.
    bool touches_off() const { return paused_ && !sheet_; }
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

    bool multi_touch_ = true;
    bool mouse_down_ = false;
    std::vector<std::int64_t> fingers_;
    // The finger that moves the pointer.
    std::optional<std::int64_t> pointer_finger_;

    Handle<Object> sheet_;
    Handle<Component> text_receiver_;
    Rect text_rect_;
};

}  // namespace engine
