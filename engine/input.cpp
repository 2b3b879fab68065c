/*
 * Queues raw input events and, in the engine's input phase, turns them into calls on the scene's
 * components. A pointer position is raycast through the canvases to the graphic on top, and the
 * nearest objects at or above it with fitting handlers get the press, drag, click and hover calls.
 * The mouse and the first finger share one pointer, whose press runs from pointer_down through
 * pointer_move to pointer_up. Targets are kept as weak handles, because handlers may destroy
 * objects between events. Typed text goes to one focused receiver, and pausing or changing the
 * system sheet ends a press without a click.
 */
#include "engine/input.h"

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_mask.h"
#include "engine/rect_transform.h"
#include "engine/renderer.h"
#include "engine/scene.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

Input* g_current = nullptr;

// Takes the first enabled canvas, the same choice the drawing walk makes, so touches and pictures
// agree on it.
const Canvas* enabled_canvas(const Object& object) {
    for (std::size_t i = 0; i < object.component_count(); ++i) {
        const auto* canvas = dynamic_cast<const Canvas*>(&object.component(i));
        if (canvas && !canvas->is_destroyed() && canvas->is_active_and_enabled())
            return canvas;
    }
    return nullptr;
}

const CanvasGroup* enabled_group(const Object& object) {
    for (std::size_t i = 0; i < object.component_count(); ++i) {
        const auto* group = dynamic_cast<const CanvasGroup*>(&object.component(i));
        if (group && !group->is_destroyed() && group->is_active_and_enabled())
            return group;
    }
    return nullptr;
}

// The view a root canvas is seen through on the screen; nullopt when it is not on it.
std::optional<View> screen_view(const Canvas& root) {
    if (root.mode() == CanvasMode::World)
        return view_of(Camera::main());
    const Camera* camera = root.drawing_camera();
    if (camera && camera->target())
        return std::nullopt;
    return root.view();
}

// The rectangle decides for a plain graphic; an image may still refuse the point by its alpha,
// tested in the rectangle's own space.
bool hits(const Graphic& graphic, Vec2 world) {
    const RectTransform* rect = graphic.rect_transform();
    if (!rect || !rect->contains_world_point(world))
        return false;
    if (const auto* image = dynamic_cast<const Image*>(&graphic))
        return image->hit_test(rect->world_to_local(world));
    return true;
}

// The walk of the raycast: parents before children, siblings in order, as drawn.
struct Raycast {
    Vec2 screen;
    Graphic* best = nullptr;
    int best_order = 0;

    // State, canvas and view are passed by value, so a branch cannot affect its siblings. Once
    // `canvas` is set, `view` holds a value; the code below relies on that when it dereferences
    // the view.
    void visit(const Object& object, GroupState state, const Canvas* canvas,
               std::optional<View> view) {
        if (object.is_destroyed() || !object.active_in_hierarchy())
            return;
        state = combine(state, enabled_group(object));
        if (const Canvas* own = enabled_canvas(object)) {
            // The outermost canvas fixes the view for its whole subtree; a nested one changes just
            // the sorting order used.
            if (!canvas) {
                view = screen_view(*own);
                if (!view)
                    return;
            }
            canvas = own;
        }
        // Nothing under a rect clip takes touches outside it.
        if (canvas && rect_mask_excludes(object, view->screen_to_world(screen)))
            return;
        if (canvas && state.blocks_raycasts) {
            const Vec2 world = view->screen_to_world(screen);
            for (std::size_t i = 0; i < object.component_count(); ++i) {
                auto* graphic = dynamic_cast<Graphic*>(&object.component(i));
                if (!graphic || graphic->is_destroyed() || !graphic->is_active_and_enabled() ||
                    !graphic->raycast_target())
                    continue;
                // With orders 0, 5 and 0 in walk order the second graphic stays on top; another 5
                // after it would replace it.
                const int order = canvas->effective_sorting_order();
                // Later in the walk is drawn later, so on top: ties go to it.
                if ((!best || order >= best_order) && hits(*graphic, world)) {
                    best = graphic;
                    best_order = order;
                }
            }
        }
        // Children are visited even when this object's group lets touches through, as each works
        // out its own combined state.
        for (std::size_t i = 0; i < object.child_count(); ++i)
            visit(object.child(i), state, canvas, view);
    }
};

template <typename H>
bool handles(const Object& object) {
    for (std::size_t i = 0; i < object.component_count(); ++i) {
        const Component& c = object.component(i);
        if (!c.is_destroyed() && c.is_active_and_enabled() && dynamic_cast<const H*>(&c))
            return true;
    }
    return false;
}

// The nearest object at or above `start` with an enabled H.
template <typename H>
Object* find_handler(Object* start) {
    for (Object* o = start; o; o = o->parent()) {
        if (!o->is_destroyed() && handles<H>(*o))
            return o;
    }
    return nullptr;
}

// An object with just one of the three drag handlers stops the climb, so the begin, drag and end
// calls of one drag go to the same object.
Object* find_drag_handler(Object* start) {
    for (Object* o = start; o; o = o->parent()) {
        if (!o->is_destroyed() && (handles<DragHandler>(*o) || handles<BeginDragHandler>(*o) ||
                                   handles<EndDragHandler>(*o)))
            return o;
    }
    return nullptr;
}

// Calls every enabled H on `object`; a throwing handler is logged and the rest still run.
template <typename H, typename Call>
void send(Object* object, const char* what, Call call) {
    if (!object || object->is_destroyed())
        return;
    // Handlers may add components; only those there now are called.
    const std::size_t count = object->component_count();
    // Both bounds are needed: a handler may also remove components, which shortens the list during
    // the loop.
    for (std::size_t i = 0; i < count && i < object->component_count(); ++i) {
        Component& c = object->component(i);
        // Tested right before the call, as an earlier handler may have destroyed or disabled this
        // component.
        if (c.is_destroyed() || !c.is_active_and_enabled())
            continue;
        auto* handler = dynamic_cast<H*>(&c);
        if (!handler)
            continue;
        try {
            call(*handler);
        } catch (const std::exception& e) {
            log_error(std::string("Input: ") + what + " handler on '" + object->name() +
                      "' failed: " + e.what());
        }
    }
}

bool in_chain(const std::vector<Handle<Object>>& chain, const Object* object) {
    return std::any_of(chain.begin(), chain.end(),
                       [&](const Handle<Object>& h) { return h.get() == object; });
}

}  // namespace

Input::Input(Engine& engine) : engine_(engine) {
    // Throwing before anything is registered leaves the first Input in place, since no destructor
    // runs for an object whose constructor threw.
    if (g_current)
        throw std::logic_error("Input: there is already an input");
    g_current = this;
    hook_ = engine_.add_phase_hook(Phase::Input, [this] { process(); });
}

Input::~Input() {
    // The hook calls into this object, so it must be gone before the object is.
    engine_.remove_phase_hook(hook_);
    g_current = nullptr;
}

Input& Input::current() {
    if (!g_current)
        throw std::logic_error("Input: no input");
    return *g_current;
}

bool Input::has_current() {
    return g_current != nullptr;
}

void Input::push(const InputEvent& event) {
    queue_.push_back(event);
}

void Input::tap(Vec2 screen) {
    push({InputEventKind::PointerDown, screen});
    push({InputEventKind::PointerUp, screen});
    push({InputEventKind::PointerLeave, screen});
}

// Aims at the centre of the object's rectangle. A result of true means that the events are queued;
// whatever graphic is on top there when they are handled gets them.
bool Input::tap(std::string_view path) {
    const Object* object = engine_.scene().find(path);
    if (!object) {
        log_warning("Input: no object '" + std::string(path) + "' to tap");
        return false;
    }
    const std::optional<Vec2> point = screen_point_of(*object);
    if (!point) {
        log_warning("Input: '" + std::string(path) + "' is not on the screen");
        return false;
    }
    tap(*point);
    return true;
}

void Input::swipe(Vec2 from, Vec2 to, int steps) {
    push({InputEventKind::PointerDown, from});
    // From x = 0 to 100, 4 steps move to 25, 50, 75 and 100. Fewer than one step counts as one,
    // which also avoids dividing by zero.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        push({InputEventKind::PointerMove, from + (to - from) * t});
    }
    push({InputEventKind::PointerUp, to});
    push({InputEventKind::PointerLeave, to});
}

void Input::type_text(std::string text) {
    InputEvent event{InputEventKind::TextInput, {}};
    event.text = std::move(text);
    push(event);
}

void Input::compose_text(std::string text) {
    InputEvent event{InputEventKind::TextEditing, {}};
    event.text = std::move(text);
    push(event);
}

void Input::press_key(TextKey key) {
    InputEvent event{InputEventKind::Key, {}};
    event.key = key;
    push(event);
}

void Input::finger_down(std::int64_t finger, Vec2 screen) {
    push({InputEventKind::FingerDown, screen, finger});
}

void Input::finger_move(std::int64_t finger, Vec2 screen) {
    push({InputEventKind::FingerMove, screen, finger});
}

void Input::finger_up(std::int64_t finger, Vec2 screen) {
    push({InputEventKind::FingerUp, screen, finger});
}

int Input::touch_count() const {
    return static_cast<int>(fingers_.size()) + (mouse_down_ ? 1 : 0);
}

void Input::begin_text_input(Component& receiver, Rect screen_rect) {
    if (!dynamic_cast<TextInputHandler*>(&receiver)) {
        log_error("Input: '" + receiver.object().name() + "' cannot take typed text");
        return;
    }
    text_rect_ = screen_rect;
    // For the receiver that already has the focus just the rectangle changes, and no loss is
    // reported.
    if (text_receiver_.get() == &receiver)
        return;
    // The old receiver hears of its loss before the new one takes over.
    lose_text_focus();
    text_receiver_ = Handle<Component>(receiver);
}

void Input::end_text_input(const Component& receiver) {
    // A component that has already lost the focus cannot take it from the one that holds it now.
    if (text_receiver_.get() == &receiver)
        lose_text_focus();
}

void Input::set_text_input_rect(const Component& receiver, Rect screen_rect) {
    if (text_receiver_.get() == &receiver)
        text_rect_ = screen_rect;
}

void Input::lose_text_focus() {
    Component* receiver = text_receiver_.get();
    // Cleared before the call, so a handler that ends its own text input again finds nothing left
    // to do.
    text_receiver_.reset();
    auto* handler = dynamic_cast<TextInputHandler*>(receiver);
    if (!handler)
        return;
    try {
        handler->on_text_focus_lost();
    } catch (const std::exception& e) {
        log_error(std::string("Input: text focus handler failed: ") + e.what());
    }
}

void Input::press_outside_text(Object* target) {
    const Component* receiver = text_receiver_.get();
    if (!receiver)
        return;
    // A press on the receiver's object or on something below it keeps the focus; a press that hit
    // nothing loses it.
    for (const Object* o = target; o; o = o->parent()) {
        if (o == &receiver->object())
            return;
    }
    lose_text_focus();
}

void Input::handle_text(const InputEvent& event) {
    auto* handler = dynamic_cast<TextInputHandler*>(text_receiver_.get());
    if (!handler || paused_)
        return;
    try {
        if (event.kind == InputEventKind::TextInput)
            handler->on_text_input(event.text);
        else if (event.kind == InputEventKind::TextEditing)
            handler->on_text_editing(event.text);
        else
            handler->on_text_key(event.key);
    } catch (const std::exception& e) {
        log_error(std::string("Input: text handler failed: ") + e.what());
    }
}

void Input::handle_finger(const InputEvent& event) {
    const bool down = std::find(fingers_.begin(), fingers_.end(), event.finger) != fingers_.end();
    switch (event.kind) {
        case InputEventKind::FingerDown:
            // A repeated down of the same finger is ignored, as is a second touch while
            // multi-touch is off; a held mouse button counts as a touch there.
            if (touches_off() || down || (!multi_touch_ && touch_count() > 0))
                return;
            fingers_.push_back(event.finger);
            // The first finger drives the pointer unless a press is under way. If fingers 1 and 2
            // are down and 1 lifts, 2 is still counted but does not take over the pointer.
            if (!pointer_finger_ && !pressed_) {
                pointer_finger_ = event.finger;
                pointer_down(event.position);
            }
            return;
        case InputEventKind::FingerMove:
            if (!touches_off() && pointer_finger_ == event.finger)
                pointer_move(event.position);
            return;
        default:
            // A finger that is not in the list, for instance one dropped by a pause, ends nothing.
            if (!down)
                return;
            std::erase(fingers_, event.finger);
            if (pointer_finger_ == event.finger) {
                pointer_finger_.reset();
                pointer_up(event.position);
                pointer_leave();
            }
            return;
    }
}

void Input::handle_back() {
    if (paused_)
        return;
    // The back key first closes the keyboard, and only that.
    if (text_receiver_) {
        lose_text_focus();
        return;
    }
    back_pressed_ = true;
    // The ids are taken beforehand, so listeners may be added or removed during the loop; new ones
    // wait for the next back press.
    for (const ListenerId id : listener_ids()) {
        // A copy: the listener may remove itself while it runs.
        const std::function<void()> back = find_listener(id).back;
        if (!back)
            continue;
        try {
            back();
        } catch (const std::exception& e) {
            log_error(std::string("Input: back key listener failed: ") + e.what());
        }
    }
}

void Input::set_drag_threshold(float pixels) {
    if (std::isfinite(pixels) && pixels >= 0)
        drag_threshold_ = pixels;
}

Graphic* Input::raycast(Vec2 screen) const {
    Raycast ray{screen};
    // While a system sheet is alive the rest of the scene gets no touches, even where the sheet
    // has no graphic. Once it is destroyed the handle is empty and the scene is tested again.
    if (const Object* sheet = sheet_.get()) {
        ray.visit(*sheet, GroupState{}, nullptr, std::nullopt);
        return ray.best;
    }
    const Scene& scene = engine_.scene();
    for (std::size_t i = 0; i < scene.root_count(); ++i)
        ray.visit(scene.root(i), GroupState{}, nullptr, std::nullopt);
    return ray.best;
}

namespace {

// The screen view of the outermost enabled canvas above `object`.
std::optional<View> root_view_of(const Object& object) {
    const Canvas* root = nullptr;
    // Climbs to the top and keeps the last enabled canvas found, the outermost, which also sets
    // the view in the raycast.
    for (const Object* o = &object; o; o = o->parent()) {
        if (const Canvas* c = enabled_canvas(*o))
            root = c;
    }
    if (!root)
        return std::nullopt;
    return screen_view(*root);
}

}  // namespace

std::optional<Vec2> Input::screen_point_of(const Object& object) {
    const RectTransform* rect = RectTransform::of(object);
    if (!rect || !object.active_in_hierarchy())
        return std::nullopt;
    const std::optional<View> view = root_view_of(object);
    if (!view)
        return std::nullopt;
    return view->world_to_screen(rect->transform_point(rect->rect().center()));
}

std::optional<Rect> Input::screen_rect_of(const Object& object) {
    const RectTransform* rect = RectTransform::of(object);
    if (!rect || !object.active_in_hierarchy())
        return std::nullopt;
    const std::optional<View> view = root_view_of(object);
    if (!view)
        return std::nullopt;
    // Starting from the opposite extremes lets the first corner set both. A turned rectangle
    // yields its upright bounding box: a 100 by 100 square at 45 degrees is about 141 wide at a
    // scale of 1.
    Vec2 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 high{-low.x, -low.y};
    for (const Vec2 corner : rect->world_corners()) {
        const Vec2 p = view->world_to_screen(corner);
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return Rect::from_min_max(low, high);
}

std::optional<Vec2> Input::world_point_at(const Object& object, Vec2 screen) {
    const std::optional<View> view = root_view_of(object);
    if (!view)
        return std::nullopt;
    return view->screen_to_world(screen);
}

// Back and pause listeners share one list and one counter, so an id stands for one listener of
// either kind and remove_listener serves both. The function that is not given stays empty and is
// skipped.
ListenerId Input::add_back_listener(std::function<void()> listener) {
    listeners_.push_back({next_listener_, std::move(listener), {}});
    return next_listener_++;
}

ListenerId Input::add_pause_listener(std::function<void(bool)> listener) {
    listeners_.push_back({next_listener_, {}, std::move(listener)});
    return next_listener_++;
}

void Input::remove_listener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

std::vector<ListenerId> Input::listener_ids() const {
    std::vector<ListenerId> ids;
    ids.reserve(listeners_.size());
    for (const Listener& l : listeners_)
        ids.push_back(l.id);
    return ids;
}

Input::Listener Input::find_listener(ListenerId id) const {
    // Listeners removed by an earlier one in the same pass are not called.
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [id](const Listener& l) { return l.id == id; });
    return it == listeners_.end() ? Listener{} : *it;
}

void Input::process() {
    // The flag lasts from a back event until the next input phase begins.
    back_pressed_ = false;
    // Events a handler queues wait for the next frame.
    std::deque<InputEvent> events;
    events.swap(queue_);
    for (const InputEvent& event : events)
        handle(event);
}

void Input::handle(const InputEvent& event) {
    switch (event.kind) {
        case InputEventKind::PointerDown:
            if (!touches_off()) {
                mouse_down_ = true;
                pointer_down(event.position);
            }
            return;
        case InputEventKind::PointerMove:
            if (!touches_off())
                pointer_move(event.position);
            return;
        case InputEventKind::PointerUp:
            if (!touches_off()) {
                mouse_down_ = false;
                pointer_up(event.position);
            }
            return;
        case InputEventKind::PointerLeave:
            pointer_leave();
            return;
        case InputEventKind::Back:
            handle_back();
            return;
        case InputEventKind::FocusLost:
            set_paused(true);
            return;
        case InputEventKind::FocusGained:
            set_paused(false);
            return;
        case InputEventKind::Quit:
            // Pausing comes first, so pause listeners run before the quit flag is set; from then
            // on set_paused refuses to resume.
            set_paused(true);
            quit_requested_ = true;
            return;
        case InputEventKind::FingerDown:
        case InputEventKind::FingerMove:
        case InputEventKind::FingerUp:
            handle_finger(event);
            return;
        case InputEventKind::TextInput:
        case InputEventKind::TextEditing:
        case InputEventKind::Key:
            handle_text(event);
            return;
    }
}

void Input::set_system_sheet(Object* root) {
    if (root == sheet_.get())
        return;
    // A press begun outside the sheet (or on it) ends with it.
    cancel_press();
    pointer_leave();
    // Set last, so the press and hover above end in the tree in which they began. A null root
    // gives the scene its touches back.
    sheet_ = Handle<Object>(root);
}

void Input::set_paused(bool paused) {
    // Repeated calls are dropped, so listeners hear of real changes only, and nothing resumes once
    // a quit was requested.
    if (paused_ == paused || (quit_requested_ && !paused))
        return;
    paused_ = paused;
    if (paused) {
        // Fingers and buttons lifted in the background never report it.
        cancel_press();
        pointer_leave();
        mouse_down_ = false;
        fingers_.clear();
        pointer_finger_.reset();
    }
    for (const ListenerId id : listener_ids()) {
        const std::function<void(bool)> pause = find_listener(id).pause;
        if (!pause)
            continue;
        try {
            pause(paused);
        } catch (const std::exception& e) {
            log_error(std::string("Input: pause listener failed: ") + e.what());
        }
    }
}

Object* Input::event_target(Vec2 screen) const {
    Graphic* graphic = raycast(screen);
    // A graphic that is not interactable still covers what lies beneath it: the result is null,
    // not the next graphic down.
    if (!graphic || !group_state(graphic->object()).interactable)
        return nullptr;
    return &graphic->object();
}

PointerEvent Input::event_at(Vec2 position, Object* target) const {
    PointerEvent event;
    event.position = position;
    event.press_position = pressed_ ? press_position_ : position;
    // During a press, going from a last position of (10, 10) to (13, 14) gives a delta of (3, 4).
    event.delta = pressed_ ? position - last_position_ : Vec2{};
    event.target = target;
    event.press_target = press_target_.get();
    event.dragging = dragging_;
    return event;
}

// Hover covers the target and its ancestors. Moving from one button to its neighbour in the same
// panel sends an exit to the first and an enter to the second, and nothing to the panel. Exits go
// out before enters.
void Input::update_hover(Object* target, const PointerEvent& event) {
    std::vector<Handle<Object>> chain;
    for (Object* o = target; o; o = o->parent())
        chain.emplace_back(*o);
    const std::vector<Handle<Object>> old = std::move(hovered_);
    hovered_ = chain;
    for (const Handle<Object>& h : old) {
        if (Object* o = h.get(); o && !in_chain(chain, o)) {
            send<PointerExitHandler>(o, "exit", [&](auto& x) { x.on_pointer_exit(event); });
        }
    }
    for (const Handle<Object>& h : chain) {
        if (Object* o = h.get(); o && !in_chain(old, o)) {
            send<PointerEnterHandler>(o, "enter", [&](auto& x) { x.on_pointer_enter(event); });
        }
    }
}

void Input::pointer_down(Vec2 position) {
    // This happens when the mouse goes down during a finger's press, for example: the old press
    // ends in full before the new one begins.
    if (pressed_)
        pointer_up(last_position_);
    Object* target = event_target(position);
    update_hover(target, event_at(position, target));
    pressed_ = true;
    dragging_ = false;
    press_position_ = position;
    last_position_ = position;
    // The kinds of handler are looked up separately, so one press may send its down call to a
    // label and its click to an object above it.
    Object* down = find_handler<PointerDownHandler>(target);
    up_target_ = Handle<Object>(find_handler<PointerUpHandler>(target));
    click_target_ = Handle<Object>(find_handler<PointerClickHandler>(target));
    drag_target_ = Handle<Object>(find_drag_handler(target));
    press_target_ = Handle<Object>(down ? down : click_target_.get());
    // Runs before the down handlers, so a field that takes the focus in its own handler keeps it.
    press_outside_text(target);
    const PointerEvent event = event_at(position, target);
    send<PointerDownHandler>(down, "down", [&](auto& h) { h.on_pointer_down(event); });
}

void Input::pointer_move(Vec2 position) {
    Object* target = event_target(position);
    update_hover(target, event_at(position, target));
    if (!pressed_)
        return;
    // With a threshold of 10, a move by (6, 8) from the press point has length 10 and starts the
    // drag.
    if (!dragging_ && drag_target_ && (position - press_position_).length() >= drag_threshold_) {
        dragging_ = true;
        // A press that turned into a drag is no click.
        click_target_.reset();
        const PointerEvent begin = event_at(position, target);
        send<BeginDragHandler>(drag_target_.get(), "begin drag",
                               [&](auto& h) { h.on_begin_drag(begin); });
    }
    // Not an else branch: the move that begins a drag also sends its first drag call.
    if (dragging_) {
        const PointerEvent drag = event_at(position, target);
        send<DragHandler>(drag_target_.get(), "drag", [&](auto& h) { h.on_drag(drag); });
    }
    // Updated after the calls, because the event's delta is measured from the old value.
    last_position_ = position;
}

void Input::pointer_up(Vec2 position) {
    if (!pressed_)
        return;
    // A lift at a new place counts as a move first, which can still turn the press into a drag and
    // so prevent the click.
    if (position.x != last_position_.x || position.y != last_position_.y)
        pointer_move(position);
    Object* target = event_target(position);
    const PointerEvent event = event_at(position, target);
    // The up call goes to the object found at the press, wherever the pointer is now.
    send<PointerUpHandler>(up_target_.get(), "up", [&](auto& h) { h.on_pointer_up(event); });
    Object* click = click_target_.get();
    // The release must lead to the same click handler as the press. The handle was read after the
    // up call, so an object destroyed by that call gets no click.
    if (click && !dragging_ && find_handler<PointerClickHandler>(target) == click)
        send<PointerClickHandler>(click, "click", [&](auto& h) { h.on_pointer_click(event); });
    if (dragging_)
        send<EndDragHandler>(drag_target_.get(), "end drag",
                             [&](auto& h) { h.on_end_drag(event); });
    pressed_ = false;
    dragging_ = false;
    press_target_.reset();
    up_target_.reset();
    click_target_.reset();
    drag_target_.reset();
}

void Input::cancel_press() {
    if (!pressed_)
        return;
    // Losing focus mid-press: the press ends without a click.
    click_target_.reset();
    // Up and end-drag calls are still sent, so handlers can undo what the press began. Passing the
    // last position adds no extra move.
    pointer_up(last_position_);
}

// Without a target the new chain is empty, so the hovered objects get an exit; a press under way
// is not ended here.
void Input::pointer_leave() {
    update_hover(nullptr, event_at(last_position_, nullptr));
}

}  // namespace engine
