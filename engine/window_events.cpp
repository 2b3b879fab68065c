/*
 * Turns SDL's pending events into input events in the order they arrive, converting pointer
 * positions from window units with y down to drawable pixels with y up. poll_window_events drives
 * it once a frame: it reports a noted hang-up, matches SDL's text input to the receiver, then
 * drains the queue through translate(). The signal handler shares only a flag with the rest, and
 * the polling turns that flag into a Quit event. Polling belongs on the thread that started SDL's
 * video.
 */
#include "engine/window_events.h"

#include "engine/input.h"

#include <SDL.h>

#include <csignal>

namespace engine {
namespace {

// A signal can interrupt the program anywhere, so the handler may only do something this small;
// pushing an event from it could corrupt a queue in the middle of a change. This type can be
// written in a handler without being torn.
volatile std::sig_atomic_t hangup_pending = 0;

extern "C" void note_hangup(int) {
    hangup_pending = 1;
}

Vec2 to_screen(Uint32 window_id, int x, int y) {
    const Vec2 point{static_cast<float>(x), static_cast<float>(y)};
    SDL_Window* window = SDL_GetWindowFromID(window_id);
    // A window destroyed while its event was queued is no longer found; the point then passes
    // through unconverted.
    if (!window)
        return point;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    return window_to_screen(point, {static_cast<float>(w), static_cast<float>(h)},
                            {static_cast<float>(pw), static_cast<float>(ph)});
}

Vec2 window_size_of(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 drawable_size_of(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// A finger's point is a share of the window's size.
Vec2 finger_to_screen(const SDL_TouchFingerEvent& f) {
    SDL_Window* window = SDL_GetWindowFromID(f.windowID);
    // The event may name no existing window, so the focused one stands in. With neither there is
    // no size to scale by, and the share from 0 to 1 is returned as it is.
    if (!window)
        window = SDL_GetKeyboardFocus();
    if (!window)
        return {f.x, f.y};
    const Vec2 size = window_size_of(window);
    return window_to_screen({f.x * size.x, f.y * size.y}, size, drawable_size_of(window));
}

void push_finger(const SDL_TouchFingerEvent& f, InputEventKind kind, Input& input) {
    // A mouse that SDL also reports as a finger is taken as the mouse.
    if (f.touchId == SDL_MOUSE_TOUCHID)
        return;
    InputEvent event{kind, finger_to_screen(f)};
    event.finger = static_cast<std::int64_t>(f.fingerId);
    input.push(event);
}

void push_text(InputEventKind kind, const char* text, Input& input) {
    InputEvent event{kind, {}};
    event.text = text ? text : "";
    input.push(event);
}

void push_key(TextKey key, Input& input) {
    InputEvent event{InputEventKind::Key, {}};
    event.key = key;
    input.push(event);
}

// Key repeats are dropped for Back and Enter, so holding Escape goes back once. Other keys push
// nothing here, as typed characters arrive as SDL_TEXTINPUT.
void translate_key(const SDL_KeyboardEvent& k, Input& input) {
    switch (k.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            if (!k.repeat)
                input.push({InputEventKind::Back, {}});
            return;
        case SDLK_BACKSPACE:
            // Held down, it goes on deleting.
            push_key(TextKey::Backspace, input);
            return;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            if (!k.repeat)
                push_key(TextKey::Enter, input);
            return;
        default:
            return;
    }
}

// The event is taken by mutable reference because the long composition case frees its text and
// clears the pointer, which keeps the same event from leading to a second free.
void translate(SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // A finger SDL also reports as the mouse is taken as the finger.
            if (e.button.which == SDL_TOUCH_MOUSEID)
                return;
            if (e.button.button == SDL_BUTTON_LEFT)
                input.push({InputEventKind::PointerDown,
                            to_screen(e.button.windowID, e.button.x, e.button.y)});
            return;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID)
                return;
            if (e.button.button == SDL_BUTTON_LEFT)
                input.push({InputEventKind::PointerUp,
                            to_screen(e.button.windowID, e.button.x, e.button.y)});
            return;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                return;
            input.push({InputEventKind::PointerMove,
                        to_screen(e.motion.windowID, e.motion.x, e.motion.y)});
            return;
        case SDL_FINGERDOWN:
            push_finger(e.tfinger, InputEventKind::FingerDown, input);
            return;
        case SDL_FINGERMOTION:
            push_finger(e.tfinger, InputEventKind::FingerMove, input);
            return;
        case SDL_FINGERUP:
            push_finger(e.tfinger, InputEventKind::FingerUp, input);
            return;
        case SDL_KEYDOWN:
            translate_key(e.key, input);
            return;
        case SDL_TEXTINPUT:
            push_text(InputEventKind::TextInput, e.text.text, input);
            return;
        case SDL_TEXTEDITING:
            push_text(InputEventKind::TextEditing, e.edit.text, input);
            return;
        case SDL_TEXTEDITING_EXT:
            // The long form's text is the receiver's to free.
            push_text(InputEventKind::TextEditing, e.editExt.text, input);
            // Must stay after push_text, which reads the string.
            SDL_free(e.editExt.text);
            e.editExt.text = nullptr;
            return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input.push({InputEventKind::FocusLost, {}});
                    return;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    input.push({InputEventKind::FocusGained, {}});
                    return;
                case SDL_WINDOWEVENT_LEAVE:
                    input.push({InputEventKind::PointerLeave, {}});
                    return;
                case SDL_WINDOWEVENT_CLOSE:
                    input.push({InputEventKind::Quit, {}});
                    return;
                default:
                    return;
            }
        case SDL_APP_WILLENTERBACKGROUND:
            input.push({InputEventKind::FocusLost, {}});
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            input.push({InputEventKind::FocusGained, {}});
            return;
        case SDL_QUIT:
            input.push({InputEventKind::Quit, {}});
            return;
        default:
            return;
    }
}

// The window system's text input on while the input has a receiver, its rectangle kept
// where the receiver is.
void follow_text_receiver(const Input& input) {
    // Remembers across frames the last rectangle given to SDL, so an unmoved receiver costs no
    // call. While text input is off the rectangle is sent even if unchanged, so it is in place
    // before input starts below.
    static SDL_Rect last_rect{};
    if (!input.text_input_active()) {
        if (SDL_IsTextInputActive())
            SDL_StopTextInput();
        return;
    }
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (!window)
        window = SDL_GL_GetCurrentWindow();
    if (window) {
        const Rect r = screen_rect_to_window(input.text_input_rect(), window_size_of(window),
                                             drawable_size_of(window));
        // The position is cut to whole units and the size is rounded: a width of 100.6 becomes
        // 101, and 100.4 becomes 100.
        SDL_Rect rect{static_cast<int>(r.x), static_cast<int>(r.y),
                      static_cast<int>(r.width + 0.5f), static_cast<int>(r.height + 0.5f)};
        if (rect.x != last_rect.x || rect.y != last_rect.y || rect.w != last_rect.w ||
            rect.h != last_rect.h || !SDL_IsTextInputActive()) {
            SDL_SetTextInputRect(&rect);
            last_rect = rect;
        }
    }
    if (!SDL_IsTextInputActive()) {
        // Compositions longer than the short event's 32 bytes come whole.
        SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
        SDL_StartTextInput();
    }
}

}  // namespace

// The scale is drawable pixels per window unit, 1 if a size is not positive. With a 540x960 window
// and a 1080x1920 drawable, the screen rectangle {100, 200, 400, 80} has its top edge 1920 - 280 =
// 1640 pixels down, and halving everything gives {50, 820, 200, 40}.
Rect screen_rect_to_window(Rect screen, Vec2 window_size, Vec2 drawable_size) {
    const float kx =
        window_size.x > 0 && drawable_size.x > 0 ? drawable_size.x / window_size.x : 1.0f;
    const float ky =
        window_size.y > 0 && drawable_size.y > 0 ? drawable_size.y / window_size.y : 1.0f;
    const float top = drawable_size.y - (screen.y + screen.height);
    return {screen.x / kx, top / ky, screen.width / kx, screen.height / ky};
}

bool window_text_input_active() {
    // Safe to ask before video starts or after it ends: the first test then answers false without
    // reaching the second.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_IsTextInputActive();
}

// Half a unit is added before scaling to hit the middle. In a 540x960 window with a 1080x1920
// drawable, the point (10, 20) gives x = 10.5 * 2 = 21 and y = 1920 - 20.5 * 2 = 1879.
Vec2 window_to_screen(Vec2 window_point, Vec2 window_size, Vec2 drawable_size) {
    const float kx = window_size.x > 0 ? drawable_size.x / window_size.x : 1.0f;
    const float ky = window_size.y > 0 ? drawable_size.y / window_size.y : 1.0f;
    return {(window_point.x + 0.5f) * kx, drawable_size.y - (window_point.y + 0.5f) * ky};
}

void keep_window_system_loaded() {
    // SDL counts video references, so with an extra one held, a closing window's SDL_QuitSubSystem
    // does not shut video down. The flag stops later calls from adding more, and is set only when
    // both steps succeed.
    static bool kept = false;
    if (kept || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // Each call holds one reference that is never given back.
    kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
}

void quit_on_hangup() {
    struct sigaction action {};
    action.sa_handler = note_hangup;
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    // The previous handler is known only once the new one is installed, so an ignored hang-up is
    // put back afterwards.
    if (sigaction(SIGHUP, &action, &before) == 0 && before.sa_handler == SIG_IGN)
        sigaction(SIGHUP, &before, nullptr);
}

void poll_window_events(Input& input) {
    // Tested before the video check, so a hang-up quits even with no window system running. The
    // flag is cleared before the push, so a signal arriving after that is kept for the next call.
    if (hangup_pending) {
        hangup_pending = 0;
        input.push({InputEventKind::Quit, {}});
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    follow_text_receiver(input);
    // A fast mouse sends many moves a frame; only the last of a run of them matters, and
    // each costs a raycast.
    SDL_Event event;
    SDL_Event motion{};
    bool moved = false;
    while (SDL_PollEvent(&event)) {
        // A move is held back until another kind of event arrives, then sent ahead of it, so a
        // press still follows the pointer to its place. Move A, move B, press, move C comes out as
        // B, press, C.
        if (event.type == SDL_MOUSEMOTION) {
            motion = event;
            moved = true;
            continue;
        }
        if (moved)
            translate(motion, input);
        moved = false;
        translate(event, input);
    }
    // A run of moves that ends the queue has no later event to release it, so it is sent here.
    if (moved)
        translate(motion, input);
}

}  // namespace engine
