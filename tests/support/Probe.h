/*
 * Components append "label:step" to one list that outlives engines and scenes, which lets a test
 * check the order of steps across a scene change. A test clears probeSteps() before it relies on
 * the contents. The type can be used in a scene file once registerType has run on that engine's
 * registry.
 */
#pragma once
// A registered test component for scene-file tests: records steps into a process-wide list.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace test {

inline std::vector<std::string>& probeSteps() {
    static std::vector<std::string> steps;
    return steps;
}

class Probe : public eng::Component {
  public:
    std::string label;
    int count = 0;
    // Scene time in seconds at which loadTarget is loaded; negative means no load.
    float loadAfter = -1.0f;
    int loadTarget = -1;
    eng::Ref<eng::Object> peer;
    int hidden = 0;  // registered as a non-public field

    void onCreate() override {
        // With label "a" and a peer named "B" this records "a:create:peer=B", so a test can see
        // whether references are already filled in at creation.
        probeSteps().push_back(label + ":create" + (peer ? ":peer=" + peer->name() : ""));
    }
    void onStart() override { probeSteps().push_back(label + ":start"); }
    void onFrame() override {
        if (loadAfter >= 0 && engine().time().sceneTime() >= loadAfter) {
            // Cleared before the load so that later frames do not ask for it again.
            loadAfter = -1;
            engine().scenes().load(loadTarget);
        }
    }
    void onDestroy() override { probeSteps().push_back(label + ":destroy"); }
    void Ping() { probeSteps().push_back(label + ":ping"); }
    void Hear(const std::string& arg) { probeSteps().push_back(label + ":hear:" + arg); }

    static void registerType(eng::Registry& r) {
        r.add<Probe>("Probe")
            .field("label", &Probe::label)
            .field("count", &Probe::count)
            .field("loadAfter", &Probe::loadAfter)
            .field("loadTarget", &Probe::loadTarget)
            .field("peer", &Probe::peer)
            .field("hidden", &Probe::hidden, false)
            .method("Ping", &Probe::Ping)
            .receiver("Hear", &Probe::Hear);
    }
};

}  // namespace test
