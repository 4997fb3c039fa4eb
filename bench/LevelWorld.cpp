// The standard level as bare Box2D beside the game running it: the same layout (read from the
// scene file), taps pouring one particle per frame each, strokes made from the script's points,
// the same world settings. The ratio of the two is the engine's and the game's overhead.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <unistd.h>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "BenchScenes.h"
#include "platform/automation/Script.h"
#include "platform/scene/SceneLoader.h"

namespace bench {

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kTapFrames = 135;  // 2.25 s at 60 frames per second
constexpr int kLevelFrames = 900;

struct Box {
    b2Vec2 center;
    b2Vec2 half;
    float angle = 0.0f;
};

// Boxes of one scene object and its children, in world units (rotation of the layout ignored:
// the bench scenes place their boxes unrotated).
void collectBoxes(const nlohmann::json& o, b2Vec2 origin, b2Vec2 scale, std::vector<Box>& out) {
    b2Vec2 pos = origin;
    b2Vec2 s = scale;
    if (o.contains("position"))
        pos += b2Vec2(o["position"][0].get<float>() * scale.x,
                      o["position"][1].get<float>() * scale.y);
    if (o.contains("scale"))
        s = b2Vec2(s.x * o["scale"][0].get<float>(), s.y * o["scale"][1].get<float>());
    for (const auto& c : o.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "BoxShape2D")
            out.push_back({pos, b2Vec2(0.5f * s.x, 0.5f * s.y)});
    for (const auto& k : o.value("children", nlohmann::json::array()))
        collectBoxes(k, pos, s, out);
}

// Call this after the last fixture is added, since Box2D recomputes the mass on each CreateFixture
// with a density. Box2D gives the inertia about the body's origin, so the part due to the centre's
// offset is taken off, the rest scaled by the mass ratio, and the offset part added back for the
// new mass. With mass 2, I 20 and cc 9, a new mass of 4 gives icm 4 and I 40.
void setMass(b2Body* b, float m) {
    b2MassData md;
    b->GetMassData(&md);
    const float cc = b2Dot(md.center, md.center);
    const float icm = md.mass > 0.0f ? (md.I - md.mass * cc) * (m / md.mass) : m * 1e-4f;
    md.I = icm + m * cc;
    md.mass = m;
    b->SetMassData(&md);
}

}  // namespace

struct RawLevel::Impl {
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::vector<b2Vec2> taps;
    // The world owns these bodies; the pointers last as long as it does.
    std::vector<b2Body*> startsDynamic;  // glass and obstacles: dynamic from the first release
    std::vector<eng::ScriptLine> draws;
    std::size_t nextDraw = 0;
    // The stroke being drawn: its points so far and how far along its polyline the finger is.
    std::vector<b2Vec2> points;
    // Points into draws, which must not grow or shrink once the constructor has filled it. Null
    // while no stroke is under way.
    const eng::ScriptLine* drawing = nullptr;
    float drawn = 0.0f;
    // Starts at -1 because step() increments it first, so the first step is frame 0.
    int frame = -1;
    // Frame of the first pour, or -1 until a stroke has been released.
    int pourStart = -1;
    // The fixed seed gives every run the same sequence of particle offsets.
    std::mt19937 rng{0};

    explicit Impl(const std::string& scene) {
        world.SetAllowSleeping(true);
        world.SetContinuousPhysics(true);
        std::ifstream in(scenePath(scene + ".json"));
        const nlohmann::json j = nlohmann::json::parse(in);
        for (const auto& o : j["objects"]) {
            const std::string name = o.value("name", "");
            // These objects give only a pour position and get no body, even if they have boxes.
            if (o.value("tag", "") == "Interactive") {
                taps.emplace_back(o["position"][0].get<float>(), o["position"][1].get<float>());
                continue;
            }
            std::vector<Box> boxes;
            collectBoxes(o, b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 1.0f), boxes);
            if (boxes.empty()) continue;
            const bool movesLater = name == "Glass" || o.value("tag", "") == "Obstacle";
            b2BodyDef def;
            def.type = b2_staticBody;
            // The body stays at the world origin and its boxes carry world coordinates, so an
            // object and its children become one rigid body.
            b2Body* body = world.CreateBody(&def);
            for (const Box& b : boxes) {
                b2PolygonShape shape;
                shape.SetAsBox(b.half.x, b.half.y, b.center, b.angle);
                b2FixtureDef fd;
                fd.shape = &shape;
                fd.friction = 0.4f;
                fd.density = 1.0f;
                body->CreateFixture(&fd);
            }
            if (movesLater) startsDynamic.push_back(body);
        }
        const eng::Script script = eng::Script::load(scenePath(scene + ".jsonl"));
        for (const auto& l : script.lines())
            if (l.kind == eng::ScriptLine::Kind::Draw) draws.push_back(l);
    }

    // The tiny random offset keeps successive particles from starting at exactly the same spot.
    void spawnParticle(b2Vec2 tap) {
        std::uniform_real_distribution<float> spread(-0.001f, 0.001f);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = tap + b2Vec2(spread(rng), spread(rng));
        def.fixedRotation = true;
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 0.08f;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.friction = 0.05f;
        fd.density = 1.0f;
        body->CreateFixture(&fd);
        setMass(body, 1.0f);
        // Box2D clears forces after a step, so this acts as a single push: 20 / 60, about 0.33
        // units per second downwards at mass 1. The mass has to be set first; the circle's own
        // mass from its density is only about 0.02, and the same force would push it some fifty
        // times harder.
        body->ApplyForceToCenter(b2Vec2(0.0f, -20.0f), true);
    }

    // Turns the gathered points into one body with a box per segment, then, on the first release
    // only, frees the waiting bodies and schedules the pour.
    void release() {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.bullet = true;
        b2Body* body = world.CreateBody(&def);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const b2Vec2 a = points[i - 1], b = points[i];
            const b2Vec2 ab = b - a;
            const float len = ab.Length();
            b2PolygonShape shape;
            // The minimum length keeps two coinciding points from making a box of no width. From
            // (0, 0) to (0.3, 0.4) the box is 0.5 long and 0.1 thick, centred on (0.15, 0.2) and
            // turned by about 0.93 radians.
            shape.SetAsBox(0.5f * std::max(len, 0.02f), 0.05f, 0.5f * (a + b),
                           std::atan2(ab.y, ab.x));
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.friction = 0.2f;
            fd.density = 1.0f;
            body->CreateFixture(&fd);
        }
        // Fewer than two points make no segment, so the empty body is removed. Such a release
        // still starts the pour below.
        if (body->GetFixtureList())
            setMass(body, 300.0f);
        else
            world.DestroyBody(body);
        points.clear();
        if (pourStart < 0) {
            // Set to the next frame because step() tests the pour right after drawStep(), in this
            // same frame.
            pourStart = frame + 1;
            for (b2Body* b : startsDynamic) {
                // Changing the type makes Box2D recompute the mass, so these bodies weigh their
                // box area times the density of 1.
                b->SetType(b2_dynamicBody);
                b->SetAwake(true);
            }
        }
    }

    // The finger along the stroke, as the script moves it: one point per frame.
    void drawStep() {
        if (drawing) {
            // The distance is counted from the stroke's start and walked again each frame. On
            // points (0, 0), (1, 0), (1, 1) a distance of 1.5 uses up the first segment and leaves
            // 0.5 on the second, giving (1, 0.5). Once the distance exceeds the whole length, the
            // stroke is released with the points gathered so far.
            drawn += drawing->speed * kDt;
            float left = drawn;
            const auto& pts = drawing->points;
            bool done = true;
            b2Vec2 at(pts.back().x, pts.back().y);
            for (std::size_t i = 1; i < pts.size(); ++i) {
                const float len = glm::length(pts[i] - pts[i - 1]);
                if (left <= len) {
                    const glm::vec2 p = pts[i - 1] + (pts[i] - pts[i - 1]) * (left / len);
                    at = b2Vec2(p.x, p.y);
                    done = false;
                    break;
                }
                left -= len;
            }
            if (done) {
                drawing = nullptr;
                release();
            } else {
                points.push_back(at);
            }
        }
        // Tested after the current stroke has advanced, so a stroke that starts here gets its
        // first point on the next frame, one frame's travel from its beginning. At most one stroke
        // starts per frame.
        if (nextDraw < draws.size() && draws[nextDraw].frame <= frame) {
            drawing = &draws[nextDraw++];
            drawn = 0.0f;
        }
    }

    void step() {
        ++frame;
        drawStep();
        // The window holds exactly kTapFrames frames: a release in frame 50 pours in frames 51 to
        // 185. Particles are made before world.Step, so they already move in the frame that makes
        // them; Box2D allows no body to be created during a step.
        if (pourStart >= 0 && frame >= pourStart && frame < pourStart + kTapFrames)
            for (b2Vec2 t : taps)
                spawnParticle(t);
        world.Step(kDt, 8, 3);
    }
};

RawLevel::RawLevel(const std::string& scene) : impl_(std::make_unique<Impl>(scene)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
RawLevel::~RawLevel() = default;
void RawLevel::frame() {
    impl_->step();
}
int RawLevel::bodyCount() const {
    return impl_->world.GetBodyCount();
}

namespace {

double runGame(const std::string& scene) {
    Game g(scene, true);
    // The clock starts after the scene and script are loaded, so only the frames are timed.
    // runRaw() does the same, which keeps the two comparable.
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kLevelFrames; ++f)
        g.frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double runRaw(const std::string& scene, int* bodies = nullptr) {
    RawLevel raw(scene);
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kLevelFrames; ++f)
        raw.frame();
    if (bodies) *bodies = raw.bodyCount();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole standard level (900 frames, 15 s of game time), in the game.
void BM_StandardLevelGame(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(runGame("standard"));
    // The 15 seconds are kLevelFrames at 60 frames per second, so the two must change together. As
    // a rate it is divided by the manual time: a level played in 3 seconds reports 5.
    state.counters["realTimeFactor"] = benchmark::Counter(
        15.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StandardLevelGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same level as bare Box2D.
void BM_StandardLevelRawBox2D(benchmark::State& state) {
    int bodies = 0;
    for (auto _ : state)
        state.SetIterationTime(runRaw("standard", &bodies));
    state.counters["bodies"] = bodies;
    state.counters["realTimeFactor"] = benchmark::Counter(
        15.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StandardLevelRawBox2D)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Both in one iteration: gameOverRaw is the game's wall time over the bare physics' for the level.
void BM_StandardLevelGameOverRaw(benchmark::State& state) {
    // These sums leave out loading, while the benchmark's own reported time includes it for both
    // runs.
    double game = 0.0, raw = 0.0;
    for (auto _ : state) {
        game += runGame("standard");
        raw += runRaw("standard");
    }
    state.counters["gameMs"] = 1000.0 * game / static_cast<double>(state.iterations());
    state.counters["rawMs"] = 1000.0 * raw / static_cast<double>(state.iterations());
    state.counters["gameOverRaw"] = raw > 0.0 ? game / raw : 0.0;
}
BENCHMARK(BM_StandardLevelGameOverRaw)->Unit(benchmark::kMillisecond)->Iterations(1);

// Resident memory now, in megabytes.
double residentMb() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0.0, resident = 0.0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The standard level loaded 20 times in one engine, 300 frames each (the pour and the strokes):
// resident memory after the first run and after the last.
void BM_StandardLevelReloads(benchmark::State& state) {
    double first = 0.0, last = 0.0;
    for (auto _ : state) {
        Game g("standard", false);
        for (int r = 0; r < 20; ++r) {
            g.e().scenes().loadFileNow(scenePath("standard.json"));
            // A new script for each run replays the input from its start. The Game is built
            // without one, so its own frame() is not used here.
            eng::Script script = eng::Script::load(scenePath("standard.jsonl"));
            script.worldToScreen = [&g](glm::vec2 w) { return g.screen(w); };
            for (int f = 0; f < 300; ++f) {
                script.feed(g.e());
                g.e().runFrame();
            }
            // Taken after a complete run, so memory the engine keeps from its first play counts as
            // the baseline, and growthMb covers the 19 runs after it.
            if (r == 0) first = residentMb();
            last = residentMb();
        }
    }
    state.counters["firstMb"] = first;
    state.counters["lastMb"] = last;
    state.counters["growthMb"] = last - first;
}
BENCHMARK(BM_StandardLevelReloads)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace bench
