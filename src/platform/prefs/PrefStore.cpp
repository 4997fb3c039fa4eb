#include "platform/prefs/PrefStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace eng {
namespace {

namespace fs = std::filesystem;

// Another game process may hold the write lock while it flushes. During play the store does not
// wait for it: the changes stay pending and the flush is tried again a little later.
constexpr int kBusyTimeoutMs = 50;
// The last flush, as the store closes, has no later try: it waits longer.
constexpr int kFinalBusyTimeoutMs = 3000;

// What the game itself creates; a file with anything else in its schema (triggers, checks,
// other tables or indexes) is not one the store writes through.
constexpr const char* kTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";

// SQLite's own files next to a database. They travel with a damaged file when it is moved
// aside: a stale log left beside a new database would be replayed into it.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

using IntMap = std::map<std::string, std::int32_t, std::less<>>;

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

class Statement {
  public:
    Statement(sqlite3* db, const char* sql)
        : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {}
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepared() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

std::string columnText(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    if (text == nullptr) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
}

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The integrity check can list every page it dislikes; a log line needs only the gist.
std::string brief(std::string text) {
    constexpr std::size_t kMax = 160;
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool taken(const std::string& name) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(name, ec))) return true;
    for (const char* sidecar : kSidecars) {
        if (fs::exists(fs::symlink_status(name + sidecar, ec))) return true;
    }
    return false;
}

// Renames the file, with its sidecars, to a free "<file>.corrupt-<UTC time>[-n]".
bool moveAside(const fs::path& file, std::string& aside, std::string& why) {
    const std::string from = file.string();
    const std::string base = from + ".corrupt-" + utcStamp();
    std::string to = base;
    for (int n = 2; taken(to); ++n) {
        if (n > 1000) {
            why = "no free name next to it";
            return false;
        }
        to = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    // Sidecars first: a database left without its log is no worse than the damaged one, but a
    // new database beside a stale log is.
    for (const char* sidecar : kSidecars) {
        if (!fs::exists(fs::symlink_status(from + sidecar, ec))) continue;
        fs::rename(from + sidecar, to + sidecar, ec);
        if (ec) {
            why = ec.message();
            return false;
        }
    }
    fs::rename(from, to, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    aside = to;
    return true;
}

enum class Layout { kNone, kPrefs, kWrong, kError };

constexpr const char* kWrongLayout = "it holds no prefs table of the expected layout";

// Without spaces and in lower case: the same statement however it was spaced or cased.
std::string squeezed(std::string_view sql) {
    std::string out;
    for (unsigned char c : sql)
        if (std::isalnum(c) || c == '(' || c == ')' || c == ',' || c == '_')
            out.push_back(static_cast<char>(std::tolower(c)));
    return out;
}

// The file's first bytes: whether it can be an SQLite database at all, and whether its header
// lets this SQLite write it (a write version above 2 does not).
struct Header {
    bool empty = false;
    bool database = false;
    bool writable = true;
};

Header readHeader(const fs::path& file) {
    Header h;
    // Only a regular file: what SQLite makes of anything else (a device, a folder) is its own
    // error, and nothing there is to be moved aside.
    std::error_code ec;
    std::FILE* f = fs::is_regular_file(file, ec) ? std::fopen(file.c_str(), "rb") : nullptr;
    if (f == nullptr) {
        h.empty = true;
        return h;
    }
    unsigned char bytes[100];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    h.empty = n == 0;
    h.database = n == sizeof bytes && std::memcmp(bytes, "SQLite format 3", 16) == 0;
    h.writable = !h.database || bytes[18] <= 2;
    return h;
}

// What the file holds: nothing yet, our table, or something else. On kError, rc says why.
Layout readLayout(sqlite3* conn, int& rc) {
    bool anyTable = false;
    {
        Statement tables(conn, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
        if ((rc = tables.prepared()) != SQLITE_OK) return Layout::kError;
        if ((rc = sqlite3_step(tables.get())) != SQLITE_ROW) return Layout::kError;
        anyTable = sqlite3_column_int(tables.get(), 0) != 0;
    }
    Statement info(conn, "PRAGMA table_info(prefs)");
    if ((rc = info.prepared()) != SQLITE_OK) return Layout::kError;
    int columns = 0;
    bool expected = true;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        const std::string name = columnText(info.get(), 1);
        const std::string type = columnText(info.get(), 2);
        const bool notNull = sqlite3_column_int(info.get(), 3) != 0;
        const bool key = sqlite3_column_int(info.get(), 5) != 0;
        if (columns == 0) {
            expected = expected && name == "key" && sameWord(type, "TEXT") && key;
        } else if (columns == 1) {
            expected = expected && name == "value" && sameWord(type, "INTEGER") && notNull && !key;
        }
        ++columns;
    }
    if (rc != SQLITE_DONE) return Layout::kError;
    rc = SQLITE_OK;
    if (columns == 0) return anyTable ? Layout::kWrong : Layout::kNone;
    if (columns != 2 || !expected) return Layout::kWrong;
    // The table and its key index, and nothing else: a trigger or a check would make writes
    // fail for ever, or change other keys.
    Statement schema(conn, "SELECT type, name, sql FROM sqlite_master");
    if ((rc = schema.prepared()) != SQLITE_OK) return Layout::kError;
    while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
        const std::string type = columnText(schema.get(), 0);
        const std::string name = columnText(schema.get(), 1);
        const std::string sql = columnText(schema.get(), 2);
        const bool ours =
            (type == "table" && name == "prefs" && squeezed(sql) == squeezed(kTableSql)) ||
            (type == "index" && name == "sqlite_autoindex_prefs_1" &&
             sqlite3_column_type(schema.get(), 2) == SQLITE_NULL);
        if (!ours) {
            rc = SQLITE_OK;
            return Layout::kWrong;
        }
    }
    if (rc != SQLITE_DONE) return Layout::kError;
    rc = SQLITE_OK;
    return Layout::kPrefs;
}

// Every row with a text key and a 32-bit value; the others are counted.
int readRows(sqlite3* conn, IntMap& rows, std::size_t& badRows) {
    Statement select(conn, "SELECT key, value FROM prefs");
    if (select.prepared() != SQLITE_OK) return select.prepared();
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
        if (sqlite3_column_type(select.get(), 0) != SQLITE_TEXT ||
            sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER ||
            value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            ++badRows;
            continue;
        }
        rows.insert_or_assign(columnText(select.get(), 0), static_cast<std::int32_t>(value));
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class Outcome { kOk, kDamaged, kFailed };

struct Attempt {
    Outcome outcome = Outcome::kOk;
    std::string why;
    IntMap rows;
    std::size_t badRows = 0;
};

// Opens the file, checks it and reads every row. On anything but kOk the connection is closed
// and db stays null.
Attempt attach(const fs::path& file, sqlite3*& db, int busyMs) {
    Attempt result;
    sqlite3* conn = nullptr;
    const auto fail = [&](Outcome outcome, std::string why) {
        result.outcome = outcome;
        result.why = std::move(why);
        result.rows.clear();
        if (conn != nullptr) {
            // Closing the last connection would otherwise fold the log into a damaged file,
            // changing the bytes that are about to be kept.
            if (result.outcome == Outcome::kDamaged) {
                sqlite3_db_config(conn, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            }
            sqlite3_close_v2(conn);
        }
        return result;
    };
    const auto failHere = [&](int rc) {
        return fail(isDamage(rc) ? Outcome::kDamaged : Outcome::kFailed, sqlite3_errmsg(conn));
    };
    // The first reads of the file: a plain error here means SQLite cannot make sense of it
    // ("unsupported file format" from a header that is not ours), which is damage too. So is
    // running out of memory: reading a file of a few pages needs little, unless it claims
    // absurd sizes.
    const auto failChecking = [&](int rc) {
        const int primary = rc & 0xff;
        return fail(isDamage(rc) || primary == SQLITE_ERROR || primary == SQLITE_NOMEM
                        ? Outcome::kDamaged
                        : Outcome::kFailed,
                    sqlite3_errmsg(conn));
    };

    // SQLite takes a file too short for its header for an empty database and writes over it.
    const Header header = readHeader(file);
    if (!header.empty && !header.database)
        return fail(Outcome::kDamaged, "it is not an SQLite database");

    int rc = sqlite3_open_v2(file.string().c_str(), &conn,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        return fail(isDamage(rc) ? Outcome::kDamaged : Outcome::kFailed,
                    conn != nullptr ? sqlite3_errmsg(conn) : sqlite3_errstr(rc));
    }
    sqlite3_extended_result_codes(conn, 1);
    sqlite3_busy_timeout(conn, busyMs);

    // Checked before anything writes to the file, so that a damaged one is kept as it was.
    {
        // The full check: the quick one does not compare the key index with the table, and a
        // stale index makes a later write replace the wrong row. A prefs file is small.
        Statement check(conn, "PRAGMA integrity_check(1)");
        if (check.prepared() != SQLITE_OK) return failChecking(check.prepared());
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return failChecking(rc);
        const std::string verdict = columnText(check.get(), 0);
        if (verdict != "ok")
            return fail(Outcome::kDamaged, "integrity check failed: " + brief(verdict));
    }

    // Also checked before anything writes, for the same reason.
    const Layout found = readLayout(conn, rc);
    switch (found) {
        case Layout::kError:
            return failChecking(rc);
        case Layout::kWrong:
            return fail(Outcome::kDamaged, kWrongLayout);
        case Layout::kNone:
        case Layout::kPrefs:
            break;
    }

    // WAL commits are whole once written to the OS, so a killed process loses nothing it
    // flushed, and without a sync per commit. Not being able to switch is no reason to stop.
    rc = sqlite3_exec(conn, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (isDamage(rc)) return failHere(rc);
    rc = sqlite3_exec(conn, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (isDamage(rc)) return failHere(rc);

    // Under the write lock, so that two processes starting together do not both create the
    // table, and what is read is what the table holds.
    // A header can mark the file as one this SQLite may read but not write, although the file
    // itself is writable; every flush would then fail, so it is treated as damage.
    // Only the header says so: a read-only file or folder, or a shared-memory file the player
    // cannot use, refuse writes too, and the file is healthy.
    const auto failWriting = [&](int rc) {
        if ((rc & 0xff) == SQLITE_READONLY && !header.writable)
            return fail(Outcome::kDamaged, "its header allows no writes");
        return failHere(rc);
    };
    rc = sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_BUSY && found == Layout::kPrefs) {
        // Another process is writing. What it has committed can be read meanwhile; writes
        // wait for a later flush.
        if ((rc = readRows(conn, result.rows, result.badRows)) != SQLITE_OK) return failHere(rc);
        db = conn;
        return result;
    }
    if (rc != SQLITE_OK) return failWriting(rc);
    switch (readLayout(conn, rc)) {
        case Layout::kError:
            return failHere(rc);
        case Layout::kWrong:
            return fail(Outcome::kDamaged, kWrongLayout);
        case Layout::kNone:
            rc = sqlite3_exec(conn, kTableSql, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return failWriting(rc);
            break;
        case Layout::kPrefs:
            // Writes nothing, but is refused where a write would be.
            rc = sqlite3_exec(conn, "DELETE FROM prefs WHERE 0", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return failWriting(rc);
            break;
    }
    if ((rc = readRows(conn, result.rows, result.badRows)) != SQLITE_OK) return failHere(rc);
    rc = sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failHere(rc);
    db = conn;
    return result;
}

// The rows of a file that cannot be opened for writing (a read-only folder or file, a
// shared-memory file the player cannot use), read without writing anything next to it: the
// player still sees saved progress while nothing can be kept. Read from a private copy of the
// file and its log, so that what is still only in the log is read too.
IntMap readOnlyRows(const fs::path& file) {
    IntMap rows;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return rows;
    static int copies = 0;
    const fs::path dir =
        fs::temp_directory_path(ec) /
        ("brimful-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(++copies));
    fs::remove_all(dir, ec);
    if (!fs::create_directories(dir, ec)) return rows;
    const fs::path copy = dir / "prefs.db";
    fs::copy_file(file, copy, ec);
    std::error_code noLog;  // a file without a log is the usual case
    if (!ec && fs::is_regular_file(file.string() + "-wal", noLog))
        fs::copy_file(file.string() + "-wal", copy.string() + "-wal", ec);
    // The copies keep the file's permissions; SQLite needs to write beside a WAL it reads.
    for (const fs::path& p : {copy, fs::path(copy.string() + "-wal")}) {
        std::error_code ignored;
        fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, ignored);
    }
    sqlite3* conn = nullptr;
    if (!ec && sqlite3_open_v2(copy.c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        std::size_t bad = 0;
        if (readRows(conn, rows, bad) != SQLITE_OK) rows.clear();
    }
    sqlite3_close_v2(conn);
    fs::remove_all(dir, ec);
    return rows;
}

}  // namespace

struct PrefStore::Impl {
    fs::path file;
    sqlite3* db = nullptr;
    PrefEvents events;
    // What reads see: the file as it will be after the next flush.
    IntMap cache;
    // Changed keys not yet written, with their values.
    IntMap pending;
    bool erasePending = false;
    std::optional<double> lastTick;
    std::optional<double> pendingSince;
    int busyMs = kBusyTimeoutMs;
    // Messages given since the file was last read or written, so a retry every few seconds
    // does not repeat them.
    std::set<std::string, std::less<>> reported;

    ~Impl() { closeDb(); }

    void closeDb() {
        if (db != nullptr) sqlite3_close_v2(db);
        db = nullptr;
    }

    bool changesPending() const { return erasePending || !pending.empty(); }

    void markChanged() {
        if (!pendingSince) pendingSince = lastTick;
    }

    void report(std::string message) {
        if (!reported.insert(message).second) return;
        const auto hook = events.error;
        if (!hook) return;
        try {
            hook(message);
        } catch (...) {
        }
    }

    std::string where() const { return file.empty() ? std::string("(none)") : file.string(); }

    // Attaches the file and rebuilds the cache from it, under the changes still pending.
    bool connect(std::string& why) {
        if (file.empty()) {
            why = "no file was given";
            return false;
        }
        const fs::path parent = file.parent_path();
        if (!parent.empty()) {
            std::error_code ec;
            fs::create_directories(parent, ec);
            if (ec) {
                why = "cannot create folder " + parent.string() + ": " + ec.message();
                return false;
            }
        }
        Attempt attempt = attach(file, db, busyMs);
        if (attempt.outcome == Outcome::kDamaged) {
            std::string aside;
            std::string moveWhy;
            if (!moveAside(file, aside, moveWhy)) {
                report("preferences file " + where() + " is damaged (" + attempt.why +
                       ") and could not be moved aside (" + moveWhy + ")");
                why = "the damaged file could not be moved aside";
                return false;
            }
            report("preferences file " + where() + " is damaged (" + attempt.why +
                   "); moved aside to " + aside + "; starting from defaults");
            attempt = attach(file, db, busyMs);
            // A second damaged file would mean the folder itself misbehaves; do not loop.
            if (attempt.outcome == Outcome::kDamaged) attempt.outcome = Outcome::kFailed;
        }
        if (attempt.outcome != Outcome::kOk) {
            why = attempt.why;
            // What the file holds, under what is already known (pending changes win).
            if (!erasePending) cache.merge(readOnlyRows(file));
            return false;
        }
        reported.clear();
        if (attempt.badRows > 0) {
            report("preferences file " + where() + ": " + std::to_string(attempt.badRows) +
                   " entries without a text key and a 32-bit value were ignored");
        }
        cache = pending;
        if (!erasePending) cache.merge(attempt.rows);
        return true;
    }

    bool exec(const char* sql, std::string& why) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        why = sqlite3_errmsg(db);
        return false;
    }

    bool writePending(std::string& why) {
        writeFoundDamage = false;
        if (!exec("BEGIN IMMEDIATE", why)) {
            writeFoundDamage = isDamage(sqlite3_extended_errcode(db));
            return false;
        }
        const auto abandon = [&] {
            why = sqlite3_errmsg(db);
            writeFoundDamage = isDamage(sqlite3_extended_errcode(db));
            if (sqlite3_get_autocommit(db) == 0) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            return false;
        };
        if (erasePending &&
            sqlite3_exec(db, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return abandon();
        }
        {
            Statement insert(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)");
            if (insert.prepared() != SQLITE_OK) return abandon();
            for (const auto& [key, value] : pending) {
                sqlite3_bind_text(insert.get(), 1, key.data(), static_cast<int>(key.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_int(insert.get(), 2, value);
                if (sqlite3_step(insert.get()) != SQLITE_DONE) return abandon();
                sqlite3_reset(insert.get());
            }
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return abandon();
        return true;
    }

    // Damage the checks at open cannot see, met by a write. What was read from the file is
    // still in the cache: it all becomes pending and goes to a new file in its place.
    bool replaceDamaged(std::string& why) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        closeDb();
        for (const auto& [key, value] : cache)
            pending.insert_or_assign(key, value);
        std::string aside;
        std::string moveWhy;
        if (!moveAside(file, aside, moveWhy)) {
            report("preferences file " + where() + " is damaged (" + why +
                   ", found while writing) and could not be moved aside (" + moveWhy + ")");
            return false;
        }
        report("preferences file " + where() + " is damaged (" + why +
               ", found while writing); moved aside to " + aside +
               "; what was read from it goes to a new file");
        return connect(why);
    }

    // Set by writePending when the write failed on damage.
    bool writeFoundDamage = false;
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}

PrefStore::~PrefStore() {
    Impl& s = *impl_;
    s.busyMs = kFinalBusyTimeoutMs;
    if (s.db != nullptr) sqlite3_busy_timeout(s.db, s.busyMs);
    flush();
}

bool PrefStore::open(const std::filesystem::path& file) {
    Impl& s = *impl_;
    if (s.db != nullptr) {
        flush();
        s.closeDb();
    }
    s.file = file;
    s.reported.clear();
    s.cache = s.pending;
    std::string why;
    if (!s.connect(why)) {
        s.report("cannot open preferences file " + s.where() + " (" + why +
                 "); keeping preferences in memory only");
        return false;
    }
    return true;
}

void PrefStore::setEvents(PrefEvents events) {
    impl_->events = std::move(events);
}

std::int32_t PrefStore::getInt(std::string_view key, std::int32_t def) const {
    const auto it = impl_->cache.find(key);
    return it == impl_->cache.end() ? def : it->second;
}

bool PrefStore::hasKey(std::string_view key) const {
    return impl_->cache.find(key) != impl_->cache.end();
}

void PrefStore::setInt(std::string_view key, std::int32_t value) {
    Impl& s = *impl_;
    const auto it = s.cache.find(key);
    if (it != s.cache.end() && it->second == value) return;
    s.cache.insert_or_assign(std::string(key), value);
    s.pending.insert_or_assign(std::string(key), value);
    s.markChanged();
}

void PrefStore::eraseAll() {
    Impl& s = *impl_;
    s.cache.clear();
    s.pending.clear();
    s.erasePending = true;
    s.markChanged();
}

bool PrefStore::flush() {
    Impl& s = *impl_;
    if (!s.changesPending()) {
        s.pendingSince.reset();
        return true;
    }
    const std::size_t keys = s.pending.size();
    std::string why;
    bool ok = (s.db != nullptr || s.connect(why)) && s.writePending(why);
    if (!ok && s.db != nullptr && s.writeFoundDamage)
        ok = s.replaceDamaged(why) && s.writePending(why);
    // Copied so that a hook may replace the events while it runs.
    const PrefEvents events = s.events;
    const auto call = [](const auto& hook, auto&&... args) {
        if (!hook) return;
        try {
            hook(args...);
        } catch (...) {
        }
    };
    if (!ok) {
        s.pendingSince = s.lastTick;
        s.report("cannot write preferences file " + s.where() + " (" + why + "); " +
                 std::to_string(keys) + (keys == 1 ? " change" : " changes") +
                 " kept for a later try");
        call(events.flushed, keys, false);
        return false;
    }
    const bool erased = s.erasePending;
    const IntMap written = std::move(s.pending);
    s.pending.clear();
    s.erasePending = false;
    s.pendingSince.reset();
    s.reported.clear();
    if (erased) call(events.erasedAll);
    for (const auto& [key, value] : written)
        call(events.wrote, key, value);
    call(events.flushed, keys, true);
    return true;
}

void PrefStore::tick(double realSeconds) {
    Impl& s = *impl_;
    s.lastTick = realSeconds;
    if (!s.changesPending()) return;
    // A clock that went back would otherwise hold the write off for as long as it went back.
    if (!s.pendingSince || realSeconds < *s.pendingSince) s.pendingSince = realSeconds;
    if (realSeconds - *s.pendingSince >= kFlushDelaySeconds) flush();
}

std::vector<std::pair<std::string, std::int32_t>> PrefStore::all() const {
    return {impl_->cache.begin(), impl_->cache.end()};
}

bool PrefStore::hasPending() const {
    return impl_->changesPending();
}

bool PrefStore::backedByFile() const {
    return impl_->db != nullptr;
}

const std::filesystem::path& PrefStore::file() const {
    return impl_->file;
}

}  // namespace eng
