#include "platform/render/RenderService.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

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

namespace {

bool drawnBefore(int orderA, float zA, std::uint64_t creationA, int orderB, float zB,
                 std::uint64_t creationB) {
    if (orderA != orderB) return orderA < orderB;
    if (zA != zB) return zA > zB;  // farther first
    return creationA < creationB;
}

}  // namespace

RenderService::RenderService(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : engine_(engine), backend_(std::move(backend)) {
    for (WorldVisual* v : engine_.findAllOfType<WorldVisual>())
        if (v->isActiveAndEnabled()) join(*v);
    for (Camera* c : engine_.findAllOfType<Camera>())
        if (c->isActiveAndEnabled()) join(*c);
}

RenderService::~RenderService() {
    for (WorldVisual* v : visuals_)
        v->pass_ = nullptr;
    for (Camera* c : cameras_)
        c->list_ = nullptr;
    // Components may still hold textures; the painter releases them before the renderer goes.
    hooks_.clear();
    backend_.reset();
}

void RenderService::join(WorldVisual& v) {
    if (v.pass_ == this) return;
    v.pass_ = this;
    v.creation_ = v.creationOrder();
    visuals_.push_back(&v);
    visualsChanged_ = true;
}

void RenderService::leave(WorldVisual& v) {
    if (v.pass_ != this) return;
    v.pass_ = nullptr;
    auto it = std::find(visuals_.begin(), visuals_.end(), &v);
    if (it != visuals_.end()) {
        *it = visuals_.back();
        visuals_.pop_back();
    }
    visualsChanged_ = true;
}

void RenderService::join(Camera& c) {
    if (c.list_ == this) return;
    c.list_ = this;
    c.creation_ = c.creationOrder();
    auto at = std::upper_bound(cameras_.begin(), cameras_.end(), c.creation_,
                               [](std::uint64_t k, const Camera* o) { return k < o->creation_; });
    cameras_.insert(at, &c);
}

void RenderService::leave(Camera& c) {
    if (c.list_ != this) return;
    c.list_ = nullptr;
    std::erase(cameras_, &c);
}

Camera* RenderService::mainCamera() const {
    Camera* first = nullptr;
    for (Camera* c : cameras_) {
        if (!c->isActiveAndEnabled() || c->object().destroyRequested()) continue;
        if (c->object().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

void RenderService::sortVisuals() {
    if (visualsChanged_) {
        drawList_.clear();
        for (WorldVisual* v : visuals_)
            drawList_.push_back({0, 0.0f, v->creation_, v});
        visualsChanged_ = false;
    }
    // Keys are read afresh each frame (orders and depths may change); the list from the last
    // frame is usually still in order, and then it is not sorted at all.
    bool sorted = true;
    for (std::size_t i = 0; i < drawList_.size(); ++i) {
        Drawn& d = drawList_[i];
        d.order = d.visual->sortingOrder;
        const float z = d.visual->object().position().z;
        d.z = std::isnan(z) ? 0.0f : z;
        if (i > 0 && sorted) {
            const Drawn& p = drawList_[i - 1];
            sorted = !drawnBefore(d.order, d.z, d.creation, p.order, p.z, p.creation);
        }
    }
    if (!sorted)
        std::sort(drawList_.begin(), drawList_.end(), [](const Drawn& a, const Drawn& b) {
            return drawnBefore(a.order, a.z, a.creation, b.order, b.z, b.creation);
        });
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
    if (cam) {
        sortVisuals();
        for (const Drawn& d : drawList_) {
            WorldVisual* v = d.visual;
            if (!v->isActiveAndEnabled() || v->object().destroyRequested()) continue;
            engine_.guarded(*v, "prepare", [&] { v->prepare(p, *cam); });
        }
    }
    p.clear(cam ? cam->background : Color::black());
    if (cam) {
        for (const Drawn& d : drawList_) {
            WorldVisual* v = d.visual;
            if (!v->isActiveAndEnabled() || v->object().destroyRequested()) continue;
            engine_.guarded(*v, "draw", [&] { v->draw(p, *cam); });
        }
    }
    runHooks(RenderPass::World);
    runHooks(RenderPass::Overlay);
}

void RenderService::runHooks(RenderPass pass) {
    // Copied: a hook may add or remove hooks while drawing. Ids rise with insertion, so
    // ordering by (order, id) keeps insertion order among equal orders.
    running_.clear();
    for (const Hook& h : hooks_)
        if (h.pass == pass) running_.push_back(h);
    std::sort(running_.begin(), running_.end(), [](const Hook& a, const Hook& b) {
        return a.order != b.order ? a.order < b.order : a.id < b.id;
    });
    for (const Hook& h : running_) {
        try {
            h.fn(backend_->painter());
        } catch (const std::exception& e) {
            engine_.log().exception(std::string("paint hook: ") + e.what());
        }
    }
    running_.clear();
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
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::string why;
        if (savePng(backend_->readPixels(), file, &why))
            engine_.log().debug("screenshot saved: " + file.string());
        else
            engine_.log().error("screenshot not saved: " + why);
    }
}

}  // namespace eng
