#include "solve/Search.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "app/Verify.h"
#include "level/GamePlayManager.h"
#include "level/GlassFill.h"
#include "level/ParticleGenerator.h"
#include "platform/core/Engine.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiEvents.h"

namespace solve {

namespace {

// The glass's mouth sits this far above its root; its walls are this far from the middle.
constexpr float kMouthAboveRoot = 0.95f;
constexpr float kMouthHalfWidth = 0.62f;
// A particle this near the glass counts about a third as much as one in it.
constexpr float kNearScale = 0.6f;
// Liquid that, after the taps ran dry, has neither come in nor come nearer to the glass (by
// half a particle's worth of nearness) for this long will not win. Lava on a long ramp is
// slow, but still coming nearer.
constexpr long long kSettledFrames = 120;
constexpr float kNearer = 0.5f;
constexpr long long kTapFrames = static_cast<long long>(ParticleGenerator::kRunSeconds * 60.0f);
constexpr float kMinSpeed = 4.0f, kMaxSpeed = 12.0f;
// Strokes keep a little way inside the visible world's edges.
constexpr float kEdge = 0.05f;

long long strokeFrames(const Stroke& s) {
    float length = 0.0f;
    for (std::size_t i = 1; i < s.points.size(); ++i)
        length += glm::length(s.points[i] - s.points[i - 1]);
    return static_cast<long long>(std::ceil(length / s.speed * 60.0f));
}

}  // namespace

std::vector<const LevelShape::Tap*> LevelShape::sources() const {
    std::vector<const Tap*> water, all;
    for (const Tap& t : taps) {
        all.push_back(&t);
        if (t.water) water.push_back(&t);
    }
    return water.empty() ? all : water;
}

bool LevelShape::canStartAt(glm::vec2 p) const {
    if (p.x < viewMin.x || p.y < viewMin.y || p.x > viewMax.x || p.y > viewMax.y) return false;
    int c = std::min(columns - 1, static_cast<int>((p.x - viewMin.x) / cell));
    int r = std::min(rows - 1, static_cast<int>((p.y - viewMin.y) / cell));
    return c >= 0 && r >= 0 && startable[static_cast<std::size_t>(r * columns + c)] != 0;
}

float LevelShape::groundAt(float x) const {
    if (ground.empty()) return viewMin.y;
    int c = static_cast<int>((x - viewMin.x) / cell);
    return ground[std::size_t(std::clamp(c, 0, int(ground.size()) - 1))];
}

float LevelShape::landingX(const Tap& tap, std::optional<float> height) const {
    // The push acts for one step on a drop of mass 1; lava falls at 0.3 of the pull.
    const glm::vec2 v0 = tap.force / 60.0f;
    const glm::vec2 g = gravity * (tap.water ? 1.0f : 0.3f);
    constexpr float dt = 1.0f / 60.0f;
    glm::vec2 p = tap.position, v = v0;
    for (int step = 0; step < 600; ++step) {
        v += g * dt;
        p += v * dt;
        if (p.x < viewMin.x || p.x > viewMax.x) return std::clamp(p.x, viewMin.x, viewMax.x);
        if (p.y <= (height ? *height : groundAt(p.x)) || p.y < viewMin.y) break;
    }
    return p.x;
}

float LevelShape::distanceToGlass(glm::vec2 p) const {
    const float dx = std::max(0.0f, std::abs(p.x - mouth.x) - mouthHalfWidth);
    const float dy = std::max(0.0f, p.y - mouth.y);
    return std::sqrt(dx * dx + dy * dy);
}

std::optional<LevelShape> readLevelShape(const AppOptions& options, const std::string& level,
                                         std::string& error) {
    std::optional<LevelShape> shape;
    LevelPlay play;
    play.frameLimit = 2;
    play.watch = [&shape](eng::Engine& engine, const LevelVerdict&) {
        eng::Ref<GamePlayManager> gm = engine.findOfType<GamePlayManager>();
        eng::Camera* cam = eng::Camera::main(engine);
        eng::Object* glass = gm ? gm->Glass.get() : nullptr;
        if (!gm || !cam || !glass) return false;
        LevelShape s;
        const auto& screen = engine.screen();
        const glm::vec3 a = cam->screenToWorld({0.0f, 0.0f});
        const glm::vec3 b = cam->screenToWorld({float(screen.width), float(screen.height)});
        s.viewMin = {std::min(a.x, b.x) + kEdge, std::min(a.y, b.y) + kEdge};
        s.viewMax = {std::max(a.x, b.x) - kEdge, std::max(a.y, b.y) - kEdge};
        for (auto& ref : gm->waterTap) {
            eng::Object* tap = ref.get();
            if (!tap) continue;
            LevelShape::Tap t;
            t.position = glm::vec2(tap->position());
            if (auto* gen = tap->get<ParticleGenerator>()) {
                t.force = glm::vec2(gen->particleForce);
                t.water = gen->particlesState == DynamicParticle::STATES::WATER;
            }
            s.taps.push_back(t);
        }
        s.mouth = glm::vec2(glass->position()) + glm::vec2(0.0f, kMouthAboveRoot);
        s.gravity = eng::Physics2D::install(engine).gravity();
        s.mouthHalfWidth = kMouthHalfWidth;
        s.columns = std::max(1, int(std::ceil((s.viewMax.x - s.viewMin.x) / s.cell)));
        s.rows = std::max(1, int(std::ceil((s.viewMax.y - s.viewMin.y) / s.cell)));
        s.startable.assign(static_cast<std::size_t>(s.columns * s.rows), 0);
        // Surfaces below the taps, seen from above: the first solid (not trigger) hit of a ray
        // straight down in each column.
        // Only the sources are to be caught: a lava tap or a vent low down is something to
        // bridge, and what stands above it is what a ramp over it rests on.
        float top = s.viewMax.y;
        for (const LevelShape::Tap* t : s.sources())
            top = std::min(top, t->position.y - 0.3f);
        auto& physics = eng::Physics2D::install(engine);
        for (int c = 0; c < s.columns; ++c) {
            glm::vec2 from(s.viewMin.x + (c + 0.5f) * s.cell, top);
            float y = s.viewMin.y;
            for (int tries = 0; tries < 8; ++tries) {
                auto hit = physics.raycast(from, {0.0f, -1.0f}, from.y - s.viewMin.y);
                if (!hit || !hit->collider) break;
                if (!hit->collider->isTrigger()) {
                    y = hit->point.y;
                    break;
                }
                from.y = hit->point.y - 0.01f;
            }
            s.ground.push_back(y);
        }
        auto& ui = eng::UiEvents::of(engine);
        for (int r = 0; r < s.rows; ++r)
            for (int c = 0; c < s.columns; ++c) {
                glm::vec2 w = s.viewMin + glm::vec2((c + 0.5f) * s.cell, (r + 0.5f) * s.cell);
                bool free = ui.raycast(cam->worldToScreen(glm::vec3(w, 0.0f))).empty();
                s.startable[static_cast<std::size_t>(r * s.columns + c)] = free;
            }
        shape = std::move(s);
        return false;
    };
    LevelVerdict v = playLevel(options, level, play);
    if (!v.started)
        error = "could not be started";
    else if (!shape)
        error = "has no camera or glass";
    return shape;
}

double Outcome::score() const {
    // Drops first, then ink; among misses the near ones guide the search.
    if (won) return 200.0 + 100.0 * inkLeft;
    return double(inGlass) + double(nearness) + 0.5 * inkLeft;
}

Outcome playCandidate(const AppOptions& options, const std::string& level, const LevelShape& shape,
                      const std::vector<Stroke>& strokes, const std::function<bool()>& abandon) {
    Outcome out;
    long long drawnBy = 2;  // the level frame the last finger is lifted
    for (const Stroke& s : strokes)
        drawnBy += strokeFrames(s) + 4;
    const long long settleFrom = drawnBy + kTapFrames;
    // The nearest each particle came, by its life token (kept so that no address is reused).
    std::unordered_map<const void*, std::pair<std::shared_ptr<eng::LifeToken>, float>> nearest;
    std::vector<float> closeness;
    // How near the particles came: the nearest 71 of them, each 1 in the glass's mouth.
    auto nearness = [&] {
        closeness.clear();
        for (auto& [key, entry] : nearest)
            closeness.push_back(std::exp(-entry.second / kNearScale));
        const std::size_t n = std::min(closeness.size(), std::size_t(GlassFill::kWinCount));
        std::nth_element(closeness.begin(), closeness.begin() + std::ptrdiff_t(n), closeness.end(),
                         std::greater<>());
        float sum = 0.0f;
        for (std::size_t i = 0; i < n; ++i)
            sum += closeness[i];
        return sum;
    };
    int lastInGlass = 0;
    float lastNearness = 0.0f;
    long long lastChange = 0;

    LevelPlay play;
    play.script = [&strokes](const GamePlayManager&, long long firstFrame, int& count) {
        count = static_cast<int>(strokes.size());
        return strokesScript(strokes, firstFrame);
    };
    play.watch = [&](eng::Engine& engine, const LevelVerdict& v) {
        if (v.won) return false;
        if (v.frames % 8 == 0 && abandon && abandon()) {
            out.abandoned = true;
            return false;
        }
        if (v.frames % 4 == 0)
            for (eng::Object* p : engine.findAllWithTag("DynamicParticle")) {
                const float d = shape.distanceToGlass(glm::vec2(p->position()));
                auto [it, fresh] = nearest.try_emplace(p->lifeToken().get(), p->lifeToken(), d);
                if (!fresh) it->second.second = std::min(it->second.second, d);
            }
        if (v.frames % 16 == 0 && v.frames >= settleFrom) {
            const float now = nearness();
            if (now > lastNearness + kNearer) {
                lastNearness = now;
                lastChange = v.frames;
            }
        }
        if (v.inGlass != lastInGlass) {
            lastInGlass = v.inGlass;
            lastChange = v.frames;
        }
        return v.frames < settleFrom || v.frames - lastChange < kSettledFrames;
    };
    LevelVerdict v = playLevel(options, level, play);
    out.won = v.won;
    out.inGlass = v.inGlass;
    out.stars = v.stars;
    out.inkLeft = v.inkLeft;
    out.winFrame = v.winFrame;
    out.nearness = nearness();
    return out;
}

std::string strokesScript(const std::vector<Stroke>& strokes, long long firstFrame) {
    std::ostringstream s;
    s.precision(6);
    long long frame = firstFrame;
    for (const Stroke& stroke : strokes) {
        s << "{\"frame\":" << frame << ",\"draw\":[";
        for (std::size_t i = 0; i < stroke.points.size(); ++i)
            s << (i ? "," : "") << "[" << stroke.points[i].x << "," << stroke.points[i].y << "]";
        s << "],\"speed\":" << stroke.speed << "}\n";
        // The next stroke starts a few frames after this finger is lifted, as a hand would.
        frame += strokeFrames(stroke) + 4;
    }
    return s.str();
}

std::string encodeStrokes(const std::vector<Stroke>& strokes) {
    std::ostringstream s;
    s.precision(9);
    s << strokes.size();
    for (const Stroke& st : strokes) {
        s << ' ' << st.speed << ' ' << st.points.size();
        for (glm::vec2 p : st.points)
            s << ' ' << p.x << ' ' << p.y;
    }
    return s.str();
}

std::vector<Stroke> decodeStrokes(const std::string& line) {
    std::istringstream s(line);
    std::size_t n = 0;
    s >> n;
    std::vector<Stroke> strokes;
    for (std::size_t i = 0; i < n && s && i < 8; ++i) {
        Stroke st;
        std::size_t points = 0;
        s >> st.speed >> points;
        for (std::size_t k = 0; k < points && s && k < 64; ++k) {
            glm::vec2 p;
            s >> p.x >> p.y;
            st.points.push_back(p);
        }
        strokes.push_back(std::move(st));
    }
    return strokes;
}

std::string encodeOutcome(const Outcome& o) {
    std::ostringstream s;
    s.precision(9);
    s << o.won << ' ' << o.inGlass << ' ' << o.stars << ' ' << o.inkLeft << ' ' << o.nearness << ' '
      << o.winFrame;
    return s.str();
}

Outcome decodeOutcome(const std::string& line) {
    std::istringstream s(line);
    Outcome o;
    s >> o.won >> o.inGlass >> o.stars >> o.inkLeft >> o.nearness >> o.winFrame >> o.abandoned;
    return o;
}

// ---- the sampler ----

Sampler::Sampler(const LevelShape& shape, std::uint64_t seed, int generation)
    : shape_(shape), rng_(seed), generation_(std::max(4, generation)) {
    // Few points find a ramp quickly; more points and a second stroke can bend, catch and prop.
    const std::pair<int, int> kFamilies[] = {{1, 3}, {1, 4}, {1, 6}, {2, 3}, {2, 4}, {1, 8}};
    for (auto [strokes, points] : kFamilies) {
        Family f;
        f.strokes = strokes;
        f.points = points;
        seedFamily(f, false);
        families_.push_back(std::move(f));
    }
}

glm::vec2 Sampler::clampPoint(glm::vec2 p) const {
    return glm::clamp(p, shape_.viewMin, shape_.viewMax);
}

std::vector<float> Sampler::rampGenes(const Family& f, bool fresh) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const std::vector<const LevelShape::Tap*> sources = shape_.sources();
    std::vector<float> genes;
    for (int s = 0; s < f.strokes; ++s) {
        glm::vec2 from, to;
        if (s < int(sources.size()) && !(fresh && u(rng_) > 0.6f)) {
            std::tie(from, to) = restingRamp(*sources[std::size_t(s)], fresh);
        } else {
            // A guess anywhere below the UI: a support, a wall, a prop.
            const glm::vec2 lo = shape_.viewMin, hi = shape_.viewMax;
            auto any = [&] {
                return glm::vec2(lo.x + (hi.x - lo.x) * (0.5f + 0.5f * u(rng_)),
                                 lo.y + (hi.y - lo.y) * (0.35f + 0.3f * u(rng_)));
            };
            from = any();
            to = from + glm::vec2(u(rng_), u(rng_)) * 1.5f;
        }
        genes.push_back(8.0f);
        for (int k = 0; k < f.points; ++k) {
            const float t = float(k) / float(f.points - 1);
            glm::vec2 p = clampPoint(glm::mix(from, to, t));
            genes.push_back(p.x);
            genes.push_back(p.y);
        }
    }
    return genes;
}

std::pair<glm::vec2, glm::vec2> Sampler::restingRamp(const LevelShape::Tap& tap, bool fresh) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // Starts a little beyond where the jet comes down, ends over the near half of the mouth,
    // falls towards the glass less steeply than a stroke slides (about 1 in 3).
    const float back = fresh ? 0.2f + 1.0f * u(rng_) : 0.6f;
    const float over = fresh ? 0.8f * u(rng_) : 0.3f;
    const float slope = fresh ? 0.05f + 0.3f * u(rng_) : 0.2f;
    const float clear = 0.08f;
    auto rampFrom = [&](float landing) {
        const float side = shape_.mouth.x >= landing ? 1.0f : -1.0f;
        const float x0 = landing - side * back;
        const float x1 = shape_.mouth.x - side * over;
        // The lowest such line that clears every surface between its ends: it rests on the
        // highest.
        float lift = -1e9f;
        const float dir = x1 >= x0 ? 1.0f : -1.0f;
        for (float x = x0; (x - x1) * dir <= 0.0f; x += dir * shape_.cell * 0.5f)
            lift = std::max(lift, shape_.groundAt(x) + clear + slope * std::abs(x - x0));
        lift = std::min(lift, tap.position.y - 0.4f);
        return std::pair{clampPoint({x0, lift}),
                         clampPoint({x1, lift - slope * std::abs(x1 - x0)})};
    };
    // A pushed jet comes down far from its tap, and nearer to it on a higher ramp: the ramp is
    // laid once under where the jet meets the ground, then again under where it meets that ramp.
    const float onGround = shape_.landingX(tap);
    auto ramp = rampFrom(onGround);
    const auto [a, b] = ramp;
    const float t = std::abs(b.x - a.x) > 1e-3f ? (onGround - a.x) / (b.x - a.x) : 0.0f;
    const float height = glm::mix(a.y, b.y, std::clamp(t, 0.0f, 1.0f));
    const float onRamp = shape_.landingX(tap, height);
    if (std::abs(onRamp - onGround) > shape_.cell) ramp = rampFrom(onRamp);
    return ramp;
}

void Sampler::seedFamily(Family& f, bool fresh) {
    f.mean = rampGenes(f, fresh);
    f.sigma.assign(f.mean.size(), fresh ? 0.4f : 0.25f);
    for (int s = 0; s < f.strokes; ++s)
        f.sigma[std::size_t(s * (1 + 2 * f.points))] = 2.0f;  // the speed gene
    f.batch.clear();
    f.stale = 0;
}

Sampler::Ticket Sampler::propose() {
    // Round robin at first; later most plays go to the family with the best play so far.
    std::size_t pick = std::size_t(turn_++) % families_.size();
    if (turn_ > int(families_.size()) * generation_) {
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        if (u(rng_) < 0.6f) {
            pick = 0;
            for (std::size_t i = 1; i < families_.size(); ++i)
                if (families_[i].best > families_[pick].best) pick = i;
        }
    }
    const Family& f = families_[pick];
    Ticket t;
    t.family = int(pick);
    t.genes.resize(f.mean.size());
    std::normal_distribution<float> n(0.0f, 1.0f);
    for (std::size_t i = 0; i < f.mean.size(); ++i)
        t.genes[i] = f.mean[i] + f.sigma[i] * n(rng_);
    // A stroke that would start over the UI is moved down until it would not.
    const std::size_t per = std::size_t(1 + 2 * f.points);
    for (int s = 0; s < f.strokes; ++s) {
        float* g = &t.genes[std::size_t(s) * per];
        g[0] = std::clamp(g[0], kMinSpeed, kMaxSpeed);
        for (int k = 0; k < f.points; ++k) {
            glm::vec2 p = clampPoint({g[1 + 2 * k], g[2 + 2 * k]});
            g[1 + 2 * k] = p.x;
            g[2 + 2 * k] = p.y;
        }
        while (!shape_.canStartAt({g[1], g[2]}) && g[2] > shape_.viewMin.y)
            g[2] -= shape_.cell;
    }
    return t;
}

void Sampler::report(const Ticket& ticket, double score) {
    if (ticket.family < 0 || ticket.family >= int(families_.size())) return;
    Family& f = families_[std::size_t(ticket.family)];
    if (ticket.genes.size() != f.mean.size()) return;  // proposed before a restart changed it
    f.batch.emplace_back(score, ticket.genes);
    if (int(f.batch.size()) < generation_) return;
    std::sort(f.batch.begin(), f.batch.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    const double genBest = f.batch.front().first;
    if (genBest > f.best + 1e-6) {
        f.best = genBest;
        f.stale = 0;
    } else if (++f.stale >= 4 && f.best < 200.0) {
        // Stuck short of a win: start this family again from a fresh guess.
        ++f.restarts;
        seedFamily(f, true);
        return;
    }
    const std::size_t elite = std::max<std::size_t>(2, f.batch.size() / 4);
    for (std::size_t i = 0; i < f.mean.size(); ++i) {
        double m = 0, v = 0;
        for (std::size_t e = 0; e < elite; ++e)
            m += f.batch[e].second[i];
        m /= double(elite);
        for (std::size_t e = 0; e < elite; ++e)
            v += (f.batch[e].second[i] - m) * (f.batch[e].second[i] - m);
        const float sd = float(std::sqrt(v / double(elite)));
        f.mean[i] = 0.7f * float(m) + 0.3f * f.mean[i];
        f.sigma[i] = std::max(0.02f, 0.7f * sd + 0.3f * f.sigma[i]);
    }
    f.batch.clear();
}

std::vector<Stroke> Sampler::strokesOf(const Ticket& ticket) const {
    std::vector<Stroke> strokes;
    if (ticket.family < 0 || ticket.family >= int(families_.size())) return strokes;
    const Family& f = families_[std::size_t(ticket.family)];
    const std::size_t per = std::size_t(1 + 2 * f.points);
    if (ticket.genes.size() != per * std::size_t(f.strokes)) return strokes;
    for (int s = 0; s < f.strokes; ++s) {
        const float* g = &ticket.genes[std::size_t(s) * per];
        Stroke st;
        st.speed = g[0];
        for (int k = 0; k < f.points; ++k)
            st.points.push_back({g[1 + 2 * k], g[2 + 2 * k]});
        strokes.push_back(std::move(st));
    }
    return strokes;
}

}  // namespace solve
