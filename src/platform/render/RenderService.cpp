#include "platform/render/RenderService.h"

#include <SDL.h>

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/WorldVisuals.h"

namespace eng {

RenderService& RenderService::install(Engine& engine, RenderMode mode,
                                      const WindowOptions& window) {
    auto backend =
        mode == RenderMode::Window ? makeWindowBackend(engine, window) : makeSurfaceBackend(engine);
    auto& s = engine.addService(std::make_unique<RenderService>(engine, std::move(backend)));
    s.setRenderEveryFrame(mode == RenderMode::Window);
    return s;
}

RenderService::RenderService(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : engine_(engine), backend_(std::move(backend)) {}

RenderService::~RenderService() {
    // Components may still hold textures; the painter releases them before the renderer goes.
    hooks_.clear();
    backend_.reset();
}

bool RenderService::pumpEvents() {
    return backend_->pumpEvents(engine_);
}

void RenderService::present() {
    Time& t = engine_.time();
    backend_->setVSync(t.vSyncCount() > 0);
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    // The target frame rate is kept whether or not vertical sync is asked for: a driver may
    // ignore the request (a virtual display does), and then frames would run unpaced. Vertical
    // sync asked for and refused outright (SDL_RENDER_VSYNC=0) paces at the display's rate.
    int fps = t.targetFrameRate() > 0 ? t.targetFrameRate() : (t.vSyncCount() > 0 ? 0 : 240);
    if (fps == 0 && backend_->isWindow() && !backend_->vSyncActive()) fps = backend_->refreshRate();
    if (backend_->isWindow() && fps > 0) {
        // Each present is due one period after the last one's due time, so that a sleep that
        // overran is made up by the next frame and the rate holds on average.
        const double period = double(freq) / fps;
        const double now = double(SDL_GetPerformanceCounter());
        if (dueAt_ <= 0.0 || now > dueAt_ + period)
            dueAt_ = now;  // first frame, or more than a frame late: start afresh
        else if (now < dueAt_)
            SDL_Delay(Uint32((dueAt_ - now) * 1000.0 / double(freq)));
        dueAt_ += period;
    }
    const std::uint64_t before = SDL_GetPerformanceCounter();
    backend_->present();
    if (!backend_->isWindow()) return;  // headless frames keep their fixed length
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (presentRecorder_) presentRecorder_(double(now - before) * 1000.0 / double(freq));
    if (lastPresent_) frameSeconds_ = std::min(0.1, double(now - lastPresent_) / double(freq));
    lastPresent_ = now;
}

void RenderService::renderFrame() {
    Painter& p = backend_->painter();
    Camera* cam = Camera::main(engine_);
    p.clear(cam ? cam->background : Color::black());
    if (cam) {
        std::vector<WorldVisual*> visuals;
        for (WorldVisual* v : engine_.findAllOfType<WorldVisual>())
            if (v->isActiveAndEnabled()) visuals.push_back(v);
        std::stable_sort(visuals.begin(), visuals.end(), [](WorldVisual* a, WorldVisual* b) {
            if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
            return a->object().position().z > b->object().position().z;
        });
        for (WorldVisual* v : visuals)
            engine_.guarded(*v, "draw", [&] { v->draw(p, *cam); });
    }
    runHooks(RenderPass::World);
    runHooks(RenderPass::Overlay);
}

void RenderService::runHooks(RenderPass pass) {
    // Copy: a hook may add or remove hooks while drawing.
    std::vector<Hook> now;
    for (const Hook& h : hooks_)
        if (h.pass == pass) now.push_back(h);
    std::stable_sort(now.begin(), now.end(),
                     [](const Hook& a, const Hook& b) { return a.order < b.order; });
    for (const Hook& h : now) {
        try {
            h.fn(backend_->painter());
        } catch (const std::exception& e) {
            engine_.log().exception(std::string("paint hook: ") + e.what());
        }
    }
}

Image RenderService::capture() {
    renderFrame();
    return backend_->readPixels();
}

bool RenderService::saveScreenshot(const std::filesystem::path& file) {
    std::string why;
    if (savePng(capture(), file, &why)) {
        engine_.log().debug("screenshot saved: " + file.string());
        return true;
    }
    engine_.log().error("screenshot " + file.string() + " not saved: " + why);
    return false;
}

int RenderService::addPaintHook(RenderPass pass, int order, PaintHook hook) {
    int id = nextHook_++;
    hooks_.push_back({pass, order, id, std::move(hook)});
    return id;
}

void RenderService::removePaintHook(int id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void RenderService::onInput() {
    Input& in = engine_.input();
    if (in.keyDown(Key::F11)) backend_->toggleFullscreen();
    if (in.keyDown(Key::F12)) screenshotRequested_ = true;
}

void RenderService::onRender() {
    if (!everyFrame_ && !screenshotRequested_) return;
    renderFrame();
    // SDL queues the drawing until told; issuing it here keeps its cost in the render phase.
    backend_->flush();
    if (screenshotRequested_) {
        // Read back before present: afterwards the back buffer is undefined.
        screenshotRequested_ = false;
        auto file = engine_.dataDir() / "screenshots" /
                    ("brimful-" + std::to_string(engine_.time().frameCount()) + ".png");
        std::string why;
        if (savePng(backend_->readPixels(), file, &why))
            engine_.log().debug("screenshot saved: " + file.string());
        else
            engine_.log().error("screenshot not saved: " + why);
    }
}

}  // namespace eng
