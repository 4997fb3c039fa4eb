#pragma once
// The two render targets behind RenderService: the SDL window and the headless surface.
// Only the backend's .cpp knows SDL.
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"

namespace eng {

class Engine;

struct WindowOptions {
    std::string title = "Brimful";
    int width = 540;
    int height = 960;
    bool resizable = true;
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual Painter& painter() = 0;
    /// Render target pixels.
    virtual glm::ivec2 size() const = 0;
    /// Window events into engine.input() and engine.screen(); false once the window closes.
    virtual bool pumpEvents(Engine& engine) = 0;
    /// Hands the queued drawing of this frame to the driver (SDL batches it until then).
    virtual void flush() = 0;
    /// Shows the frame drawn since the last present.
    virtual void present() = 0;
    /// The pixels drawn so far this frame (before present).
    virtual Image readPixels() = 0;
    virtual void setVSync(bool on) = 0;
    /// Whether presents wait for the display (the driver may refuse, e.g. SDL_RENDER_VSYNC=0).
    virtual bool vSyncActive() const = 0;
    /// The display's refresh rate in Hz (60 when it does not say).
    virtual int refreshRate() const = 0;
    virtual void toggleFullscreen() = 0;
    virtual bool isWindow() const = 0;
    /// The window's title (UTF-8); the headless surface has none.
    virtual void setTitle(const std::string& title) = 0;
    /// The SDL renderer in use ("opengl", "software", ...).
    virtual std::string rendererName() const = 0;
    /// What runs it, as its driver says (GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)");
    /// empty when it does not say.
    virtual std::string deviceName() const = 0;
};

/// The surface is engine.screen() size. Never fails (software rendering needs no device).
std::unique_ptr<RenderBackend> makeSurfaceBackend(Engine& engine);
/// Throws std::runtime_error with SDL's reason when no window can be opened.
std::unique_ptr<RenderBackend> makeWindowBackend(Engine& engine, const WindowOptions& options);

}  // namespace eng
