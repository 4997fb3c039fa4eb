// Hot paths of level play, each on its own: spawning a particle from its template, one frame
// of drawing (a point and a segment added to the stroke), the clear-path ray test over a field
// of strokes, a preferences read, and contact delivery in a pile of particles.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "BenchScenes.h"
#include "level/LineMaker.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/WorldVisuals.h"
#include "platform/scene/SceneLoader.h"

namespace bench {
namespace {

// A copy of the particle template with its creation steps, as a tap makes one each frame.
void BM_SpawnParticle(benchmark::State& state) {
    Game g("standard");
    std::vector<eng::Object*> made;
    made.reserve(1000);
    for (auto _ : state) {
        made.push_back(&g.e().scenes().instantiate("DynamicParticle"));
        if (made.size() == 1000) {
            state.PauseTiming();
            // Gone before the next step: a thousand drops in one spot would swamp it.
            for (eng::Object* o : made)
                g.e().destroyNow(*o);
            made.clear();
            g.e().runFrame();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SpawnParticle);

// One frame with the finger down and moving: the clear-path tests, one point and one segment
// (an object with its box) added to the stroke, on a scene where nothing else happens. The
// stroke is restarted every 100 points.
void BM_StrokeFrameAddingPointAndSegment(benchmark::State& state) {
    Game g("drawing");
    glm::vec2 p(-2.5f, 0.0f);
    int points = 0;
    auto restart = [&] {
        g.e().input().feedPointerUp();
        g.e().runFrame();
        for (eng::Object* o : g.e().findAllWithTag("Line"))
            if (!o->parent()) g.e().destroy(*o);
        g.e().runFrame();
        p = glm::vec2(-2.5f, 0.0f);
        g.e().input().feedPointerDown(g.screen(p));
        g.e().runFrame();
        points = 0;
    };
    restart();
    for (auto _ : state) {
        p.x += 0.05f;
        g.e().input().feedPointerMove(g.screen(p));
        g.e().runFrame();
        if (++points == 100) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_StrokeFrameAddingPointAndSegment);

// LineMaker::NoColliderBetween between random points over 30 resting strokes of 60 boxes.
void BM_NoColliderBetweenStrokeField(benchmark::State& state) {
    Game g("standard");
    auto* lm = g.e().find("GameManager")->get<LineMaker>();
    for (int s = 0; s < 30; ++s) {
        eng::Object& line = g.e().createObject("Line");
        line.setTag("Line");
        line.add<eng::Body2D>().setBodyType(eng::BodyType2D::Static);
        const float y = -4.0f + 0.27f * static_cast<float>(s);
        for (int k = 0; k < 60; ++k) {
            eng::Object& seg = g.e().createObject("Collider", &line);
            seg.setTag("Line");
            seg.setPosition({-2.7f + 0.09f * static_cast<float>(k),
                             y + 0.02f * static_cast<float>(k % 5), 0.0f});
            seg.add<eng::BoxShape2D>().setSize({0.09f, 0.1f});
        }
    }
    eng::Physics2D::install(g.e()).sync();
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> x(-2.7f, 2.7f), y(-4.8f, 4.8f);
    std::vector<std::pair<glm::vec2, glm::vec2>> rays(1024);
    for (auto& r : rays)
        r = {{x(rng), y(rng)}, {x(rng), y(rng)}};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& r = rays[i++ & 1023];
        benchmark::DoNotOptimize(lm->NoColliderBetween(r.first, r.second));
    }
}
BENCHMARK(BM_NoColliderBetweenStrokeField);

// A cached integer preference, as the game reads the level and hint counters.
void BM_PreferenceRead(benchmark::State& state) {
    Game g;
    const auto dir = std::filesystem::temp_directory_path() / "brimful_bench_prefs";
    std::filesystem::create_directories(dir);
    auto& prefs = g.e().addService(std::make_unique<eng::Preferences>(g.e(), dir / "prefs.db"));
    prefs.setInt("_Hint", 3);
    prefs.flush();
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.getInt("_Hint", 0));
}
BENCHMARK(BM_PreferenceRead);

// Contacts that begin in a step delivered to the particles' components, in the standard level
// while its 540 particles pour and pile up (frames 150 to 300). Time per step, from the physics
// service's own measurement; events per step as a counter.
void BM_ContactDeliveryPile(benchmark::State& state) {
    std::unique_ptr<Game> g;
    int frame = 300;
    double events = 0.0;
    for (auto _ : state) {
        if (frame == 300) {
            state.PauseTiming();
            g = std::make_unique<Game>("standard", true);
            for (frame = 0; frame < 150; ++frame)
                g->frame();
            state.ResumeTiming();
        }
        g->frame();
        ++frame;
        const eng::Physics2DStats s = eng::Physics2D::install(g->e()).stats();
        state.SetIterationTime(s.deliverMs / 1000.0);
        events += s.contactEvents;
    }
    state.counters["eventsPerStep"] = events / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ContactDeliveryPile)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
}  // namespace bench
