// Runs the brimful executable headless, as a tool driving it from outside would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// A code of -1 means that no exit code could be had; err holds what the run wrote to standard
// error.
struct RunResult {
    int code = -1;
    std::string err;
};

// The process id keeps test processes that run side by side out of each other's folders, and
// leftovers under the same name are cleared first. The caller removes the folder at its end, which
// a failed ASSERT skips.
fs::path tempDir(const std::string& name) {
    fs::path d =
        fs::temp_directory_path() / ("brimful-app-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

RunResult brimful(const std::string& args, const fs::path& dir) {
    // The command goes through the shell, so args is split at spaces and may hold redirections of
    // its own. Each run overwrites stderr.txt, which is why it is read back before returning.
    std::string cmd = std::string(BRIMFUL_EXE) + " " + args + " 2>" + (dir / "stderr.txt").string();
    int status = std::system(cmd.c_str());
    RunResult r;
    // The value from system is a wait status, not the exit code. The code can be taken out of it
    // only when the process exited normally.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir / "stderr.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

std::vector<Json> readLines(const fs::path& f) {
    std::vector<Json> out;
    std::ifstream in(f);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(Json::parse(line));
    return out;
}

}  // namespace

TEST(Automation, FixtureRunWritesTraceAndSnapshot) {
    fs::path d = tempDir("fixture");
    // The stream is a temporary, so the script is written out and closed at the end of this
    // statement, before the program starts.
    std::ofstream(d / "script.jsonl")
        << R"({"frame":3,"message":{"object":"Canvas","method":"Nope"}})"
        << "\n";
    RunResult r =
        brimful("--headless --scene " + std::string(BRIMFUL_TEST_SCENES) +
                    "/automation.json --frames 10 --trace " + (d / "t.json").string() +
                    " --snapshot " + (d / "s.json").string() + " --script " +
                    (d / "script.jsonl").string() + " --data-dir " + (d / "data").string(),
                d);
    ASSERT_EQ(r.code, 0) << r.err;

    auto trace = readLines(d / "t.json");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front()["event"], "scene");
    EXPECT_EQ(trace.front()["name"], "AutomationFixture");
    EXPECT_EQ(trace.front()["index"], -1);
    // These flags show that the events were there at all; without them the checks inside the loop
    // would pass on a trace that lacks both.
    bool sawMessage = false, sawLog = false;
    for (auto& l : trace) {
        ASSERT_TRUE(l.contains("frame") && l.contains("time")) << l.dump();
        if (l["event"] == "message") {
            sawMessage = true;
            // The script asks for frame 3, and the trace must record the message on that very
            // frame.
            EXPECT_EQ(l["frame"], 3);
        }
        if (l["event"] == "log" && l["level"] == "error") {
            sawLog = true;
            EXPECT_EQ(l["shown"], true);
        }
    }
    EXPECT_TRUE(sawMessage);
    EXPECT_TRUE(sawLog) << "the undelivered message is logged";

    Json s = Json::parse(std::ifstream(d / "s.json"));
    EXPECT_EQ(s["scene"]["name"], "AutomationFixture");
    EXPECT_EQ(s["time"]["frame"], 9) << "frames 0..9 ran";
    ASSERT_EQ(s["objects"].size(), 3u);
    // The snapshot is read by position, so the order of objects and children in the scene file
    // matters here.
    const Json& level = s["objects"][1];
    EXPECT_EQ(level["path"], "/Level");
    EXPECT_EQ(level["tag"], "GlassParent");
    EXPECT_EQ(level["layer"], "Default");
    EXPECT_NEAR(level["eulerAngles"][2].get<double>(), 30.0, 1e-3);
    const Json& hidden = level["children"][1];
    // The child is switched off itself, so it is inactive in the hierarchy as well.
    EXPECT_EQ(hidden["activeSelf"], false);
    EXPECT_EQ(hidden["activeInHierarchy"], false);
    // A half unit turned by the parent's 30 degrees keeps 0.5 * 0.866 = 0.433 of its height, so
    // the world height is 2.433. An unturned offset would give 2.5.
    EXPECT_NEAR(level["children"][0]["position"][1].get<double>(), 2.0 + 0.5 * std::cos(M_PI / 6),
                1e-4);
    fs::remove_all(d);
}

TEST(Automation, RejectsBadScriptsAndOptionsWithTheirPlace) {
    fs::path d = tempDir("bad");
    struct Case {
        const char* line;
        const char* expect;
    };
    // Each case pairs one bad script line with the start of the message it must cause, including
    // the line number.
    const Case cases[] = {
        {R"({"frame":1,"pointer":"sideways","world":[0,0]})", "line 2: pointer is"},
        {R"({"frame":1,"pointer":"down"})", "line 2: pointer down and move need"},
        {R"({"frame":"x","key":"Delete"})", "line 2: a line needs a whole \"frame\""},
        {R"({"frame":1,"key":"Hyper"})", "line 2: unknown key name"},
        {R"({"frame":1,"draw":[[0,0]]})", "line 2: draw needs at least two points"},
        {R"({"frame":1,"focus":"away"})", "line 2: \"focus\" is true or false"},
        {R"({"frame":1,"click":"/A","key":"Delete"})", "line 2: a line holds exactly one"},
        {R"(not json)", "line 2: not JSON"},
    };
    for (const Case& c : cases) {
        std::ofstream(d / "s.jsonl") << R"({"frame":0,"key":"Delete"})"
                                     << "\n"
                                     << c.line << "\n";
        RunResult r = brimful("--headless --script " + (d / "s.jsonl").string() + " --data-dir " +
                                  (d / "data").string(),
                              d);
        // Only failure as such is asked for here; the exact exit code has a test of its own below.
        EXPECT_NE(r.code, 0) << c.line;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
    }
    RunResult r = brimful("--headless --frobnicate", d);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("frobnicate"), std::string::npos) << r.err;
    r = brimful("--headless --scene NoSuchScene --data-dir " + (d / "data").string(), d);
    EXPECT_NE(r.code, 0);
    fs::remove_all(d);
}

TEST(Automation, EveryBadCommandLineExitsWithTwo) {
    fs::path d = tempDir("options");
    // The list covers unknown options, values that are no number or out of range, a missing value,
    // unknown names, a script file that does not exist and a bad option of the verify command.
    const char* bad[] = {"--frobnicate",    "--frames abc",
                         "--frames -1",     "--scene",
                         "--seed x",        "--orientation sideways",
                         "--host-store XX", "--script /nonexistent/s.jsonl",
                         "verify --nope"};
    for (const char* args : bad) {
        RunResult r = brimful(std::string("--headless ") + args, d);
        EXPECT_EQ(r.code, 2) << args << ": " << r.err;
        EXPECT_FALSE(r.err.empty()) << args << " says why";
    }
    // The shell handles the redirection, which keeps the printed text out of the test's own
    // output.
    EXPECT_EQ(brimful("--help >/dev/null", d).code, 0);
    EXPECT_EQ(brimful("--version >/dev/null", d).code, 0);
    fs::remove_all(d);
}

TEST(Automation, TheTerminalShowsDebugLinesOnlyWhenAsked) {
    fs::path d = tempDir("verbose");
    // Starting at scene 1 passes through the boot scene, which is where the debug lines come from;
    // one frame is enough.
    const std::string run = "--headless --scene 1 --frames 1 --data-dir " + (d / "data").string();
    // The facade logs debug lines as the boot scene is built.
    RunResult quiet = brimful(run, d);
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("[debug]"), std::string::npos) << quiet.err;
    // The leading space matters, because the flag is appended directly to the command line.
    for (const char* flag : {" --verbose", " --log-all"}) {
        RunResult loud = brimful(run + flag, d);
        ASSERT_EQ(loud.code, 0) << loud.err;
        EXPECT_NE(loud.err.find("[debug] awake()"), std::string::npos) << flag << loud.err;
    }
    fs::remove_all(d);
}

// An output that cannot be written fails the run (a full device, a folder that does not exist),
// and no folder is made for it.
TEST(Automation, AnOutputThatCannotBeWrittenExitsWithTwo) {
    fs::path d = tempDir("outputs");
    const std::string run = "--headless --scene " + std::string(BRIMFUL_TEST_SCENES) +
                            "/automation.json --frames 2 --data-dir " + (d / "data").string();
    // Several levels are missing, so that checking the topmost one afterwards shows whether
    // folders were created along the way.
    const std::string missing = (d / "no" / "such" / "folder" / "out").string();
    // On Linux /dev/full opens normally and fails only when data is written, so these cases need
    // the result of the write to be checked. The missing folder fails earlier, when the file is
    // opened.
    for (const std::string& out : std::vector<std::string>{
             "--screenshot /dev/full", "--trace /dev/full", "--timing /dev/full",
             "--snapshot /dev/full", "--screenshot " + missing + ".png"}) {
        RunResult r = brimful(run + " " + out, d);
        EXPECT_EQ(r.code, 2) << out << ": " << r.err;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << out << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(d / "no"));
    fs::remove_all(d);
}

// The start scene's load happens before the first frame; the timing report has it as an entry.
TEST(Automation, TheTimingReportIncludesTheFirstLoad) {
    fs::path d = tempDir("timing");
    RunResult r = brimful("--headless --scene " + std::string(BRIMFUL_TEST_SCENES) +
                              "/automation.json --frames 3 --timing " + (d / "t.json").string() +
                              " --data-dir " + (d / "data").string(),
                          d);
    ASSERT_EQ(r.code, 0) << r.err;
    Json t = Json::parse(std::ifstream(d / "t.json"));
    // Three frames were asked for, and the load before them adds one entry.
    EXPECT_EQ(t["frames"], 4) << "the load and three frames";
    // Both series must have four entries, otherwise the same index would mean different frames in
    // each.
    EXPECT_EQ(t["perFrame"]["frameMs"].size(), 4u);
    EXPECT_EQ(t["perFrame"]["objects"].size(), 4u) << "figures line up with the frames";
    fs::remove_all(d);
}

TEST(Automation, ScreenshotOfTheShowcaseScene) {
    fs::path d = tempDir("shot");
    RunResult r = brimful("--headless --scene " + std::string(BRIMFUL_TEST_SCENES) +
                              "/showcase.json --frames 1 --screenshot " + (d / "s.png").string() +
                              " --data-dir " + (d / "data").string(),
                          d);
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream png(d / "s.png", std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    // A PNG file starts with a byte that is not a letter, followed by the letters PNG, so the
    // comparison skips the first byte.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_GT(fs::file_size(d / "s.png"), 10000u) << "a picture with content";
    fs::remove_all(d);
}

TEST(Automation, StartSceneAfterBootCountsFramesFromIt) {
    fs::path d = tempDir("start");
    std::ofstream(d / "s.jsonl") << R"({"frame":0,"message":{"object":"Nobody","method":"X"}})"
                                 << "\n";
    RunResult r = brimful("--headless --scene 1 --frames 3 --script " + (d / "s.jsonl").string() +
                              " --trace " + (d / "t.json").string() + " --snapshot " +
                              (d / "snap.json").string() + " --data-dir " + (d / "data").string(),
                          d);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<Json> scenes;
    // A value that no check expects, so a message missing from the trace cannot pass for one on
    // frame 0.
    long long messageFrame = -999;
    for (auto& l : readLines(d / "t.json")) {
        if (l["event"] == "scene") scenes.push_back(l);
        if (l["event"] == "message" && l["object"] == "Nobody") messageFrame = l["frame"];
    }
    // The run loads two scenes, Boot first and then the start scene.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "Boot");
    EXPECT_LT(scenes[0]["frame"].get<long long>(), -100) << "boot frames count negative";
    EXPECT_EQ(scenes[1]["name"], "1") << "a name wins over a build index";
    EXPECT_EQ(scenes[1]["index"], 3);
    // The start scene is loaded just before its first frame, which is number 0.
    EXPECT_EQ(scenes[1]["frame"], -1);
    EXPECT_EQ(messageFrame, 0) << "script frame 0 is the start scene's first frame";
    Json snap = Json::parse(std::ifstream(d / "snap.json"));
    // Three frames numbered from 0 end at 2, so the boot frames are not counted here either.
    EXPECT_EQ(snap["time"]["frame"], 2);
    fs::remove_all(d);
}
