// --record: the pointer input of a run, written as an input script, replays headless to the same
// end, whether the recorded run was headless or a window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/TestFile.h"

namespace fs = std::filesystem;

namespace {

using test::testFile;

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int run(const std::string& env, const std::string& args, const fs::path& log) {
    std::string cmd =
        env + " " + std::string(BRIMFUL_EXE) + " " + args + " >" + log.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int particlesInGlass(const fs::path& snapshot) {
    std::smatch m;
    const std::string state = readText(snapshot);
    if (!std::regex_search(state, m, std::regex(R"("trigCont":\s*(\d+))"))) return -1;
    return std::stoi(m[1]);
}

// Level 1's hint drawn by a finger, then a tap on empty space: presses, a path, releases.
const char* kStroke =
    "{\"frame\":5,\"draw\":[[-2.85,-1.3],[-0.8,-1.85],[0.95,-2.3]],\"speed\":8}\n"
    "{\"frame\":300,\"pointer\":\"down\",\"world\":[0,0]}\n"
    "{\"frame\":302,\"pointer\":\"up\",\"world\":[0.5,0.5]}\n";

struct Recorded {
    const char* name;
    const char* env;      // how the recorded run is shown
    const char* options;  // the recorded run's own options
};

class RecordReplay : public ::testing::TestWithParam<Recorded> {};

}  // namespace

TEST_P(RecordReplay, TheRecordingReplaysHeadlessToTheSameWin) {
    const fs::path dir = testFile("-dir");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path input = dir / "input.jsonl", rec = dir / "rec.jsonl", log = dir / "log.txt";
    std::ofstream(input) << kStroke;

    ASSERT_EQ(run(GetParam().env,
                  std::string(GetParam().options) + " --scene 1 --frames 320 --data-dir " +
                      (dir / "a").string() + " --script " + input.string() + " --record " +
                      rec.string() + " --snapshot " + (dir / "a.json").string(),
                  log),
              0)
        << readText(log);
    const std::string script = readText(rec);
    EXPECT_NE(script.find("\"pointer\":\"down\""), std::string::npos) << script;
    EXPECT_NE(script.find("\"pointer\":\"up\""), std::string::npos) << script;

    ASSERT_EQ(run("",
                  "--headless --scene 1 --frames 320 --data-dir " + (dir / "b").string() +
                      " --script " + rec.string() + " --snapshot " + (dir / "b.json").string(),
                  log),
              0)
        << readText(log);
    const int recorded = particlesInGlass(dir / "a.json");
    EXPECT_GE(recorded, 71);
    EXPECT_EQ(particlesInGlass(dir / "b.json"), recorded);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecordReplay,
    ::testing::Values(Recorded{"Headless", "", "--headless"},
                      // A window paced by the clock: its frames are fixed steps while recording.
                      Recorded{"Window", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Record, AnUnwritableRecordingIsRefusedBeforeTheRun) {
    const fs::path log = testFile(".log");
    EXPECT_EQ(run("", "--headless --frames 1 --record /nonexistent-dir/rec.jsonl", log), 2);
    EXPECT_NE(readText(log).find("cannot write the recording /nonexistent-dir/rec.jsonl"),
              std::string::npos)
        << readText(log);
}
