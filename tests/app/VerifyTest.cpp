// `brimful verify` through the executable, as CI runs it: real levels are won by their hints, a
// level its hint cannot win fails the run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Report {
    int code = -1;
    std::vector<std::string> lines;
};

Report verify(const std::string& args) {
    fs::path out =
        fs::temp_directory_path() / ("brimful-verify-test-" + std::to_string(::getpid()) + ".txt");
    std::string cmd = std::string(BRIMFUL_EXE) + " verify " + args + " >" + out.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    Report r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("level ", 0) == 0 || line.find(" passed, ") != std::string::npos)
            r.lines.push_back(line);
    fs::remove(out);
    return r;
}

const std::regex kWon(
    R"(level (\S+): won at frame (\d+), ([0-3]) stars, ink left (\d+) %, (\d+) particles emitted, (\d+) hint strokes?, glass moved (\d+\.\d+), turned (\d+\.\d)°)");

}  // namespace

TEST(Verify, HintsWinTheFirstLevelsWithFrameStarsInkAndParticles) {
    Report r = verify("1 2");
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.code, 0);
    for (int i = 0; i < 2; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(r.lines[i], m, kWon)) << r.lines[i];
        EXPECT_EQ(m[1].str(), std::to_string(i + 1));
        const int frame = std::stoi(m[2]), stars = std::stoi(m[3]), ink = std::stoi(m[4]);
        // The 71st particle cannot come before 71 have left the tap, one a frame.
        EXPECT_GT(frame, 71);
        EXPECT_LT(frame, 20 * 60);
        EXPECT_GE(stars, 2) << "a first level's hint is cheap in ink";
        EXPECT_GT(ink, 50);
        EXPECT_LE(ink, 100);
        EXPECT_GE(std::stoi(m[5]), 71);
        EXPECT_EQ(std::stoi(m[6]), 1);
        // The glass of a first level stands on the floor or a shelf and is meant to stay there.
        EXPECT_LE(std::stof(m[7]), 0.05f);
        EXPECT_LE(std::stof(m[8]), 2.0f);
    }
    EXPECT_EQ(r.lines[2], "2 passed, 0 failed");
}

TEST(Verify, ALevelItsHintCannotWinFailsTheRun) {
    Report r = verify(std::string(BRIMFUL_TEST_SCENES) + "/level/unwinnable.json 1 99");
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.lines[0].find(": FAILED, not won in 1200 frames (0 particles in the glass)"),
              std::string::npos)
        << r.lines[0];
    EXPECT_TRUE(std::regex_match(r.lines[1], kWon)) << r.lines[1];
    EXPECT_EQ(r.lines[2], "level 99: FAILED, could not be started");
    EXPECT_EQ(r.lines[3], "1 passed, 2 failed");
}
