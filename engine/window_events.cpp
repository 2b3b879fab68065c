#include "engine/window_events.h"

#include "engine/input.h"

#include <SDL.h>

#include <csignal>

namespace engine {
namespace {

volatile std::sig_atomic_t hangup_pending = 0;

extern "C" void note_hangup(int) {
    hangup_pending = 1;
}

Vec2 to_screen(Uint32 window_id, int x, int y) {
    const Vec2 point{static_cast<float>(x), static_cast<float>(y)};
    SDL_Window* window = SDL_GetWindowFromID(window_id);
    if (!window)
        return point;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    return window_to_screen(point, {static_cast<float>(w), static_cast<float>(h)},
                            {static_cast<float>(pw), static_cast<float>(ph)});
}

void translate(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.push({InputEventKind::PointerDown,
                            to_screen(e.button.windowID, e.button.x, e.button.y)});
            return;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.push({InputEventKind::PointerUp,
                            to_screen(e.button.windowID, e.button.x, e.button.y)});
            return;
        case SDL_MOUSEMOTION:
            input.push({InputEventKind::PointerMove,
                        to_screen(e.motion.windowID, e.motion.x, e.motion.y)});
            return;
        case SDL_KEYDOWN:
            if (!e.key.repeat &&
                (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                input.push({InputEventKind::Back, {}});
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

}  // namespace

Vec2 window_to_screen(Vec2 window_point, Vec2 window_size, Vec2 drawable_size) {
    const float kx = window_size.x > 0 ? drawable_size.x / window_size.x : 1.0f;
    const float ky = window_size.y > 0 ? drawable_size.y / window_size.y : 1.0f;
    return {(window_point.x + 0.5f) * kx, drawable_size.y - (window_point.y + 0.5f) * ky};
}

void keep_window_system_loaded() {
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
    if (sigaction(SIGHUP, &action, &before) == 0 && before.sa_handler == SIG_IGN)
        sigaction(SIGHUP, &before, nullptr);
}

void poll_window_events(Input& input) {
    if (hangup_pending) {
        hangup_pending = 0;
        input.push({InputEventKind::Quit, {}});
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // A fast mouse sends many moves a frame; only the last of a run of them matters, and
    // each costs a raycast.
    SDL_Event event;
    SDL_Event motion{};
    bool moved = false;
    while (SDL_PollEvent(&event)) {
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
    if (moved)
        translate(motion, input);
}

}  // namespace engine
