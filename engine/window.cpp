/*
 * Opens an SDL window with an OpenGL ES context, on the desktop or offscreen, and keeps the shared
 * screen() in step with its size, dpi and refresh rate. Window::open chooses the driver, make()
 * builds the SDL objects and leaves the context current, and the Window then owns them until its
 * destructor takes them down. Offscreen, present() holds a fence from one frame to the next so
 * that it can wait for the earlier frame before swapping again. The GL calls need this window's
 * context current on the calling thread.
 */
#include "engine/window.h"

#include "engine/gl_device.h"
#include "engine/log.h"
#include "engine/screen.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Offscreen: the frame last shown, until the driver has finished drawing it.
    GLsync shown = nullptr;

    void wait_for_shown_frame();
};

namespace {

// Long enough for any frame of the software renderer under load; a driver that never
// signals does not hang the game.
constexpr GLuint64 kFrameWaitNs = 5'000'000'000;

}  // namespace

void Window::Impl::wait_for_shown_frame() {
    if (!shown)
        return;
    // The flush bit sends the fence to the driver if it is still queued, since an unsent fence
    // could never signal. Whatever the result, the fence is deleted below, so one late frame is
    // waited for at most once.
    if (glClientWaitSync(shown, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs) == GL_TIMEOUT_EXPIRED)
        log_warning("Window: the last frame is still being drawn; going on");
    glDeleteSync(shown);
    shown = nullptr;
}

namespace {

bool has_display() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // An explicit request for the offscreen driver counts as no display even when DISPLAY is set.
    if (driver && std::string_view(driver) == "offscreen")
        return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

std::unique_ptr<Window::Impl> make(const WindowOptions& options, bool offscreen) {
    if (offscreen) {
        // SDL picks its driver when video starts, so the hint comes before SDL_InitSubSystem.
        // Override priority beats the SDL_VIDEODRIVER variable; the reset in the other branch
        // removes an override left by an earlier offscreen window.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log_warning(std::string("Window: no video (") + (offscreen ? "offscreen" : "desktop") +
                    "): " + SDL_GetError());
        return nullptr;
    }
    // The attributes are global to SDL and are read when the window and its context are created.
    // They are reset first so that nothing set for an earlier window carries over.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    auto impl = std::make_unique<Window::Impl>();
    impl->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.width), std::max(1, options.height), flags);
    if (impl->window)
        impl->context = SDL_GL_CreateContext(impl->window);
    // A failed window also ends here, because the context is then still null. The cleanup gives
    // back the video reference taken above, so a second attempt starts from the same state.
    if (!impl->context) {
        log_warning(std::string("Window: no OpenGL ES 3.0 context: ") + SDL_GetError());
        if (impl->window)
            SDL_DestroyWindow(impl->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    if (!offscreen)
        SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return impl;
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options) {
    // Auto goes straight to offscreen without a display. With one it tries the desktop first and
    // falls back below, whereas an explicit Desktop request fails rather than silently drawing
    // offscreen.
    const bool want_offscreen = options.mode == WindowMode::Offscreen ||
                                (options.mode == WindowMode::Auto && !has_display());
    auto impl = make(options, want_offscreen);
    bool offscreen = want_offscreen;
    if (!impl && !want_offscreen && options.mode == WindowMode::Auto) {
        log_info("Window: no desktop window; drawing offscreen");
        impl = make(options, true);
        offscreen = true;
    }
    if (!impl) {
        log_error("Window: cannot open a window");
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window(std::move(impl), offscreen));
    // Fills screen() before the caller gets the window, so its first reading already has the real
    // drawable size.
    window->refresh_screen();
    return window;
}

Window::Window(std::unique_ptr<Impl> impl, bool offscreen)
    : impl_(std::move(impl)), offscreen_(offscreen) {}

Window::~Window() {
    // Deleting a fence needs a current context, and another window's may be current by now. The
    // fence goes first, then the context, then the window, and last the video reference that
    // make() took.
    if (impl_->shown) {
        SDL_GL_MakeCurrent(impl_->window, impl_->context);
        glDeleteSync(impl_->shown);
    }
    SDL_GL_DeleteContext(impl_->context);
    SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::pixel_width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::pixel_height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

void Window::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (offscreen_) {
        // The offscreen driver's surface keeps its first size, so a new window takes over
        // the context (textures and programs stay).
        SDL_Window* bigger = SDL_CreateWindow("offscreen", 0, 0, width, height,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
        // The context moves to the new window before the old one is destroyed, so it always has a
        // surface. On failure the old window is kept and made current again, and the size stays as
        // it was.
        if (bigger && SDL_GL_MakeCurrent(bigger, impl_->context) == 0) {
            SDL_DestroyWindow(impl_->window);
            impl_->window = bigger;
        } else {
            log_error(std::string("Window: cannot resize offscreen: ") + SDL_GetError());
            if (bigger)
                SDL_DestroyWindow(bigger);
            SDL_GL_MakeCurrent(impl_->window, impl_->context);
        }
    } else {
        SDL_SetWindowSize(impl_->window, width, height);
    }
    refresh_screen();
}

void Window::refresh_screen() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    screen().set_size(w, h);
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0)
        dpi = 0;
    // Unknown offscreen and on some desktops: the screen keeps its default.
    screen().set_dpi(dpi);
    screen().set_refresh_rate(refresh_rate());
    // The desktop has no per-app time-out: never sleeping holds the screen saver off.
    const bool keep_on = screen().sleep_timeout() == Screen::kNeverSleep;
    // Equal values mean the saver is in the wrong state: keep_on with the saver enabled, or
    // neither. Comparing first avoids calling SDL on every frame when nothing changed.
    if (keep_on == static_cast<bool>(SDL_IsScreenSaverEnabled())) {
        if (keep_on)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
}

RefreshRate Window::refresh_rate() const {
    // An offscreen surface shows on no display, so nothing paces it.
    if (offscreen())
        return {};
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    // SDL reports a rate of 0 when it does not know it, which becomes the unknown value here too.
    // A known 60 becomes {60, 1}.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
        return {};
    return {static_cast<std::uint32_t>(mode.refresh_rate), 1};
}

void Window::present() {
    if (!offscreen_) {
        SDL_GL_SwapWindow(impl_->window);
        return;
    }
    // The offscreen surface's swap returns at once and waits for nothing, so frames would
    // pile up in the software renderer faster than it draws them: one frame in flight.
    impl_->wait_for_shown_frame();
    SDL_GL_SwapWindow(impl_->window);
    // Set after the swap, the fence signals once all commands issued so far are done, this frame's
    // included. The flush hands it to the driver now, so drawing proceeds while the game prepares
    // the next frame.
    impl_->shown = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

std::unique_ptr<RenderDevice> Window::create_device() {
    // Makes this window's context current first, so the device is created against it even if
    // another window's was current.
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    return GlDevice::create();
}

}  // namespace engine
