/*
 * Preferences are written, flushed, reopened and damaged on real SQLite files, and the tests check
 * both what a store holds in memory and what has reached the disk. Each test works in its own
 * temporary folder, and the file's state is read by opening a second store on it, while a recorder
 * collects the events of the store under test. Some tests fork child processes, either to kill one
 * in the middle of its work or to let two compete for the same file. Parameterised tables supply
 * damaged files, timing sequences and blocked locations. Scopes matter throughout, because
 * destroying a store writes what is still pending.
 */
#include "platform/prefs/PrefStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<std::string, std::int32_t>>;

// A file that cannot be opened gives an empty string, not an error, so callers that depend on the
// content check for it.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode and truncation make the file hold exactly these bytes, with nothing left from longer
// earlier content.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this helper; the
// calling test carries on with its failure recorded.
void runSql(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    // The message is copied before SQLite's buffer is freed, and the database is closed before the
    // result is asserted, so a failing statement leaves no open handle.
    const std::string message = err != nullptr ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Everything a store reported, for checking what it said and when.
struct Recorder {
    std::vector<std::string> errors;
    std::vector<std::string> log;
    std::vector<std::pair<std::size_t, bool>> flushes;

    // The callbacks capture this recorder's address, so it must neither move nor be destroyed
    // while a store can still call them. Keys and messages arrive as views and are copied into
    // strings.
    PrefEvents events() {
        PrefEvents e;
        e.error = [this](std::string_view m) { errors.emplace_back(m); };
        e.wrote = [this](std::string_view k, std::int32_t v) {
            log.push_back("wrote " + std::string(k) + "=" + std::to_string(v));
        };
        e.flushed = [this](std::size_t keys, bool ok) { flushes.emplace_back(keys, ok); };
        e.erasedAll = [this] { log.emplace_back("erasedAll"); };
        return e;
    }
};

class PrefStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, which is why it gets the writable buffer
        // of a local string; the final folder name is then read back from it.
        std::string name = (fs::temp_directory_path() / "brimful-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
        file_ = dir_ / "prefs.db";
    }

    void TearDown() override {
        // The error_code overloads keep a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        // Tests may leave folders without write permission behind.
        for (auto it = fs::recursive_directory_iterator(dir_, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Permissions are given back while the iterator stands on the folder, before it is
            // incremented and tries to enter it.
            if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
        }
        fs::remove_all(dir_, ec);
    }

    // What a store opened now on the file sees, and what it complained about.
    Pairs onDisk(std::vector<std::string>* errors = nullptr) const {
        // Declared outside the inner scope so that it outlives the reader, and errors are copied
        // only after the reader is destroyed. The reader is a full store: opening a damaged file
        // here would move it aside just as in the game, so tests look at the damage before calling
        // this.
        Recorder rec;
        Pairs values;
        {
            PrefStore reader;
            reader.setEvents(rec.events());
            reader.open(file_);
            values = reader.all();
        }
        if (errors != nullptr) *errors = rec.errors;
        return values;
    }

    // Lists databases that were moved aside. Their SQLite side files are left out, so that one
    // moved database counts as one.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("prefs.db.corrupt-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm") && !name.ends_with("-journal")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(PrefStoreTest, KeepsValuesAcrossReopenFlushedOrNot) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // Neither folder exists yet, so a successful open shows that missing parents are created.
    file_ = dir_ / "nested" / "folder" / "prefs.db";
    Recorder rec;
    {
        PrefStore store;
        store.setEvents(rec.events());
        ASSERT_TRUE(store.open(file_));
        EXPECT_FALSE(store.hasKey("volume"));
        EXPECT_EQ(store.getInt("volume", 42), 42);

        store.setInt("volume", 7);
        store.setInt("min", kMin);
        store.setInt("max", kMax);
        // A second value for a key that is still pending: the later one must win both in memory
        // and in the file.
        store.setInt("volume", 8);
        EXPECT_TRUE(store.hasKey("volume"));
        EXPECT_EQ(store.getInt("volume", 42), 8);
        EXPECT_TRUE(store.flush());
        store.setInt("level", 3);  // left for the destructor to write
    }
    EXPECT_TRUE(rec.errors.empty());

    std::vector<std::string> errors;
    // The pairs are expected in key order, not in the order they were set.
    EXPECT_EQ(onDisk(&errors), (Pairs{{"level", 3}, {"max", kMax}, {"min", kMin}, {"volume", 8}}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefStoreTest, ReportsWritesAndErasesAsTheyReachTheFile) {
    Recorder rec;
    PrefStore store;
    store.setEvents(rec.events());
    ASSERT_TRUE(store.open(file_));
    store.setInt("a", 1);
    store.setInt("b", 2);
    ASSERT_TRUE(store.flush());
    // Setting a key to the value it already has must not mark it as changed; otherwise the next
    // flush would write and report b again.
    store.setInt("b", 2);  // unchanged: nothing to write
    EXPECT_FALSE(store.hasPending());

    store.eraseAll();
    store.setInt("c", 3);
    EXPECT_EQ(store.all(), (Pairs{{"c", 3}}));
    // A separate store still sees the old rows, while the one that erased them already shows only
    // c.
    EXPECT_EQ(onDisk(), (Pairs{{"a", 1}, {"b", 2}}));  // the erase waits for the flush
    EXPECT_EQ(rec.log, (std::vector<std::string>{"wrote a=1", "wrote b=2"}));

    ASSERT_TRUE(store.flush());
    EXPECT_EQ(onDisk(), (Pairs{{"c", 3}}));
    EXPECT_EQ(rec.log,
              (std::vector<std::string>{"wrote a=1", "wrote b=2", "erasedAll", "wrote c=3"}));
    // The first flush counts a and b. The second counts c alone: the erase is reported through its
    // own event and adds nothing to the number of keys.
    EXPECT_EQ(rec.flushes, (std::vector<std::pair<std::size_t, bool>>{{2, true}, {1, true}}));
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(PrefStoreTest, ChangesMadeBeforeOpenGoOnTopOfTheFile) {
    {
        PrefStore seed;
        seed.open(file_);
        seed.setInt("a", 1);
        seed.setInt("b", 2);
    }
    {
        PrefStore store;
        // The file holds b=2, but this earlier change in memory must survive loading, while a,
        // untouched here, comes from the file.
        store.setInt("b", 5);
        ASSERT_TRUE(store.open(file_));
        EXPECT_EQ(store.all(), (Pairs{{"a", 1}, {"b", 5}}));
    }
    EXPECT_EQ(onDisk(), (Pairs{{"a", 1}, {"b", 5}}));
    {
        PrefStore store;
        // An erase before open must hide the rows that open then finds, and still remove them from
        // the file when the store is destroyed.
        store.eraseAll();
        store.setInt("c", 3);
        ASSERT_TRUE(store.open(file_));
        EXPECT_EQ(store.all(), (Pairs{{"c", 3}}));
    }
    EXPECT_EQ(onDisk(), (Pairs{{"c", 3}}));
}

// --- A killed process -------------------------------------------------------------------------

// Runs body in a child that signals through the pipe; kills the child once the parent has read
// `acks` bytes, all of which must be '+'.
void runAndKill(const std::function<void(int fd)>& body, int acks) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Each side closes the end it does not use.
        close(fds[0]);
        body(fds[1]);
        _exit(3);  // the body should have been killed while it waited
    }
    // Without this the parent would itself keep the pipe open for writing, and read would block
    // for ever if the child died early instead of reporting the end.
    close(fds[1]);
    int got = 0;
    char c = 0;
    // Stops at the wanted count, at a '-' from a failed flush, or when the child has closed the
    // pipe.
    while (got < acks && read(fds[0], &c, 1) == 1 && c == '+')
        ++got;
    // The child is killed and reaped before anything is asserted, so a failed assertion leaves no
    // process behind.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_EQ(got, acks) << "the child stopped early";
    // A child that left through _exit did not die by the signal and fails here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

void ack(int fd, bool ok) {
    const char c = ok ? '+' : '-';
    // A child that can no longer report has no use; _exit ends it without running the test
    // framework's code in the copy.
    if (write(fd, &c, 1) != 1) _exit(4);
}

TEST_F(PrefStoreTest, FlushedValuesSurviveAKillAndUnflushedOnesDoNoHarm) {
    runAndKill(
        [&](int fd) {
            PrefStore store;
            store.open(file_);
            store.setInt("music", 5);
            store.setInt("sound", -1);
            ack(fd, store.flush());
            // Changed in memory after the acknowledged flush. The endless pause keeps the store
            // alive, so its destructor never gets to write these two.
            store.setInt("music", 100);
            store.setInt("unflushed", 9);
            for (;;)
                pause();
        },
        1);

    std::vector<std::string> errors;
    EXPECT_EQ(onDisk(&errors), (Pairs{{"music", 5}, {"sound", -1}}));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(PrefStoreTest, AKillWhileFlushingLosesNothingAcknowledged) {
    constexpr int kAcks = 200;
    // The child never waits for the parent, so the kill can fall at any point of a later flush,
    // including in the middle of a transaction.
    runAndKill(
        [&](int fd) {
            PrefStore store;
            store.open(file_);
            for (int i = 1;; ++i) {
                store.setInt("counter", i);
                std::string key = "k";  // appended, not concatenated: GCC 12 -O3 warns wrongly
                // The keys cycle through k0 to k36, so flushes both insert and overwrite: round 38
                // writes k1 again.
                key += std::to_string(i % 37);
                store.setInt(key, i);
                ack(fd, store.flush());
            }
        },
        kAcks);

    PrefStore store;
    Recorder rec;
    store.setEvents(rec.events());
    ASSERT_TRUE(store.open(file_));
    EXPECT_TRUE(rec.errors.empty());
    // Round n sets the counter to n before the nth acknowledgement, so 200 acknowledgements prove
    // that 200 was flushed. The child may have got further before it died, hence "at least".
    EXPECT_GE(store.getInt("counter", 0), kAcks);
    EXPECT_TRUE(asideFiles().empty());
}

// --- Damaged files ----------------------------------------------------------------------------

// A real preferences file with enough keys to span several pages.
std::string realDatabase(const fs::path& scratch) {
    {
        // The scope ends before the bytes are read, because the 400 values are written only when
        // the store is destroyed.
        PrefStore store;
        store.open(scratch);
        for (int i = 0; i < 400; ++i)
            store.setInt("setting.with.a.long.name." + std::to_string(i), i);
    }
    return readBytes(scratch);
}

constexpr std::size_t kPageSize = 4096;  // SQLite's default

// Finds the page on which a table or index begins. SQLite numbers pages from 1, and page 1 holds
// the schema table, so a real answer is above 1.
std::size_t rootPage(const fs::path& path, const char* name) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &stmt,
                       nullptr);
    sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
    const int page = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. On failure page 2
    // is returned, which keeps the caller's offset calculation from going below zero.
    EXPECT_GT(page, 1) << name;
    return page > 1 ? static_cast<std::size_t>(page) : 2;
}

// One way to produce the content of an unusable file. The function returns the bytes and may use
// the scratch path to build a database first; the test then writes them to the real location.
struct DamageCase {
    const char* name;
    std::string (*make)(const fs::path& scratch);
};

const DamageCase kDamageCases[] = {
    {"RandomBytes",
     [](const fs::path&) {
         // A fixed seed gives the same bytes on every run.
         std::mt19937 rng(1234);
         std::string bytes(8192, '\0');
         for (char& c : bytes)
             c = static_cast<char>(rng());
         return bytes;
     }},
    {"TextFile",
     [](const fs::path&) { return std::string("volume=7\nmusic=on\n# saved by hand\n"); }},
    {"TruncatedDatabase",
     [](const fs::path& scratch) {
         const std::string bytes = realDatabase(scratch);
         // The header survives and the file starts as a valid database, but half of its pages are
         // gone.
         return bytes.substr(0, bytes.size() / 2);
     }},
    {"DamagedHeader",
     [](const fs::path& scratch) {
         std::string bytes = realDatabase(scratch);
         // SQLite files open with a 16-byte signature. The replacement has the same length, so
         // everything behind it stays at its offset.
         bytes.replace(0, 16, "not a database!!");
         return bytes;
     }},
    {"DamagedPages",
     [](const fs::path& scratch) {
         std::string bytes = realDatabase(scratch);
         // Starts at the second page, so the header and the schema stay readable. The 12
         // overwritten bytes cover the header of a b-tree page.
         for (std::size_t page = kPageSize; page + 64 < bytes.size(); page += kPageSize) {
             for (std::size_t i = 0; i < 12; ++i)
                 bytes[page + i] = static_cast<char>(0xA5);
         }
         return bytes;
     }},
    // Reading the table does not touch the key index, so only an integrity check finds this.
    {"DamagedKeyIndex",
     [](const fs::path& scratch) {
         std::string bytes = realDatabase(scratch);
         // This is the name SQLite gives the index it creates by itself for the table's text
         // primary key.
         const std::size_t page = rootPage(scratch, "sqlite_autoindex_prefs_1");
         for (std::size_t i = 0; i < 12; ++i) {
             // Pages count from 1 but offsets from 0: a root on page 3 begins at byte 8192.
             bytes[(page - 1) * kPageSize + i] = static_cast<char>(0xA5);
         }
         return bytes;
     }},
    {"OtherTablesOnly",
     [](const fs::path& scratch) {
         // A sound SQLite database, but without a prefs table; it must be treated like a damaged
         // one and not get the table added.
         runSql(scratch, "CREATE TABLE scores(level INTEGER, stars INTEGER)");
         return readBytes(scratch);
     }},
    // SQLite would take a file too short for its header for an empty database.
    {"OneByte", [](const fs::path&) { return std::string("x"); }},
    // Valid files whose schema is not the game's: writes would fail for ever or change keys.
    {"TriggerDeletingOtherKeys",
     [](const fs::path& scratch) {
         // With this trigger each inserted key removes the others, so a store that accepted the
         // file would lose settings while its writes appeared to succeed.
         runSql(scratch,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN "
                "DELETE FROM prefs WHERE key <> new.key; END;"
                "INSERT INTO prefs VALUES('volume', 3)");
         return readBytes(scratch);
     }},
    {"CheckRefusingWrites",
     [](const fs::path& scratch) {
         // The table reads normally, but the value 3 that the test stores later would be refused
         // by the check.
         runSql(scratch,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL CHECK(value < 0));"
                "INSERT INTO prefs VALUES('volume', -3)");
         return readBytes(scratch);
     }},
    {"PrefsTableOfAnotherLayout",
     [](const fs::path& scratch) {
         // The column names match and only the declared value type differs, so looking at names
         // alone would accept the file.
         runSql(scratch,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT);"
                "INSERT INTO prefs VALUES('volume', 'loud')");
         return readBytes(scratch);
     }},
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFileTest : public PrefStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsMovedAsideAndAFreshFileUsed) {
    // The case builds its database under another name, so the only file at the real location is
    // the one written from the returned bytes.
    const std::string original = GetParam().make(dir_ / "scratch.db");
    ASSERT_FALSE(original.empty());
    writeBytes(file_, original);

    Recorder rec;
    {
        PrefStore store;
        store.setEvents(rec.events());
        // Damage does not make open fail: a fresh file takes the old one's place, and the store is
        // backed by it.
        EXPECT_TRUE(store.open(file_));
        EXPECT_TRUE(store.backedByFile());
        EXPECT_TRUE(store.all().empty());
        // This key exists in the cases built from a real database, so getting the default back
        // shows that no old rows were carried over.
        EXPECT_EQ(store.getInt("setting.with.a.long.name.1", -7), -7);
        store.setInt("volume", 3);
        EXPECT_TRUE(store.flush());
    }

    const std::vector<fs::path> aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // Compared inside EXPECT_TRUE, so that a mismatch prints the short message and not two binary
    // files.
    EXPECT_TRUE(readBytes(aside[0]) == original) << "the copy moved aside differs";
    // Exactly one report, naming both the damaged file and the place where its copy can be found.
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_NE(rec.errors[0].find(file_.string() + " is damaged"), std::string::npos)
        << rec.errors[0];
    EXPECT_NE(rec.errors[0].find(aside[0].string()), std::string::npos) << rec.errors[0];

    std::vector<std::string> errors;
    // A later open finds the new file sound and has nothing to report.
    EXPECT_EQ(onDisk(&errors), (Pairs{{"volume", 3}}));
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFileTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefStoreTest, SecondDamagedFileDoesNotReplaceTheFirstCopy) {
    // The temporary store on the next line opens the file, moves it aside and is destroyed within
    // that statement, which frees the path for the second damaged file.
    writeBytes(file_, "first damaged file");
    { PrefStore().open(file_); }
    writeBytes(file_, "second damaged file");
    { PrefStore().open(file_); }

    std::vector<std::string> kept;
    for (const fs::path& path : asideFiles())
        kept.push_back(readBytes(path));
    // Directory iteration has no fixed order, so the contents are sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first damaged file", "second damaged file"}));
}

// SQLite takes an empty file for a new database, and so do we: it is also what a process killed
// while creating the file leaves, and another process may be creating it right now.
TEST_F(PrefStoreTest, EmptyFileIsUsedAsANewDatabase) {
    // Creates the file with no bytes at all, unlike the one-byte case above, which counts as
    // damage.
    writeBytes(file_, "");
    Recorder rec;
    {
        PrefStore store;
        store.setEvents(rec.events());
        EXPECT_TRUE(store.open(file_));
        EXPECT_TRUE(store.all().empty());
        store.setInt("volume", 3);
        EXPECT_TRUE(store.flush());
    }
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(onDisk(), (Pairs{{"volume", 3}}));
}

// A healthy save whose newest values are still only in its log, as a killed game leaves it,
// beside a shared-memory file the player cannot use: nothing is moved aside, every value is read.
TEST_F(PrefStoreTest, AHealthySaveIsReadWholeWhenItsSharedMemoryFileIsUnusable) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // The order of the statements decides where each row lives: 'old' is checkpointed into the
    // main file, then automatic checkpoints are turned off, so 'new' stays in the log.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY, "
                           "value INTEGER NOT NULL); INSERT INTO prefs VALUES('old', 1);"
                           "PRAGMA wal_checkpoint; PRAGMA wal_autocheckpoint=0;"
                           "INSERT INTO prefs VALUES('new', 2)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closing the last connection normally copies the log into the database and deletes it; this
    // setting prevents that and leaves the files as a killed process would.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    ASSERT_GT(fs::file_size(dir_ / "prefs.db-wal"), 0u) << "the newest value is in the log";
    const std::string bytes = readBytes(file_);
    fs::remove(dir_ / "prefs.db-shm");
    // A folder under that name cannot be opened as a file, even by root, which permissions alone
    // would not ensure.
    fs::create_directory(dir_ / "prefs.db-shm");

    Recorder rec;
    {
        PrefStore store;
        store.setEvents(rec.events());
        // The result is not checked; what counts is that both rows are read, including the one
        // found only in the log.
        store.open(file_);
        EXPECT_EQ(store.all(), (Pairs{{"new", 2}, {"old", 1}}));
    }
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_TRUE(readBytes(file_) == bytes) << "the save is left as it was";
    // Other complaints are allowed here, but none may call the save damaged.
    for (const std::string& e : rec.errors)
        EXPECT_EQ(e.find("damaged"), std::string::npos) << e;
}

// Another game process in the middle of a long write: the store reads what is committed, keeps
// its own change pending instead of waiting seconds for the lock, and writes it once it can.
TEST_F(PrefStoreTest, AWriteLockHeldElsewhereDelaysTheFlushWithoutLosingIt) {
    {
        PrefStore first;
        first.open(file_);
        first.setInt("old", 1);
        ASSERT_TRUE(first.flush());
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // Takes the write lock at once without changing anything; it is held until the COMMIT below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        PrefStore store;
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_TRUE(store.open(file_));
        EXPECT_EQ(store.getInt("old", 0), 1);
        store.setInt("new", 2);
        // The flush must report failure and keep the change, so that the later call can write it.
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(store.hasPending());
        // Far below the seconds each of these waited for the lock before.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_TRUE(store.flush());
    }
    sqlite3_close(other);
    EXPECT_EQ(onDisk(), (Pairs{{"new", 2}, {"old", 1}}));
}

TEST_F(PrefStoreTest, RowsThatAreNoInt32AreSkippedAndReported) {
    // Each bad row tests a different rule: 1099511627776 is 2 to the power 40 and does not fit 32
    // bits, 'loud' stays text because SQLite's column types only convert what they can, and a text
    // primary key accepts NULL.
    runSql(file_,
           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "INSERT INTO prefs VALUES('ok', 5), ('huge', 1099511627776), ('word', 'loud'),"
           "(NULL, 1)");
    Recorder rec;
    PrefStore store;
    store.setEvents(rec.events());
    ASSERT_TRUE(store.open(file_));
    EXPECT_EQ(store.all(), (Pairs{{"ok", 5}}));
    // Three rows are skipped but only one error is reported, and the file stays in use.
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_NE(rec.errors[0].find(file_.string()), std::string::npos) << rec.errors[0];
    EXPECT_TRUE(asideFiles().empty());
}

// --- Two processes on one file ----------------------------------------------------------------

class SharedFileTest : public PrefStoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SharedFileTest, EachStoreWritesOnlyWhatItChanged) {
    {
        PrefStore seed;
        seed.open(file_);
        seed.setInt("shared", 1);
    }
    // Both stores load shared=1 before either changes anything, so b keeps a stale value in
    // memory.
    PrefStore a;
    PrefStore b;
    ASSERT_TRUE(a.open(file_));
    ASSERT_TRUE(b.open(file_));
    a.setInt("shared", 2);
    a.setInt("k1", 10);
    b.setInt("k2", 20);
    const bool aFirst = GetParam();
    EXPECT_TRUE((aFirst ? a : b).flush());
    EXPECT_TRUE((aFirst ? b : a).flush());

    // If b wrote everything it holds, flushing it last would put shared back to 1. The result must
    // be the same in both orders.
    EXPECT_EQ(onDisk(), (Pairs{{"k1", 10}, {"k2", 20}, {"shared", 2}}));
}

INSTANTIATE_TEST_SUITE_P(Orders, SharedFileTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AFirst" : "BFirst"; });

// Both start on a file that does not exist yet, then contend for the write lock on every flush.
// A flush that finds the lock taken keeps its changes for the next one; none is lost.
TEST_F(PrefStoreTest, TwoProcessesFlushingAtOnceLoseNothing) {
    constexpr int kRounds = 100;
    std::vector<pid_t> children;
    for (const char* name : {"left", "right"}) {
        // The parent has not opened a store yet. SQLite connections must not be carried across a
        // fork, so each child opens its own.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PrefStore store;
            store.open(file_);
            for (int i = 0; i < kRounds; ++i) {
                store.setInt(std::string(name) + "." + std::to_string(i), i);
                // The result is ignored on purpose: a flush that meets the other's lock leaves the
                // keys pending, and the next round's flush includes them.
                store.flush();
            }
            // After the last round there is no later flush to rely on, so the rest is retried up
            // to 200 times, 10 ms apart, which makes about two seconds of sleep.
            for (int tries = 0; tries < 200 && !store.flush(); ++tries)
                usleep(10000);
            // The exit status carries the result to the parent. _exit also skips the store's
            // destructor, which could otherwise write the remaining keys after the check.
            _exit(store.hasPending() ? 1 : 0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a flush failed";
    }

    std::vector<std::string> errors;
    // Two children with 100 distinct keys each give 200; the name prefix keeps them from
    // overwriting each other.
    EXPECT_EQ(onDisk(&errors).size(), 2u * kRounds);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefStoreTest, EraseAllOnOneStoreLeavesTheOthersLaterWrites) {
    PrefStore a;
    PrefStore b;
    ASSERT_TRUE(a.open(file_));
    ASSERT_TRUE(b.open(file_));
    a.setInt("k1", 1);
    ASSERT_TRUE(a.flush());

    // The erase covers all rows in the file when it is flushed, including k1, which was written
    // after b had opened.
    b.eraseAll();
    b.setInt("k3", 3);
    ASSERT_TRUE(b.flush());
    EXPECT_EQ(onDisk(), (Pairs{{"k3", 3}}));

    a.setInt("k4", 4);
    ASSERT_TRUE(a.flush());
    // The first store still has k1 in memory, but it was flushed long ago and is no longer a
    // change, so writing k4 must not bring it back.
    EXPECT_EQ(onDisk(), (Pairs{{"k3", 3}, {"k4", 4}}));
}

// --- Write-behind -----------------------------------------------------------------------------

struct Step {
    enum Kind { kTick, kSet, kFlush } kind;
    // A point on a running clock, not the time since the last tick.
    double seconds;      // for kTick
    std::size_t onDisk;  // keys in the file after the step
};

struct WriteBehindCase {
    const char* name;
    std::vector<Step> steps;
};

const WriteBehindCase kWriteBehindCases[] = {
    {"WaitsForTheDelayFromTheFrameOfTheChange",
     {{Step::kTick, 100.0, 0},
      {Step::kSet, 0, 0},
      {Step::kTick, 101.0, 0},
      {Step::kTick, 101.9, 0},
      {Step::kTick, 102.0, 1},
      {Step::kTick, 110.0, 1}}},
    {"LaterChangesDoNotPostponeTheWrite",
     {{Step::kTick, 0.0, 0},
      {Step::kSet, 0, 0},
      {Step::kTick, 1.5, 0},
      {Step::kSet, 0, 0},
      {Step::kTick, 1.9, 0},
      {Step::kTick, 2.0, 2}}},
    {"AChangeBeforeTheFirstTickWaitsFromThatTick",
     {{Step::kSet, 0, 0}, {Step::kTick, 50.0, 0}, {Step::kTick, 51.5, 0}, {Step::kTick, 52.0, 1}}},
    {"AnExplicitFlushStartsTheWaitAgain",
     {{Step::kTick, 0.0, 0},
      {Step::kSet, 0, 0},
      {Step::kTick, 1.0, 0},
      {Step::kFlush, 0, 1},
      {Step::kTick, 2.5, 1},
      {Step::kSet, 0, 1},
      {Step::kTick, 4.4, 1},
      {Step::kTick, 4.5, 2}}},
};

void PrintTo(const WriteBehindCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteBehindTest : public PrefStoreTest,
                        public ::testing::WithParamInterface<WriteBehindCase> {};

TEST_P(WriteBehindTest, WritesOnlyOnceTheOldestChangeIsOldEnough) {
    PrefStore store;
    ASSERT_TRUE(store.open(file_));
    int sets = 0;
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        switch (step.kind) {
            case Step::kTick:
                store.tick(step.seconds);
                break;
            case Step::kSet:
                // A new key for every set makes the number of rows in the file equal to the number
                // of changes written.
                store.setInt("key" + std::to_string(sets++), 1);
                break;
            case Step::kFlush:
                store.flush();
                break;
        }
        // Checked after every step, so a write that comes too early is caught as well as one that
        // comes too late.
        EXPECT_EQ(onDisk().size(), step.onDisk) << "after step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteBehindTest, ::testing::ValuesIn(kWriteBehindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- No usable location -----------------------------------------------------------------------

struct BlockedCase {
    const char* name;
    bool needsPermissions;  // root writes anywhere
    void (*block)(const fs::path& folder);
    void (*unblock)(const fs::path& folder);
};

const BlockedCase kBlockedCases[] = {
    {"ReadOnlyFolder", true,
     [](const fs::path& folder) {
         fs::create_directory(folder);
         // Without the write permission no file can be created inside, though the folder can still
         // be entered and listed.
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
     },
     [](const fs::path& folder) { fs::permissions(folder, fs::perms::owner_all); }},
    {"FolderNameTakenByAFile", false,
     [](const fs::path& folder) { writeBytes(folder, "in the way"); },
     [](const fs::path& folder) { fs::remove(folder); }},
};

void PrintTo(const BlockedCase& c, std::ostream* os) {
    *os << c.name;
}

class BlockedLocationTest : public PrefStoreTest,
                            public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(BlockedLocationTest, WorksFromMemoryAndWritesOnceItCan) {
    // Root can write into the folder despite its mode, so the store would open and the case would
    // test nothing.
    if (GetParam().needsPermissions && geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
    const fs::path folder = dir_ / "saves";
    file_ = folder / "prefs.db";
    GetParam().block(folder);

    Recorder rec;
    PrefStore store;
    store.setEvents(rec.events());
    // A failed open leaves the store working from memory; it still remembers the path for later
    // attempts.
    EXPECT_FALSE(store.open(file_));
    EXPECT_FALSE(store.backedByFile());
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_NE(rec.errors[0].find(file_.string()), std::string::npos) << rec.errors[0];

    store.setInt("volume", 4);
    EXPECT_EQ(store.getInt("volume", 0), 4);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.hasPending());
    // Both failed flushes raise an event with the one pending key, whereas the error text is not
    // repeated for the second.
    EXPECT_EQ(rec.flushes, (std::vector<std::pair<std::size_t, bool>>{{1, false}, {1, false}}));
    EXPECT_EQ(rec.errors.size(), 2u);  // the failed write, said once

    GetParam().unblock(folder);
    // The flush itself must try the location again, without another call to open. In the case with
    // the file in the way, it also has to create the folder, since unblocking only removes that
    // file.
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.backedByFile());
    EXPECT_FALSE(store.hasPending());
    EXPECT_EQ(onDisk(), (Pairs{{"volume", 4}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockedLocationTest, ::testing::ValuesIn(kBlockedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eng
