// Saved progress that cannot be written: the game reports it in the log and the trace, naming
// the file, and plays on with the values in memory. Nothing in the way is moved or changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include "GameProcess.h"
#include "platform/prefs/PrefStore.h"

namespace reliability {
namespace {

struct Blocked {
    const char* name;
    // Makes the folder given as --data-dir unusable in its own way; returns that folder.
    fs::path (*block)(const fs::path& dir);
    bool asOtherUser;  // permissions do not stop root, so root runs the game as nobody
    int hintsAfter;    // the stock after one spend
};

fs::path readOnly(const fs::path& dir) {
    fs::create_directories(dir / "data");
    fs::permissions(dir / "data", fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    return dir / "data";
}

const Blocked kBlocked[] = {
    {"a file where the data folder should be",
     [](const fs::path& dir) {
         std::ofstream(dir / "data") << "someone else's file";
         return dir / "data";
     },
     false, 2},
    {"a folder where the preferences file should be",
     [](const fs::path& dir) {
         fs::create_directories(dir / "data" / "prefs.db" / "inside");
         return dir / "data";
     },
     false, 2},
    // Every write to /dev/full fails as on a full disk, without needing a small file system.
    {"a full disk",
     [](const fs::path& dir) {
         fs::create_directories(dir / "data");
         fs::create_symlink("/dev/full", dir / "data" / "prefs.db");
         return dir / "data";
     },
     false, 2},
    {"a read-only data folder", readOnly, true, 2},
    // Saved progress that can be read but not written is used, and left as it is.
    {"a read-only data folder and file",
     [](const fs::path& dir) {
         fs::create_directories(dir / "data");
         {
             eng::PrefStore store;
             store.open(dir / "data" / "prefs.db");
             store.setInt("_Hint", 7);
             store.setInt("2", 1);
             store.flush();
         }
         fs::permissions(dir / "data" / "prefs.db",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return readOnly(dir);
     },
     true, 6},
};

// What is in the way, names, kinds and bytes, to show the game left it alone.
std::string describe(const fs::path& p) {
    std::string out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        out += it->path().string() + (it->is_symlink() ? " link" : "") + "\n";
        if (!it->is_symlink() && it->is_regular_file()) out += readText(it->path()) + "\n";
    }
    if (fs::is_regular_file(p)) out += readText(p);
    return out;
}

TEST(BlockedSave, IsReportedInLogAndTraceAndPlayGoesOn) {
    for (const Blocked& b : kBlocked) {
        SCOPED_TRACE(b.name);
        std::vector<std::string> prefix;
        if (b.asOtherUser && ::geteuid() == 0) {
            if (!fs::exists("/usr/bin/setpriv")) continue;
            prefix = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        }
        TempDir t("blocked");
        fs::permissions(t.path, fs::perms::all);  // the trace and snapshot are written as nobody
        const fs::path data = b.block(t.path);
        const std::string before = describe(data);
        writeScript(t.path / "s.jsonl", {{{"frame", 3}, {"click", "/Level/Canvas/HintButton"}}});
        RunResult r =
            runGame({"--headless", "--scene", "1", "--host", "dev", "--frames", "60", "--script",
                     (t.path / "s.jsonl").string(), "--trace", (t.path / "t.jsonl").string(),
                     "--snapshot", (t.path / "snap.json").string(), "--data-dir", data.string()},
                    t.path, prefix);
        ASSERT_EQ(r.code, 0) << r.output;

        auto trace = traceLines(t.path / "t.jsonl");
        auto errors = events(trace, "prefsError");
        ASSERT_FALSE(errors.empty());
        const std::string text = errors.front()["text"];
        EXPECT_NE(text.find((data / "prefs.db").string()), std::string::npos) << text;
        bool logged = false;
        for (const Json& l : events(trace, "log"))
            logged |= l["text"] == text;
        EXPECT_TRUE(logged) << "the report is also a log line";
        EXPECT_NE(r.output.find(text), std::string::npos);

        // The hint was spent and counted although it could not be kept.
        Json snap = Json::parse(readText(t.path / "snap.json"));
        EXPECT_EQ(snap["time"]["frame"], 59);
        EXPECT_EQ(snap["preferences"]["_Hint"], b.hintsAfter);
        EXPECT_EQ(describe(data), before);
    }
}

}  // namespace
}  // namespace reliability

namespace reliability {
namespace {

TEST(DamagedSave, IsMovedAsideKeptAndReportedAndPlayGoesOnFromDefaults) {
    TempDir t("damaged");
    fs::create_directories(t.path / "data");
    std::string junk = "SQLite format 3";
    junk.push_back('\0');
    for (int i = 0; i < 3000; ++i)
        junk.push_back(static_cast<char>((i * 7919) % 251));
    std::ofstream(t.path / "data" / "prefs.db", std::ios::binary) << junk;
    writeScript(t.path / "s.jsonl", {{{"frame", 3}, {"click", "/Level/Canvas/HintButton"}}});
    RunResult r = runGame(
        {"--headless", "--scene", "1", "--frames", "30", "--script", (t.path / "s.jsonl").string(),
         "--trace", (t.path / "t.jsonl").string(), "--data-dir", (t.path / "data").string()},
        t.path);
    ASSERT_EQ(r.code, 0) << r.output;

    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(t.path / "data"))
        if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0)
            aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readText(aside[0]), junk) << "kept byte for byte";
    auto errors = events(traceLines(t.path / "t.jsonl"), "prefsError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["text"].get<std::string>().find(aside[0].filename().string()),
              std::string::npos)
        << errors[0]["text"];
    // From the default stock of 3, one spent, in the fresh file.
    bool wrote = false;
    for (const Json& w : events(traceLines(t.path / "t.jsonl"), "prefWritten"))
        wrote |= w["key"] == "_Hint" && w["value"] == 2;
    EXPECT_TRUE(wrote);
}

}  // namespace
}  // namespace reliability
