// The desktop window: its renderer, and its event pump feeding pointer, wheel and keys to input.
#include <SDL.h>

#include <algorithm>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/input/SdlKeys.h"
#include "platform/input/WindowInput.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/SdlPainter.h"

namespace eng {

namespace {

// Opens a desktop window with an SDL renderer and painter, and turns SDL's events into engine
// input. Each pumpEvents call first brings SDL's text input in line with what the engine asks for,
// then drains the event queue, passing mouse and fingers through one PrimaryPointer and keys,
// text, wheel and focus straight to the input. Size changes go through updateScreen, which keeps
// the engine's screen and the painter's height in step with the render target. Drawing collects in
// the painter's batch, which is flushed before SDL flushes, presents or reads pixels.
class WindowBackend final : public RenderBackend {
  public:
    // The order matters: makeRenderer needs the window and reads vsync_, the painter needs the
    // renderer, and updateScreen asks the painter for the target size.
    WindowBackend(Engine& engine, const WindowOptions& o)
        : engine_(engine), pointer_(engine.input()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
        // With high DPI allowed, the render target can have more pixels than the window has units,
        // which is why size() asks the painter and not the window.
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   o.width, o.height, flags);
        if (!window_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error(std::string("window: ") + SDL_GetError());
        }
        vsync_ = engine.time().vSyncCount() > 0;
        makeRenderer();
        painter_ = std::make_unique<SdlPainter>(engine, renderer_);
        updateScreen();
        // SDL starts with text input on; it stays off until a text field takes the keyboard.
        SDL_StopTextInput();
    }
    // The painter holds textures of the renderer, and the renderer belongs to the window, so they
    // go in that order.
    ~WindowBackend() override {
        painter_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        // The video subsystem stays up: quitting it unloads the GL driver, whose own
        // allocations then read as leaks; a process opens its window once.
    }
    Painter& painter() override { return *painter_; }
    glm::ivec2 size() const override { return painter_->targetSize(); }

    bool pumpEvents(Engine& engine) override {
        // Calls SDL just when the wish changes. textInput_ starts false, which matches the
        // constructor having stopped text input.
        if (const bool want = engine.input().textInputRequested(); want != textInput_) {
            textInput_ = want;
            if (want)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        }
        SDL_Event e;
        bool open = true;
        // Two sizes are kept, since mouse events come in window units while the engine works in
        // target pixels: a window 540 wide may have a target 1080 wide.
        glm::ivec2 win, draw = size();
        SDL_GetWindowSize(window_, &win.x, &win.y);
        // Captures both sizes by reference, so mouse events queued after a resize are converted
        // with the new ones.
        auto mouse = [&](int x, int y) { return windowToScreen({float(x), float(y)}, win, draw); };
        constexpr long long kMouse = -1;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    // Closing is reported after the loop, so events queued behind the quit are
                    // still delivered.
                    open = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        updateScreen();
                        draw = size();
                        SDL_GetWindowSize(window_, &win.x, &win.y);
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                               e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                        // Losing focus and being minimised count alike and may both arrive, so the
                        // input can be told false twice in a row; the same goes for true on
                        // return.
                        engine.input().feedFocus(false);
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                               e.window.event == SDL_WINDOWEVENT_RESTORED) {
                        engine.input().feedFocus(true);
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // SDL can also report a touch as mouse events marked SDL_TOUCH_MOUSEID. They
                    // are skipped here and in the other mouse cases, because the finger events
                    // below already carry that touch.
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                        pointer_.down(kMouse, mouse(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    // Passed on with no button held too, so the pointer follows a hovering mouse.
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        pointer_.move(kMouse, mouse(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                        pointer_.up(kMouse);
                    break;
                case SDL_MOUSEWHEEL:
                    // A flipped wheel reports its amounts with the opposite sign; negating them
                    // gives one direction for all devices, so a flipped -1.5 is fed as 1.5.
                    if (e.wheel.which != SDL_TOUCH_MOUSEID)
                        engine.input().feedWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                                     ? -e.wheel.preciseY
                                                     : e.wheel.preciseY);
                    break;
                case SDL_FINGERDOWN:
                    // SDL gives finger positions as fractions of the window, 0.5 being the middle,
                    // so the target size alone is enough to convert them.
                    pointer_.down(e.tfinger.fingerId,
                                  touchToScreen({e.tfinger.x, e.tfinger.y}, draw));
                    break;
                case SDL_FINGERMOTION:
                    if (pointer_.held())
                        pointer_.move(e.tfinger.fingerId,
                                      touchToScreen({e.tfinger.x, e.tfinger.y}, draw));
                    break;
                case SDL_FINGERUP:
                    pointer_.up(e.tfinger.fingerId);
                    break;
                case SDL_KEYDOWN:
                    // Keys without a mapping are dropped. Auto-repeat is fed apart from the first
                    // press, so holding a key down does not look like pressing it again and again.
                    if (auto k = keyFromSdl(e.key.keysym.sym)) {
                        if (e.key.repeat)
                            engine.input().feedKeyRepeat(*k);
                        else
                            engine.input().feedKeyDown(*k);
                    }
                    break;
                case SDL_TEXTINPUT:
                    // Text still queued from before text input was switched off is dropped.
                    if (textInput_) engine.input().feedText(e.text.text);
                    break;
                case SDL_KEYUP:
                    if (auto k = keyFromSdl(e.key.keysym.sym)) engine.input().feedKeyUp(*k);
                    break;
                default:
                    break;
            }
        }
        return open;
    }

    void flush() override {
        painter_->flushBatch();
        SDL_RenderFlush(renderer_);
    }
    // The batch goes in before the frame is shown, and beginFrame then rereads the target height
    // for the next one.
    void present() override {
        painter_->flushBatch();
        SDL_RenderPresent(renderer_);
        painter_->beginFrame();
    }
    Image readPixels() override {
        painter_->flushBatch();
        return readRendererPixels(renderer_);
    }
    // vsync_ keeps what was last asked for, while vSyncActive reports what the renderer says it
    // does.
    void setVSync(bool on) override {
        if (on == vsync_) return;
        vsync_ = on;
        SDL_RenderSetVSync(renderer_, on ? 1 : 0);
    }
    bool vSyncActive() const override {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(renderer_, &info) == 0 &&
               (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    int refreshRate() const override {
        SDL_DisplayMode mode{};
        int display = SDL_GetWindowDisplayIndex(window_);
        // 60 stands in when the display or its mode cannot be read, or when SDL gives the rate as
        // 0, meaning unspecified.
        if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
            return 60;
        return mode.refresh_rate;
    }
    void toggleFullscreen() override {
        // Borderless and the size of the display, done by hand: SDL's desktop fullscreen needs a
        // window manager to resize the window, and without one the layout would follow a size
        // the window never took.
        if (!fullscreen_) {
            SDL_Rect bounds{};
            // An unknown display index (negative) falls back to display 0. If the bounds cannot be
            // read, nothing has been changed yet and the window stays as it was.
            if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0)
                return;
            // Place and size are saved before the window is altered, since leaving fullscreen
            // restores them from here.
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        } else {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
        fullscreen_ = !fullscreen_;
        // Takes the new size at once, without waiting for the size event in the next pumpEvents.
        updateScreen();
    }
    bool isWindow() const override { return true; }
    void setTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
    std::string rendererName() const override { return rendererNameOf(renderer_); }
    std::string deviceName() const override { return device_; }

  private:
    void makeRenderer() {
        // SDL turns its command batching off when SDL_RENDER_DRIVER names a driver (in case the
        // program draws with GL itself); this one never does, so keep it on.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        Uint32 vs = vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0;
        // An accelerated renderer is tried first, with vsync if wanted; the software one is the
        // fallback and is created without the vsync flag.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vs);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            // The message is copied first because the cleanup calls may replace SDL's error text.
            // The cleanup is done here since the throw leaves the constructor, so the destructor
            // will not run.
            std::string why = SDL_GetError();
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("renderer: " + why);
        }
        // SDL starts with blending off for plain draws, where a translucent colour would overwrite
        // what lies beneath it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        // Which driver SDL picked (SDL_RENDER_DRIVER asks for one) decides the frame's cost,
        // and for GL which device runs it (llvmpipe is Mesa's software rasteriser).
        const std::string name = rendererNameOf(renderer_);
        // A prefix test, so "opengl" and "opengles2" both match.
        if (name.rfind("opengl", 0) == 0) {
            using GetString = const unsigned char* (*)(unsigned);
            constexpr unsigned kGlRenderer = 0x1F01;
            // The function is looked up through SDL at run time. If it is missing or returns null,
            // device_ stays empty and the log line leaves out the brackets.
            if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
                if (const unsigned char* device = get(kGlRenderer))
                    device_ = reinterpret_cast<const char*>(device);
        }
        engine_.log().debug("window renderer: " + name +
                            (device_.empty() ? std::string() : " (" + device_ + ")"));
    }
    // Needs the painter, which supplies the size. beginFrame renews the height used to flip y: in
    // a target 960 high, a rectangle at y 100 and 50 high lands at SDL's y 810.
    void updateScreen() {
        glm::ivec2 s = size();
        engine_.screen().width = s.x;
        engine_.screen().height = s.y;
        engine_.screen().orientation = orientationOf(s);
        painter_->beginFrame();
    }

    Engine& engine_;
    PrimaryPointer pointer_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlPainter> painter_;
    bool vsync_ = true;
    bool textInput_ = false;  // SDL's text input, as last asked
    bool fullscreen_ = false;
    // The window's place and size before fullscreen, written on entering and read on leaving.
    SDL_Rect windowed_{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960};
    std::string device_;
};

}  // namespace

// Throws std::runtime_error when SDL's video, the window or both kinds of renderer fail.
std::unique_ptr<RenderBackend> makeWindowBackend(Engine& engine, const WindowOptions& options) {
    return std::make_unique<WindowBackend>(engine, options);
}

}  // namespace eng
