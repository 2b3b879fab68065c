#pragma once
// The game's window: an SDL window with an OpenGL ES 3.0 context, phone-shaped by
// default, resizable and high-dpi aware. Offscreen it uses SDL's offscreen driver with
// EGL, which draws real pixels on the software renderer and needs no display.

#include "engine/render_device.h"
#include "engine/screen.h"

#include <memory>
#include <string>

namespace engine {

enum class WindowMode {
    // A desktop window when a display is there, otherwise offscreen.
    Auto,
    Desktop,
    Offscreen
};

struct WindowOptions {
    std::string title = "Colour Sort";
    // Logical size; on a high-dpi display the drawable has more pixels.
    int width = 540;
    int height = 960;
    WindowMode mode = WindowMode::Auto;
    bool resizable = true;
    bool vsync = true;
};

// Destroy what draws through the window's device (the Graphics) before the window.
class Window {
public:
    // nullptr (logged) when no window with an OpenGL ES 3.0 context could be made.
    static std::unique_ptr<Window> open(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool offscreen() const { return offscreen_; }
    // Drawable size in pixels.
    int pixel_width() const;
    int pixel_height() const;
    // Changes the logical size (tests use small windows).
    void resize(int width, int height);
    // Copies the drawable size, the dpi and the refresh rate into screen(); call before
    // drawing a frame.
    void refresh_screen();
    // The refresh rate of the display the window is on, as SDL reports it (whole frames per
    // second); unknown (0) offscreen and where the system does not say.
    RefreshRate refresh_rate() const;
    // Shows the frame drawn.
    void present();
    // A device drawing into this window's context.
    std::unique_ptr<RenderDevice> create_device();

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl, bool offscreen);
    std::unique_ptr<Impl> impl_;
    bool offscreen_;
};

}  // namespace engine
