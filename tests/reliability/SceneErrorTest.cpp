// A broken scene file given to the game stops it before play with one line naming the file, the
// object's path (through templates, by the names the objects get) and the field.
#include <gtest/gtest.h>

#include "GameProcess.h"

namespace reliability {
namespace {

// One scene text and the start of the message it must cause. The message is searched for as a
// substring, so a row may stop where the wording is not worth fixing: "byte " leaves the offset
// open.
struct Broken {
    const char* scene;
    const char* named;  // after "FILE: "
};

// An object placed from a template without a name of its own is called by the template's last
// part, so "level/Glass" under A gives /A/Glass. A template that is not found gives no name, hence
// /A/?. A type that is unknown is pointed at by its place in the array, components[0]. The last
// row is cut off inside the JSON, where no object path exists yet.
const Broken kBroken[] = {
    {R"({"objects":[{"name":"A","children":[{"name":"C","components":[
        {"type":"SpriteView","pixelsPerUnit":"many"}]}]}]})",
     R"(/A/C field "SpriteView.pixelsPerUnit": expected a number)"},
    {R"({"objects":[{"name":"A","children":[{"template":"level/Glass",
        "override":{"Nope":{"components":[]}}}]}]})",
     R"(/A/Glass field "override": no child "Nope")"},
    {R"({"objects":[{"name":"A","children":[{"template":"level/Tap","components":[
        {"type":"ParticleGenerator","particleForce":[0,"x",0]}]}]}]})",
     R"(/A/Tap field "ParticleGenerator.particleForce": expected numbers)"},
    {R"({"objects":[{"template":"level/Level","override":{"Canvas/LevelText":{"components":[
        {"type":"UiLabel","text":7}]}}}]})",
     R"(/Level/Canvas/LevelText field "UiLabel.text")"},
    {R"({"objects":[{"name":"A","children":[{"template":"../../scenes/1"}]}]})",
     R"(/A/? field "template": no template)"},
    {R"({"objects":[{"name":"A","components":[{"type":"NoSuchThing"}]}]})",
     R"(/A field "components[0]")"},
    {"{\"objects\":[{\"name\":\"A\",\n\"position\":[1,2,", "byte "},
};

TEST(SceneErrors, NameTheFileTheObjectAndTheFieldAndStopBeforePlay) {
    TempDir t("scene-errors");
    for (const Broken& b : kBroken) {
        SCOPED_TRACE(b.scene);
        const fs::path file = t.path / "broken.json";
        // The stream is a temporary, so the file is flushed and closed before the game starts.
        // Each row overwrites the previous one.
        std::ofstream(file) << b.scene;
        RunResult r = runGame({"--headless", "--scene", file.string(), "--frames", "2",
                               "--data-dir", (t.path / "data").string()},
                              t.path);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.output.find(file.string() + ": " + b.named), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace reliability
