#pragma once
// Components drawn in the world pass, through the main camera. Order: sortingOrder ascending,
// then farther (greater z) first, then creation order.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Codec.h"
#include "platform/core/Component.h"
#include "platform/render/Painter.h"
#include "platform/render/StrokeMesh.h"

namespace eng {

class Camera;

/// A picture named by its file path under assets/ (SVG or PNG), loaded when first drawn.
struct SpriteRef {
    std::string path;
    std::shared_ptr<Texture> texture;
    bool operator==(const SpriteRef& o) const { return path == o.path; }
};

template <>
struct Codec<SpriteRef> {
    static nlohmann::json save(const SpriteRef& s) {
        return s.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(s.path);
    }
    static void load(SpriteRef& s, const nlohmann::json& j, LoadContext& ctx);
};

class RenderService;

class WorldVisual : public Component {
  public:
    int sortingOrder = 0;
    ~WorldVisual() override;
    /// Draws in screen pixels through the camera.
    virtual void draw(Painter& painter, const Camera& camera) = 0;
    /// Called for every visual of the world pass before the frame is cleared, so that work
    /// drawn into a picture of its own (the liquid's field) is done before the frame's.
    virtual void prepare(Painter& /*painter*/, const Camera& /*camera*/) {}

    // Joining and leaving the world pass's list (RenderService) with the enabled state; final
    // so that no visual can miss it.
    void onEnable() final;
    void onDisable() final;

  private:
    friend class RenderService;
    RenderService* pass_ = nullptr;
    std::uint64_t creation_ = 0;  // draw order among equals: object, then place on it
};

class SpriteView : public WorldVisual {
  public:
    SpriteRef sprite;
    float pixelsPerUnit = 100.0f;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

    void setSprite(const std::string& path);
    /// Size in world units (before the object's scale); zero until the picture is loaded.
    glm::vec2 worldSize() const;
    void draw(Painter& painter, const Camera& camera) override;

  private:
    bool reported_ = false;
};

class PolylineView : public WorldVisual {
  public:
    std::vector<glm::vec3> points;
    float widthStart = 0.05f;
    float widthEnd = 0.05f;
    Color colorStart{0.137f, 0.161f, 0.275f, 1.0f};  // ink
    Color colorEnd{0.137f, 0.161f, 0.275f, 1.0f};
    /// Multiplies both colours (the stroke's material).
    Color materialTint = Color::white();
    /// Points are world positions; otherwise local to the object.
    bool useWorldSpace = true;
    bool roundJoins = true;

    int pointCount() const { return static_cast<int>(points.size()); }
    void setPointCount(int n) { points.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }
    glm::vec3 point(int i) const;
    /// Out of range indices are ignored.
    void setPoint(int i, glm::vec3 p);
    void draw(Painter& painter, const Camera& camera) override;

  private:
    // The stroke as last built, and what it was built from: a resting stroke seen by a still
    // camera is not rebuilt.
    StrokeMesh mesh_;
    std::vector<glm::vec3> builtPoints_;
    glm::mat4 builtPlacement_{0.0f};
    glm::vec3 builtCamera_{0.0f};
    float builtOrtho_ = 0.0f;
    glm::ivec2 builtScreen_{0};
    StrokeStyle builtStyle_;
    bool built_ = false;
};

/// Many circles from code (liquid particles), in world units, drawn from one cached disc.
class DiscBatch : public WorldVisual {
  public:
    std::vector<Disc> discs;
    void draw(Painter& painter, const Camera& camera) override;
};

enum class CelebrationStyle { Burst, Confetti };

template <>
struct EnumNames<CelebrationStyle> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"burst", int(CelebrationStyle::Burst)},
                {"confetti", int(CelebrationStyle::Confetti)}};
    }
};

/// Win celebration: a burst from the object, or confetti falling from the top of the main
/// camera's view. Random numbers come from engine.random(), so a seeded run repeats.
class CelebrationEffect : public WorldVisual {
  public:
    CelebrationStyle style = CelebrationStyle::Confetti;
    int count = 80;
    std::vector<Color> colors;  // empty: the palette's bright colours
    float lifetime = 2.5f;
    float speed = 5.0f;
    float gravity = 6.0f;
    float size = 0.14f;
    bool playOnStart = false;

    void play();
    void stop();
    bool isPlaying() const { return !pieces_.empty(); }
    int aliveCount() const { return static_cast<int>(pieces_.size()); }

    struct Piece {
        glm::vec2 pos, vel;
        float age, life, angle, spin, size;
        Color color;
    };
    const std::vector<Piece>& pieces() const { return pieces_; }
    /// Advances the pieces by dt seconds (the frame step does this with the frame length).
    void advance(float dt);

    void onStart() override;
    void onFrame() override;
    void draw(Painter& painter, const Camera& camera) override;

  private:
    std::vector<Piece> pieces_;
};

}  // namespace eng
