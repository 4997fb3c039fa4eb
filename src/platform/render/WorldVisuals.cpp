/*
 * Components of the world pass turn their state into screen-pixel shapes for the Painter. A visual
 * joins the render service's list when enabled and leaves it when disabled or destroyed. The draw
 * methods scale lengths by the camera's pixels per unit and map positions with worldToScreen, so
 * the stored data stays in world units. Textures load on first draw, a stroke is rebuilt when its
 * inputs change, and disc batches and celebrations share one scratch vector per thread, which
 * holds good for a single draw call.
 */
#include "platform/render/WorldVisuals.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"

namespace eng {

// Null is the saved form of an empty path, so it resets the whole reference. A new path drops the
// old texture, and SpriteView::draw loads the new one later.
void Codec<SpriteRef>::load(SpriteRef& s, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        s = {};
        return;
    }
    if (!j.is_string()) ctx.fail("expected a picture path under assets/, got " + j.dump());
    s.path = j.get<std::string>();
    s.texture.reset();
}

namespace {

// Channels multiply one by one, alpha included: alpha 0.5 times alpha 0.5 gives 0.25.
Color mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Room for one visual's screen points and discs, shared by the engines of a thread,
// so that drawing allocates nothing once warm.
std::vector<glm::vec2>& screenScratch() {
    thread_local std::vector<glm::vec2> points;
    return points;
}

// Disc batches and bursts share this vector, so a caller clears it before filling and must not
// keep its contents past its own draw.
std::vector<Disc>& discScratch() {
    thread_local std::vector<Disc> discs;
    return discs;
}

const std::vector<Color>& defaultConfettiColors() {
    static const std::vector<Color> kColors = {{1.0f, 0.847f, 0.012f, 1},
                                               {0.961f, 0.510f, 0.682f, 1},
                                               {0.239f, 0.663f, 0.988f, 1},
                                               {0.937f, 0.271f, 0.396f, 1},
                                               {0.545f, 0.827f, 0.867f, 1}};
    return kColors;
}

}  // namespace

// ---- the world pass's list ---------------------------------------------------------------

WorldVisual::~WorldVisual() {
    // Covers a visual destroyed while still listed, which would leave the pass holding a dead
    // pointer. A null pass_ means there is no list to leave.
    if (pass_) pass_->leave(*this);
}

void WorldVisual::onEnable() {
    // An engine may run without a render service; the visual then simply joins nothing.
    if (auto* render = engine().findService<RenderService>()) render->join(*this);
}

void WorldVisual::onDisable() {
    if (pass_) pass_->leave(*this);
}

// ---- sprite ----------------------------------------------------------------------------

void SpriteView::setSprite(const std::string& path) {
    sprite.path = path;
    sprite.texture.reset();
    // A new path earns its own error message if it too cannot be loaded.
    reported_ = false;
}

// A picture of 200 by 100 pixels at 100 pixels per unit measures 2 by 1. The guard on
// pixelsPerUnit also keeps the division away from zero.
glm::vec2 SpriteView::worldSize() const {
    if (!sprite.texture || !sprite.texture->loaded() || pixelsPerUnit <= 0) return {0, 0};
    return sprite.texture->size() / pixelsPerUnit;
}

void SpriteView::draw(Painter& painter, const Camera& camera) {
    if (sprite.path.empty()) return;
    // The path is a public field and can change without setSprite, so the loaded texture's path is
    // compared on each draw.
    if (!sprite.texture || sprite.texture->path() != sprite.path)
        sprite.texture = painter.loadTexture(sprite.path);
    if (!sprite.texture->loaded()) {
        // The flag limits a missing picture to one log line instead of one per frame.
        if (!reported_)
            engine().log().error(object().path() + " SpriteView: picture \"" + sprite.path +
                                 "\" is not available; nothing drawn");
        reported_ = true;
        return;
    }
    // The sign of the scale is taken off here and returns below as a flip. A 200 pixel picture at
    // 100 pixels per unit, scaled by -1.5 and seen at 50 pixels per unit, is 2 * 1.5 * 50 = 150
    // pixels wide.
    glm::vec3 scale = object().lossyScale();
    glm::vec2 px =
        worldSize() * glm::vec2(std::abs(scale.x), std::abs(scale.y)) * camera.pixelsPerUnit();
    glm::vec2 c = camera.worldToScreen(object().position());
    TextureDraw how;
    how.tint = color;
    how.rotationDeg = object().eulerAngles().z;
    // Comparing the two booleans acts as an exclusive or: a set flip on a negatively scaled object
    // cancels out.
    how.flipX = flipX != (scale.x < 0);
    how.flipY = flipY != (scale.y < 0);
    // The rectangle starts half a size before the centre, so the picture sits centred on the
    // object's position.
    painter.drawTexture(*sprite.texture, {c.x - px.x * 0.5f, c.y - px.y * 0.5f, px.x, px.y}, how);
}

// ---- polyline --------------------------------------------------------------------------

glm::vec3 PolylineView::point(int i) const {
    return i >= 0 && i < pointCount() ? points[std::size_t(i)] : glm::vec3(0.0f);
}

void PolylineView::setPoint(int i, glm::vec3 p) {
    if (i >= 0 && i < pointCount()) points[std::size_t(i)] = p;
}

void PolylineView::draw(Painter& painter, const Camera& camera) {
    if (points.empty()) return;
    const float ppu = camera.pixelsPerUnit();
    StrokeStyle s;
    s.widthStart = widthStart * ppu;
    s.widthEnd = widthEnd * ppu;
    s.colorStart = mul(colorStart, materialTint);
    s.colorEnd = mul(colorEnd, materialTint);
    s.round = roundJoins;
    // World-space points ignore the object's transform. The identity matrix also keeps a moving
    // object from forcing a rebuild.
    const glm::mat4 placement = useWorldSpace ? glm::mat4(1.0f) : object().localToWorld();
    const glm::vec3 cameraAt = camera.object().position();
    const Screen& screen = engine().screen();
    const glm::ivec2 screenSize{screen.width, screen.height};
    // These are the inputs of the built mesh, with the camera's scale entering through the pixel
    // widths in the style. Another input that affects the screen points must be added here and
    // stored below, or an old stroke would stay on screen. The point list comes last, so it is
    // compared when the rest already matches.
    const bool same = built_ && s == builtStyle_ && placement == builtPlacement_ &&
                      cameraAt == builtCamera_ && camera.orthographicSize == builtOrtho_ &&
                      screenSize == builtScreen_ && points == builtPoints_;
    if (!same) {
        std::vector<glm::vec2>& screenPts = screenScratch();
        screenPts.clear();
        for (const glm::vec3& p : points)
            screenPts.push_back(camera.worldToScreen(
                useWorldSpace ? p : glm::vec3(placement * glm::vec4(p, 1.0f))));
        mesh_.build(screenPts, s);
        builtPoints_ = points;
        builtPlacement_ = placement;
        builtCamera_ = cameraAt;
        builtOrtho_ = camera.orthographicSize;
        builtScreen_ = screenSize;
        builtStyle_ = s;
        built_ = true;
    }
    painter.drawStroke(mesh_);
}

// ---- disc batch ------------------------------------------------------------------------

void DiscBatch::draw(Painter& painter, const Camera& camera) {
    // Centres are taken as world positions at z = 0; the object's own transform is not applied.
    const float ppu = camera.pixelsPerUnit();
    std::vector<Disc>& px = discScratch();
    px.clear();
    for (const Disc& d : discs)
        px.push_back({camera.worldToScreen(glm::vec3(d.center, 0.0f)), d.radius * ppu, d.color});
    painter.fillDiscs(px);
}

// ---- celebration -----------------------------------------------------------------------

void CelebrationEffect::play() {
    // Playing again drops the pieces still in flight. The random draws below run in a fixed order,
    // so adding or moving one changes what a seeded run shows.
    pieces_.clear();
    Random& rnd = engine().random();
    const auto& palette = colors.empty() ? defaultConfettiColors() : colors;
    glm::vec2 origin(object().position());
    // Without a main camera, confetti keeps these values and falls from the object itself.
    glm::vec2 top = origin, span(0.0f);
    if (style == CelebrationStyle::Confetti) {
        if (Camera* cam = Camera::main(engine())) {
            glm::vec2 view = cam->viewSize();
            // Confetti starts just above the view: with a view 10 units high and size 0.14, that
            // is 5.14 above the camera's centre.
            top = glm::vec2(cam->object().position()) + glm::vec2(0.0f, view.y * 0.5f + size);
            span = {view.x * 0.5f, 0.0f};
        }
    }
    for (int i = 0; i < count; ++i) {
        Piece p{};
        // The index stays valid because the integer range leaves out its upper bound.
        p.color = palette[std::size_t(rnd.range(0, int(palette.size())))];
        p.life = lifetime * rnd.range(0.7f, 1.0f);
        p.size = size * rnd.range(0.7f, 1.3f);
        p.angle = rnd.range(0.0f, 360.0f);
        p.spin = rnd.range(-360.0f, 360.0f);
        if (style == CelebrationStyle::Burst) {
            float a = rnd.range(0.0f, 6.2831853f);
            p.pos = origin;
            p.vel = glm::vec2(std::cos(a), std::sin(a)) * speed * rnd.range(0.4f, 1.0f);
        } else {
            // Start heights are spread over six piece sizes, 0.84 units at size 0.14, so the
            // pieces do not arrive as one row.
            p.pos = top + glm::vec2(rnd.range(-span.x, span.x), rnd.range(0.0f, size * 6));
            // At speed 5 a piece drifts sideways at up to 0.75 and starts downwards at 1 to 3
            // units per second.
            p.vel = {rnd.range(-0.5f, 0.5f) * speed * 0.3f, -rnd.range(0.2f, 0.6f) * speed};
        }
        pieces_.push_back(p);
    }
}

void CelebrationEffect::stop() {
    pieces_.clear();
}

void CelebrationEffect::advance(float dt) {
    // Confetti falls gently (air drag); a burst arcs under full gravity.
    const float g = style == CelebrationStyle::Confetti ? gravity * 0.25f : gravity;
    for (Piece& p : pieces_) {
        p.age += dt;
        p.vel.y -= g * dt;
        // The exponential makes the drag independent of the frame rate: two half steps slow a
        // piece as much as one whole step.
        if (style == CelebrationStyle::Confetti) p.vel.x *= std::exp(-0.5f * dt);
        p.pos += p.vel * dt;
        p.angle += p.spin * dt;
    }
    // Once the last piece is gone, isPlaying() turns false and onFrame() stops advancing.
    std::erase_if(pieces_, [](const Piece& p) { return p.age >= p.life; });
}

void CelebrationEffect::onStart() {
    if (playOnStart) play();
}

void CelebrationEffect::onFrame() {
    if (!pieces_.empty()) advance(engine().time().deltaTime());
}

void CelebrationEffect::draw(Painter& painter, const Camera& camera) {
    const float ppu = camera.pixelsPerUnit();
    std::vector<Disc>& discs = discScratch();
    discs.clear();
    for (const Piece& p : pieces_) {
        // Fade out over the last third of the piece's life.
        float fade = std::clamp((p.life - p.age) / (p.life * 0.33f), 0.0f, 1.0f);
        // The fade scales the piece's own alpha. With a life of 3 seconds it begins near 2
        // seconds, and at 2.5 seconds about half is left.
        Color c = p.color.withAlpha(p.color.a * fade);
        glm::vec2 s = camera.worldToScreen(glm::vec3(p.pos, 0.0f));
        float h = p.size * ppu * 0.5f;
        if (style == CelebrationStyle::Burst) {
            discs.push_back({s, h, c});
            continue;
        }
        float a = glm::radians(p.angle);
        // The second axis is the first turned by a quarter, taken while both still have length 1.
        // Scaling follows, giving a flake 0.55 times as high as it is wide.
        glm::vec2 ax(std::cos(a), std::sin(a)), ay(-ax.y, ax.x);
        ax *= h;
        ay *= h * 0.55f;
        // Two triangles share the diagonal from s - ax - ay to s + ax + ay and together fill the
        // rectangle.
        glm::vec2 q[6] = {s - ax - ay, s + ax - ay, s + ax + ay,
                          s - ax - ay, s + ax + ay, s - ax + ay};
        painter.fillTriangles(q, c);
    }
    // Burst pieces go out as one batch; confetti has already been drawn piece by piece.
    if (!discs.empty()) painter.fillDiscs(discs);
}

}  // namespace eng
