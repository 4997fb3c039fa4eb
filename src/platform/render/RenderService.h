#pragma once
// Draws the frame (world pass through the main camera, then the overlay pass) on the window or
// on the headless surface, and runs the window's events and frame pacing.
//
// A windowed run:
//     auto& render = eng::RenderService::install(engine, eng::RenderMode::Window);
//     while (render.pumpEvents() && !engine.quitRequested()) {
//         engine.runFrame(render.frameSeconds());
//         render.present();
//     }
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/render/RenderBackend.h"

namespace eng {

class Camera;
class WorldVisual;

enum class RenderMode { Headless, Window };

class RenderService : public Service, public PaintHooks {
  public:
    /// Adds the service to the engine. Window mode throws std::runtime_error (with SDL's
    /// reason) when no window can be opened; headless never fails.
    static RenderService& install(Engine& engine, RenderMode mode,
                                  const WindowOptions& window = {});

    RenderService(Engine& engine, std::unique_ptr<RenderBackend> backend);
    ~RenderService() override;

    RenderMode mode() const {
        return backend_->isWindow() ? RenderMode::Window : RenderMode::Headless;
    }

    /// Window events into engine.input() (and screen size changes into engine.screen());
    /// false (and a quit requested) when the window was closed. Headless: always true.
    bool pumpEvents();
    /// Shows the drawn frame, honouring vertical sync or the target frame rate.
    void present();
    /// Unscaled seconds between the last two presents (1/60 before the first), at most 0.1;
    /// always 1/60 headless, so that a headless run repeats.
    double frameSeconds() const { return frameSeconds_; }

    /// Draws both passes into the target now.
    void renderFrame();
    /// Draws the frame and reads it back.
    Image capture();
    /// Draws the frame and saves it as PNG; false (logged with the path) when it cannot.
    bool saveScreenshot(const std::filesystem::path& file);
    /// Headless targets draw only when asked (capture, screenshot) unless this is on.
    void setRenderEveryFrame(bool on) { everyFrame_ = on; }
    void toggleFullscreen() { backend_->toggleFullscreen(); }
    /// The window's title; kept, and handed to the window only when it changes.
    void setWindowTitle(const std::string& title) {
        if (title == title_) return;
        title_ = title;
        backend_->setTitle(title);
    }
    const std::string& windowTitle() const { return title_; }
    /// The SDL renderer drawing the frames ("opengl", "software", ...).
    std::string rendererName() const { return backend_->rendererName(); }
    /// The device under it (GL_RENDERER), empty when unknown.
    std::string deviceName() const { return backend_->deviceName(); }
    /// Told the milliseconds of each window present: the driver's own work on the frame (with
    /// a software GL, the drawing itself), without the frame pacing's wait. Set by timing.
    void setPresentRecorder(std::function<void(double ms)> r) { presentRecorder_ = std::move(r); }

    // PaintHooks
    int addPaintHook(RenderPass pass, int order, PaintHook hook) override;
    void removePaintHook(int id) override;
    Painter& painter() override { return backend_->painter(); }

    /// Camera::main from the cameras kept here; null when none is active.
    Camera* mainCamera() const;

    // Service
    void onInput() override;
    void onRender() override;

  private:
    friend class WorldVisual;
    friend class Camera;
    // Visuals and cameras join while enabled on an active object (and are found once when the
    // service arrives after them), so that a frame never searches every object for them.
    void join(WorldVisual& v);
    void leave(WorldVisual& v);
    void join(Camera& c);
    void leave(Camera& c);
    /// The draw order of WorldVisuals.h, re-sorted only when it no longer holds.
    void sortVisuals();

    struct Hook {
        RenderPass pass;
        int order;
        int id;
        PaintHook fn;
    };
    void runHooks(RenderPass pass);

    struct Drawn {
        int order;
        float z;
        std::uint64_t creation;
        WorldVisual* visual;
    };

    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
    std::vector<WorldVisual*> visuals_;  // joined, in no order
    std::vector<Drawn> drawList_;        // the same, in draw order as of the last frame
    bool visualsChanged_ = true;
    std::vector<Camera*> cameras_;  // creation order
    std::vector<Hook> hooks_;
    std::vector<Hook> running_;  // the hooks of the pass being drawn (a hook may change hooks_)
    int nextHook_ = 1;
    bool everyFrame_ = false;
    bool screenshotRequested_ = false;
    double frameSeconds_ = 1.0 / 60.0;
    std::uint64_t lastPresent_ = 0;
    double dueAt_ = 0.0;  // performance counter time the next paced present is due
    std::function<void(double)> presentRecorder_;
    std::string title_;
};

}  // namespace eng
