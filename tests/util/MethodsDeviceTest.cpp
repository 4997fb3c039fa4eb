/*
 * Checks Methods::CheckPackageInstallation against several kinds of host: the development host,
 * none at all, a scripted list in this process and external programs. The helper asks the activity
 * for its package manager, asks that for the installed packages, then walks the list, reading each
 * name until one matches. Each object it receives is a handle that must be released, on success,
 * on failure and when the host throws. The tests therefore check the calls and releases as well as
 * the answer. A host bridge has to be installed in the engine before the call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "platform/host/HostBridge.h"
#include "platform/host/HostObjects.h"
#include "platform/host/HostPackages.h"
#include "platform/host/RecordingHost.h"
#include "support/QuietEngine.h"
#include "util/Methods.h"

namespace {

// The cast fails when another kind of object side is installed. Throwing then ends the test with a
// clear message in place of a null dereference.
eng::DevPackageHost& devPackages(eng::Engine& e) {
    auto* side = dynamic_cast<eng::DevPackageHost*>(e.service<eng::HostObjects>().side());
    if (!side) throw std::runtime_error("test: no development package manager");
    return *side;
}

TEST(MethodsDevice, TheDevHostListsTheGameAndTheGivenPackages) {
    eng::Engine e(test::quietConfig());
    eng::HostConfig c{.kind = eng::HostKind::Dev, .platform = eng::RunningPlatform::Android};
    c.packages = {"com.example.maps", "com.example.chat"};
    eng::HostBridge::install(e, c);
    struct Row {
        const char* id;
        bool installed;
    };
    const Row rows[] = {
        {eng::kGamePackageName, true},   {"com.example.maps", true},
        {"com.example.chat", true},      {"", false},
        {"com.example", false},           // a prefix is not the name
        {"COM.EXAMPLE.MAPS", false},      // ordinal comparison
        {"com.example.chat.pro", false},  // nor is a longer name
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(Methods::CheckPackageInstallation(r.id, e), r.installed);
        // Every host object of the walk is released, found or not.
        EXPECT_EQ(devPackages(e).liveObjects(), 0u);
    }
}

TEST(MethodsDevice, OffTheDeviceThePlatformErrorReachesTheCaller) {
    {
        // Without host objects the helper cannot tell "not installed" from "cannot ask", so it
        // throws and does not return false.
        eng::Engine e(test::quietConfig());  // no bridge at all
        EXPECT_THROW(Methods::CheckPackageInstallation(eng::kGamePackageName, e), eng::HostError);
    }
    {
        eng::Engine e(test::quietConfig());
        eng::HostBridge::install(e, eng::HostConfig{eng::HostKind::None});
        EXPECT_THROW(Methods::CheckPackageInstallation("", e), eng::HostError);
    }
    {
        // A host that takes the ad calls but offers no objects.
        eng::Engine e(test::quietConfig());
        eng::HostBridge::install(e, std::make_unique<test::RecordingHost>(),
                                 eng::RunningPlatform::Android);
        EXPECT_THROW(Methods::CheckPackageInstallation("", e), eng::HostError);
    }
}

// A package list that records each host step and can fail or shrink under the walk.
class ScriptedList : public eng::HostObjectSide {
  public:
    std::vector<std::string> names;
    std::vector<std::string> steps;
    // Index at which get throws; -1 means it never does.
    int failAtGet = -1;
    // Index after whose get the last name is dropped; -1 means the list keeps its size.
    int shrinkAfterGet = -1;
    // Handles given out and not yet released. Being empty after a walk shows that nothing leaked.
    std::set<eng::HostHandle> live;

    // Answers by method and target together, so a call on the wrong handle fails like an unknown
    // method. The manager is handle 1, the list is 2 and the entry at index i is 100 + i. Each
    // call is recorded before it is answered, so failed calls show up too.
    eng::HostResult invoke(eng::HostHandle target, std::string_view method,
                           const std::vector<eng::HostArg>& args) override {
        steps.push_back(std::string(method));
        if (method == "getPackageManager" && target == eng::kActivityHandle) return hand(1);
        if (method == "getInstalledPackages" && target == 1) return hand(2);
        if (method == "size" && target == 2) return static_cast<std::int32_t>(names.size());
        if (method == "get" && target == 2) {
            std::int32_t i = std::get<std::int32_t>(args.at(0));
            // Adds the index to the step just recorded, turning "get" into "get(1)".
            steps.back() += "(" + std::to_string(i) + ")";
            if (i == failAtGet) throw eng::HostError("host exception");
            // The handle is made only after the failure check, so a get that throws leaves no
            // entry to release.
            eng::HostResult r = hand(100 + i);
            if (i == shrinkAfterGet) names.pop_back();
            return r;
        }
        throw eng::HostError("no such method");
    }
    eng::HostResult readField(eng::HostHandle target, std::string_view field) override {
        steps.push_back(std::string(field));
        // Turns an entry handle back into its index: 101 reads names[1]. at() throws if the list
        // has shrunk past that entry.
        return names.at(static_cast<std::size_t>(target - 100));
    }
    void release(eng::HostHandle handle) noexcept override { live.erase(handle); }

  private:
    // Marks the handle as live before passing it on; release() takes the mark away.
    eng::HostObjectId hand(eng::HostHandle h) {
        live.insert(h);
        return {h};
    }
};

struct MethodsDeviceScripted : ::testing::Test {
    eng::Engine e{test::quietConfig()};
    ScriptedList* list = nullptr;
    void SetUp() override {
        // The recording host offers no objects of its own, so the scripted side is installed
        // separately after the bridge.
        eng::HostBridge::install(e, std::make_unique<test::RecordingHost>(),
                                 eng::RunningPlatform::Android);
        auto side = std::make_unique<ScriptedList>();
        // A plain pointer kept for the checks, taken before ownership moves to the engine. It is
        // valid only while the engine keeps this side.
        list = side.get();
        list->names = {"a", "b", "c"};
        eng::HostObjects::install(e, std::move(side));
    }
};

TEST_F(MethodsDeviceScripted, ThreeHostStepsPerPackageWithTheSizeAskedAnewEachTime) {
    EXPECT_TRUE(Methods::CheckPackageInstallation("b", e));
    EXPECT_EQ(list->steps,
              (std::vector<std::string>{"getPackageManager", "getInstalledPackages", "size",
                                        "get(0)", "packageName", "size", "get(1)", "packageName"}));
    list->steps.clear();
    EXPECT_FALSE(Methods::CheckPackageInstallation("z", e));
    // A full miss over three names costs 12 steps: the manager and the list, then size, get and
    // packageName for each entry, and one last size that ends the loop.
    EXPECT_EQ(list->steps.size(), 2u + 3u * 3u + 1u);
    EXPECT_TRUE(list->live.empty());
}

TEST_F(MethodsDeviceScripted, AListThatShrinksUnderTheWalkEndsItEarly) {
    // "c" disappears after the first get. The next size is 2, so the walk reads "a" and "b" and
    // stops without asking for index 2. A size remembered from the start would have led to a get
    // past the end.
    list->shrinkAfterGet = 0;
    EXPECT_FALSE(Methods::CheckPackageInstallation("c", e));
    EXPECT_EQ(std::count(list->steps.begin(), list->steps.end(), "packageName"), 2);
}

TEST_F(MethodsDeviceScripted, AHostExceptionMidWalkReachesTheCallerAndReleasesWhatWasHeld) {
    // When index 1 fails, the manager and the list are still held and must be released while the
    // exception passes through.
    list->failAtGet = 1;
    EXPECT_THROW(Methods::CheckPackageInstallation("c", e), eng::HostError);
    EXPECT_TRUE(list->live.empty());
}

// An exec host written in sh: records every line it gets and answers invoke / get requests
// for a list of two packages ("com.a", "com.b").
std::string shellPackageHost(const std::filesystem::path& log) {
    std::ostringstream s;
    // The greeting line is read first and not logged, so the log starts with the first request. A
    // release is logged but gets no reply. For the rest, the id is cut out and sent back with the
    // answer. The patterns expect "args" before "method" and "target" before "type", which holds
    // because nlohmann::json writes object keys in sorted order. Anything unmatched is answered
    // with ok false.
    s << "read hello; while read l; do echo \"$l\" >> '" << log.string() << "'; "
      << "case \"$l\" in *'\"type\":\"release\"'*) continue;; esac; "
      << "id=$(echo \"$l\" | sed 's/.*\"id\":\\([0-9]*\\).*/\\1/'); "
      << "case \"$l\" in "
      << "*getPackageManager*) v='{\"handle\":1}';; "
      << "*getInstalledPackages*) v='{\"handle\":2}';; "
      << "*'\"method\":\"size\"'*) v=2;; "
      << "*'\"args\":[0]'*'\"method\":\"get\"'*) v='{\"handle\":10}';; "
      << "*'\"args\":[1]'*'\"method\":\"get\"'*) v='{\"handle\":11}';; "
      << "*'\"target\":10'*'\"type\":\"get\"'*) v='\"com.a\"';; "
      << "*'\"target\":11'*'\"type\":\"get\"'*) v='\"com.b\"';; "
      << "*) echo \"{\\\"type\\\":\\\"reply\\\",\\\"id\\\":$id,\\\"ok\\\":false}\"; continue;; "
      << "esac; "
      << "echo \"{\\\"type\\\":\\\"reply\\\",\\\"id\\\":$id,\\\"ok\\\":true,\\\"value\\\":$v}\"; "
      << "done";
    return s.str();
}

TEST(MethodsDevice, AnExecHostAnswersThroughInvokeGetAndRelease) {
    // The process id keeps test programs running at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("brimful-packages-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto log = dir / "lines.txt";
    {
        eng::Engine e(test::quietConfig());
        eng::HostConfig c{.kind = eng::HostKind::Exec,
                          .command = shellPackageHost(log),
                          .platform = eng::RunningPlatform::Android};
        eng::HostBridge::install(e, c);
        EXPECT_TRUE(Methods::CheckPackageInstallation("com.b", e));
        // "com.c" is not in the list, so this second walk visits both entries.
        EXPECT_FALSE(Methods::CheckPackageInstallation("com.c", e));
    }
    // Read after the engine's scope has closed, so the releases of both walks have been sent.
    std::ifstream in(log);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(nlohmann::json::parse(l));
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(lines.empty());
    // Target 0 is the activity, where each walk starts.
    EXPECT_EQ(lines[0], (nlohmann::json{{"type", "invoke"},
                                        {"id", 1},
                                        {"target", 0},
                                        {"method", "getPackageManager"},
                                        {"args", nlohmann::json::array()}}));
    EXPECT_EQ(lines[1]["args"], nlohmann::json::array({0}));
    int releases = 0;
    for (const auto& l : lines)
        releases += l["type"] == "release";
    // First walk: the two entries, the list, the manager; second walk: the same.
    EXPECT_EQ(releases, 8);
}
#ifdef BRIMFUL_DEVHOST
// Built only when the path of the host program is defined. The package comes from a command-line
// option, while the game's own name is listed without one.
TEST(MethodsDevice, TheDevelopmentHostProgramListsTheGameAndItsPackageOptions) {
    eng::Engine e(test::quietConfig());
    eng::HostConfig c{
        .kind = eng::HostKind::Exec,
        .command = std::string(BRIMFUL_DEVHOST) + " --no-console --package com.example.maps",
        .platform = eng::RunningPlatform::Android};
    eng::HostBridge::install(e, c);
    EXPECT_TRUE(Methods::CheckPackageInstallation(eng::kGamePackageName, e));
    EXPECT_TRUE(Methods::CheckPackageInstallation("com.example.maps", e));
    EXPECT_FALSE(Methods::CheckPackageInstallation("", e));
}
#endif

}  // namespace
