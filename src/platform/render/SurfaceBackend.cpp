// The headless render target, drawn by the software renderer.
#include <SDL.h>

#include <algorithm>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/SdlPainter.h"

namespace eng {

namespace {

// The headless target: a software renderer on an RGB888 surface (ARGB would leave the picture
// slightly transparent when saved).
class SurfaceBackend final : public RenderBackend {
  public:
    // The steps build on each other: the surface holds the pixels, the renderer draws into it and
    // the painter draws through the renderer. The destructor does not run when a constructor
    // throws, so a failed renderer frees the surface here by hand.
    explicit SurfaceBackend(Engine& engine) {
        // A zero or negative side becomes 1, so a 0 x 720 screen gives a 1 x 720 surface.
        glm::ivec2 sz{std::max(1, engine.screen().width), std::max(1, engine.screen().height)};
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, sz.x, sz.y, 32, SDL_PIXELFORMAT_RGB888);
        if (!surface_) throw std::runtime_error(std::string("render surface: ") + SDL_GetError());
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) {
            SDL_FreeSurface(surface_);
            throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
        }
        painter_ = std::make_unique<SdlPainter>(engine, renderer_);
        // Gives the painter its height for flipping y. Once is enough, as the surface keeps its
        // size for life.
        painter_->beginFrame();
    }
    // Reverse order of making: the painter holds textures of the renderer, and the renderer draws
    // into the surface.
    ~SurfaceBackend() override {
        painter_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    Painter& painter() override { return *painter_; }
    glm::ivec2 size() const override { return {surface_->w, surface_->h}; }
    bool pumpEvents(Engine&) override { return true; }
    // The painter's own batch has to reach SDL first, or SDL's flush would run without those
    // draws.
    void flush() override {
        painter_->flushBatch();
        SDL_RenderFlush(renderer_);
    }
    void present() override {}
    // Draws still waiting in the batch would be absent from the picture, so they are handed over
    // before reading.
    Image readPixels() override {
        painter_->flushBatch();
        return readRendererPixels(renderer_);
    }
    void setVSync(bool) override {}
    bool vSyncActive() const override { return false; }
    int refreshRate() const override { return 60; }
    void toggleFullscreen() override {}
    void setTitle(const std::string&) override {}
    bool isWindow() const override { return false; }
    std::string rendererName() const override { return rendererNameOf(renderer_); }
    std::string deviceName() const override { return {}; }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlPainter> painter_;
};

}  // namespace

std::unique_ptr<RenderBackend> makeSurfaceBackend(Engine& engine) {
    return std::make_unique<SurfaceBackend>(engine);
}

}  // namespace eng
