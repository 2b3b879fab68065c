#pragma once
// Feeds the window system's events to the input: the left mouse button and the fingers of a
// touch screen (each once: SDL's copies of one as the other are dropped), Escape and the
// Android back key as the back key, typed text, the input method's composition, Backspace
// and Enter, focus changes as pause and resume, closing the window as quit. It also keeps
// the window system's text input on exactly while the input has a text receiver.

#include "engine/math2d.h"

namespace engine {

class Input;

// A window point (logical units from the top-left, as the window system gives them) as a
// screen point (drawable pixels from the bottom-left, as the input takes them): the
// middle of the pixel it falls in.
Vec2 window_to_screen(Vec2 window_point, Vec2 window_size, Vec2 drawable_size);
// The other way, for a rectangle: screen pixels to window units from the top-left.
Rect screen_rect_to_window(Rect screen, Vec2 window_size, Vec2 drawable_size);

// Whether the window system takes text now (its on-screen keyboard is up).
bool window_text_input_active();

// Keeps the window system and its GL driver loaded until the process ends, whatever
// windows close: unloading the driver leaks inside it (which the sanitizer build reports)
// and a later window would load it again. Call once a window is open.
void keep_window_system_loaded();

// Makes a hang-up (the terminal or session going away) quit the game as closing the window
// does, so that the game saves on the way out; SDL does this for SIGINT and SIGTERM only.
// A hang-up ignored when the game started (nohup) stays ignored. Call once a window is open.
void quit_on_hangup();

// Drains the pending events into `input`'s queue, first switching the window system's text
// input to follow the input's text receiver; call once a frame before the input phase.
void poll_window_events(Input& input);

}  // namespace engine
