#include "platform/host/ExecHost.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/log/Log.h"
#include "platform/time/Time.h"

extern char** environ;

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// Bytes taken from the host per poll, so that a flood cannot stretch one frame without end.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kChunksPerPoll = 4;
// Time a poll may spend on the host's lines; a flood is taken over several frames.
constexpr auto kPollTime = std::chrono::milliseconds(4);
// How long a host gets to leave by itself once its input is closed, before it is stopped.
constexpr auto kExitGrace = std::chrono::milliseconds(300);

int millisUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

std::string dumpLine(const Json& j) {
    // Invalid UTF-8 from game texts is replaced rather than thrown on.
    std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    s.push_back('\n');
    return s;
}

std::string shortened(const std::string& s) {
    constexpr std::size_t kShown = 80;
    return s.size() <= kShown ? s : s.substr(0, kShown) + "...";
}

// A process by its id and start time (clock ticks after boot), so that an id reused by an
// unrelated process after ours ended is not signalled.
struct ProcessId {
    pid_t pid;
    unsigned long long started;
};

struct ProcessInfo {
    pid_t parent = 0;
    unsigned long long started = 0;
    char state = '?';
};

// Parent, start time and state of every process, from /proc.
std::map<pid_t, ProcessInfo> processTable() {
    std::map<pid_t, ProcessInfo> table;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        // Plain reads: a process that ends while we look makes the read fail with ESRCH, which
        // a stream would throw from here (in a destructor, that ends the game).
        std::string stat;
        int fd = ::open((it->path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char buf[1024];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            stat.append(buf, std::size_t(n));
        ::close(fd);
        // The command name is in parentheses and may hold spaces; fields follow the last ')'.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string field;
        ProcessInfo info;
        for (int i = 3; rest >> field; ++i) {
            if (i == 3) info.state = field.empty() ? '?' : field[0];
            if (i == 4) info.parent = static_cast<pid_t>(std::strtol(field.c_str(), nullptr, 10));
            if (i == 22) {
                info.started = std::strtoull(field.c_str(), nullptr, 10);
                break;
            }
        }
        table[static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10))] = info;
    }
    return table;
}

// The processes below `root`: the shell that runs the host command does not pass signals on, so
// a host program under it would outlive the game.
std::vector<ProcessId> descendants(pid_t root) {
    auto table = processTable();
    std::vector<ProcessId> out;
    std::vector<pid_t> todo{root};
    while (!todo.empty()) {
        pid_t parent = todo.back();
        todo.pop_back();
        for (auto& [pid, info] : table)
            if (info.parent == parent) {
                out.push_back({pid, info.started});
                todo.push_back(pid);
            }
    }
    return out;
}

// Whether a process was started with the host's mark in its environment.
bool carriesMark(pid_t pid, const std::string& entry) {
    int fd = ::open(("/proc/" + std::to_string(pid) + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string env;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && env.size() < (1u << 20);)
        env.append(buf, std::size_t(n));
    ::close(fd);
    // Entries are NUL-terminated; the first one has no NUL before it.
    const std::string needle = entry + '\0';
    return env.compare(0, needle.size(), needle) == 0 ||
           env.find('\0' + needle) != std::string::npos;
}

// The host's processes: those below `root`, and those carrying its mark that left the tree
// (a daemon that forked twice is adopted by init, and its parent link no longer leads here).
std::vector<ProcessId> hostProcesses(pid_t root, const std::string& markEntry) {
    std::vector<ProcessId> out = root > 0 ? descendants(root) : std::vector<ProcessId>{};
    const pid_t self = ::getpid();
    for (auto& [pid, info] : processTable()) {
        if (pid == root || pid == self) continue;
        bool known = false;
        for (const ProcessId& p : out)
            known |= p.pid == pid;
        if (!known && carriesMark(pid, markEntry)) out.push_back({pid, info.started});
    }
    return out;
}

void signalIfSame(const ProcessId& p, int sig) {
    auto table = processTable();
    auto it = table.find(p.pid);
    if (it != table.end() && it->second.started == p.started) kill(p.pid, sig);
}

// Whether any of them still runs (a zombie has ended: it only waits to be reaped).
bool anyAlive(const std::vector<ProcessId>& procs) {
    auto table = processTable();
    for (const ProcessId& p : procs) {
        auto it = table.find(p.pid);
        if (it != table.end() && it->second.started == p.started && it->second.state != 'Z')
            return true;
    }
    return false;
}

}  // namespace

ExecHost::ExecHost(Log& log, const std::string& command, std::chrono::milliseconds callTimeout,
                   const std::string& platformName, const Time* time)
    : log_(log), timeout_(callTimeout), time_(time) {
    static int started = 0;
    processMark_ = std::to_string(::getpid()) + "-" + std::to_string(++started) + "-" +
                   std::to_string(Clock::now().time_since_epoch().count());
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        markEnded(std::string("cannot make the host channel: ") + std::strerror(errno));
        return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child end becomes the host's stdin and stdout; dup2 drops close-on-exec on the copies.
    posix_spawn_file_actions_adddup2(&fa, sv[1], 0);
    posix_spawn_file_actions_adddup2(&fa, sv[1], 1);
    // Nothing else of the game's (trace file, preferences database) is handed to the host.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    // The command comes from the user's own command line, so a shell may interpret it.
    std::string cmd = command;
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char* argv[] = {shell, dashC, cmd.data(), nullptr};
    std::vector<std::string> env;
    const std::string markPrefix = std::string(kProcessMarkVariable) + "=";
    for (char** e = environ; e && *e; ++e)
        if (std::string_view(*e).substr(0, markPrefix.size()) != markPrefix) env.emplace_back(*e);
    env.push_back(markPrefix + processMark_);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, "/bin/sh", &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(sv[1]);
    if (rc != 0) {
        close(sv[0]);
        markEnded(std::string("cannot start the host program: ") + std::strerror(rc));
        return;
    }
    pid_ = pid;
    fd_ = sv[0];
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    try {
        send(dumpLine({{"type", "hello"}, {"protocol", 1}, {"platform", platformName}}),
             Clock::now() + timeout_);
    } catch (const HostError&) {
        // Already ended and logged; calls will fail.
    }
}

ExecHost::~ExecHost() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    stop();
}

void ExecHost::reap() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) != 0) pid_ = -1;
}

void ExecHost::stop() {
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    // With its input closed, the host gets a moment to leave by itself.
    auto until = Clock::now() + kExitGrace;
    for (reap(); pid_ > 0 && Clock::now() < until; reap())
        pause();
    // What is left of it, including processes that left its tree; gone ones are skipped by
    // their start time, so an id reused meanwhile is not signalled.
    const std::vector<ProcessId> rest =
        hostProcesses(pid_, std::string(kProcessMarkVariable) + "=" + processMark_);
    if (pid_ <= 0 && rest.empty()) return;
    if (pid_ > 0) kill(pid_, SIGTERM);
    for (const ProcessId& p : rest)
        signalIfSame(p, SIGTERM);
    until = Clock::now() + kExitGrace;
    for (reap(); Clock::now() < until; reap()) {
        if (pid_ <= 0 && !anyAlive(rest)) return;
        pause();
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    for (const ProcessId& p : rest)
        signalIfSame(p, SIGKILL);
}

void ExecHost::markEnded(const std::string& why) {
    if (ended_) return;
    ended_ = true;
    endReason_ = why;
    log_.error("host program: " + why + "; host calls fail from now on");
    reap();
}

void ExecHost::send(const std::string& line, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::send(fd_, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            int w = ::poll(&p, 1, millisUntil(deadline));
            if (w == 0) {
                stalled_ = true;
                throw HostError("the host program does not read its input");
            }
            continue;
        }
        markEnded(std::string("writing to the host program failed: ") + std::strerror(errno));
        throw HostError(endReason_);
    }
}

long ExecHost::readSome(Clock::time_point deadline, bool wait) {
    if (wait) {
        pollfd p{fd_, POLLIN, 0};
        int w;
        do {
            w = ::poll(&p, 1, millisUntil(deadline));
        } while (w < 0 && errno == EINTR);
        if (w == 0) return -1;
    }
    char buf[kReadChunk];
    ssize_t n;
    do {
        n = ::read(fd_, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        if (discarding_) {
            // Inside an over-long line: keep only what follows its end.
            const char* nl = static_cast<const char*>(std::memchr(buf, '\n', std::size_t(n)));
            if (nl) {
                discarding_ = false;
                inbuf_.append(nl + 1, static_cast<std::size_t>(buf + n - (nl + 1)));
            }
        } else {
            inbuf_.append(buf, static_cast<std::size_t>(n));
        }
        return static_cast<long>(n);
    }
    if (n == 0)
        markEnded("the host program closed its output");
    else if (errno != EAGAIN && errno != EWOULDBLOCK)
        markEnded(std::string("reading from the host program failed: ") + std::strerror(errno));
    return 0;
}

ExecHost::LineResult ExecHost::processLines(std::int64_t wantId, Json* reply,
                                            Clock::time_point until) {
    LineResult result = LineResult::None;
    std::size_t start = 0;
    bool sawAll = false;  // no complete line is left
    for (int n = 0; result == LineResult::None; ++n) {
        // Parsing is the cost of a flood; the rest waits for the next poll (or the call fails).
        if (n % 16 == 15 && Clock::now() >= until) {
            result = LineResult::OutOfTime;
            break;
        }
        std::size_t nl = inbuf_.find('\n', start);
        if (nl == std::string::npos) {
            sawAll = true;
            break;
        }
        std::string line = inbuf_.substr(start, nl - start);
        start = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++lineNo_;
        if (line.empty()) continue;
        LineResult r;
        if (line.size() > kMaxLineBytes) {
            badLine("host program line " + std::to_string(lineNo_) + ": longer than " +
                    std::to_string(kMaxLineBytes) + " bytes; dropped");
            r = LineResult::Garbage;
        } else {
            r = handleLine(line, wantId, reply);
        }
        if (r == LineResult::Reply || (r == LineResult::Garbage && wantId > 0)) result = r;
    }
    inbuf_.erase(0, start);
    // Only an unfinished line is left: too long already, its rest is skipped as it comes.
    if (sawAll && inbuf_.size() > kMaxLineBytes) {
        ++lineNo_;
        badLine("host program line " + std::to_string(lineNo_) + ": longer than " +
                std::to_string(kMaxLineBytes) + " bytes; dropped");
        inbuf_.clear();
        discarding_ = true;
        if (wantId > 0 && result == LineResult::None) result = LineResult::Garbage;
    }
    return result;
}

ExecHost::LineResult ExecHost::handleLine(const std::string& line, std::int64_t wantId,
                                          Json* reply) {
    const std::string where = "host program line " + std::to_string(lineNo_) + ": ";
    Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        badLine(where + "not a JSON object with a \"type\": " + shortened(line));
        return LineResult::Garbage;
    }
    stalled_ = false;  // it speaks again
    const std::string type = j["type"].get<std::string>();
    if (type == "message") {
        auto text = [&](const char* k) { return j.contains(k) && j[k].is_string(); };
        if (!text("object") || !text("method") || (j.contains("arg") && !text("arg")) ||
            j["object"].get<std::string>().empty() || j["method"].get<std::string>().empty()) {
            badLine(where + "a message needs texts \"object\" and \"method\" (and \"arg\" " +
                    "when given): " + shortened(line));
            return LineResult::Garbage;
        }
        if (pending_.size() >= kMaxPendingMessages) {
            ++dropped_;
            return LineResult::None;
        }
        pending_.push_back({j["object"].get<std::string>(), j["method"].get<std::string>(),
                            j.contains("arg") ? j["arg"].get<std::string>() : std::string()});
        return LineResult::None;
    }
    if (type == "reply") {
        if (!j.contains("id") || !j["id"].is_number_integer()) {
            badLine(where + "a reply needs a whole-number \"id\": " + shortened(line));
            return LineResult::Garbage;
        }
        if (wantId <= 0 || j["id"].get<std::int64_t>() != wantId)
            return LineResult::None;  // a late answer to a call that gave up
        *reply = std::move(j);
        return LineResult::Reply;
    }
    badLine(where + "unknown type \"" + shortened(type) + "\"");
    return LineResult::Garbage;
}

void ExecHost::badLine(const std::string& text) {
    // A host writing garbage as fast as it can must not turn the game into a log writer.
    if (badLinesLogged_ < kMaxLoggedBadLinesPerFrame) {
        ++badLinesLogged_;
        log_.error(text);
    } else {
        ++badLinesUnlogged_;
    }
}

Clock::time_point ExecHost::callDeadline() {
    const auto now = Clock::now();
    if (!time_) return now + timeout_;
    const std::int64_t frame = time_->frameCount();
    if (!budgetStarted_ || frame != budgetFrame_) {
        budgetStarted_ = true;
        budgetFrame_ = frame;
        budgetEnd_ = now + timeout_;
    }
    return std::min(now + timeout_, budgetEnd_);
}

Json ExecHost::request(Json req) {
    if (ended_ || fd_ < 0) throw HostError(endReason_);
    if (stalled_) throw HostError("the host program has not answered an earlier call");
    const auto deadline = callDeadline();
    if (Clock::now() >= deadline)
        throw HostError("the host program has had this frame's " +
                        std::to_string(timeout_.count()) + " ms for calls already");
    const std::int64_t id = nextId_++;
    req["id"] = id;
    send(dumpLine(req), deadline);
    Json reply;
    while (true) {
        LineResult r = processLines(id, &reply, deadline);
        if (r == LineResult::Garbage)
            throw HostError("the host program answered with a line that is no reply");
        if (r == LineResult::Reply) break;
        if (ended_) throw HostError(endReason_);
        // Checked before reading: a host that keeps writing other lines must not hold the
        // call past its time.
        if (r == LineResult::OutOfTime || Clock::now() >= deadline ||
            readSome(deadline, true) < 0) {
            stalled_ = true;
            throw HostError("no reply from the host program within " +
                            std::to_string(timeout_.count()) + " ms");
        }
    }
    if (!reply.contains("ok") || !reply["ok"].is_boolean())
        throw HostError("the host program's reply has no true or false \"ok\"");
    if (!reply["ok"].get<bool>()) {
        std::string why = reply.contains("error") && reply["error"].is_string()
                              ? reply["error"].get<std::string>()
                              : std::string("refused");
        throw HostError("the host says: " + shortened(why));
    }
    return reply;
}

void ExecHost::call(std::string_view method, const std::optional<std::string>& arg) {
    Json req = {{"type", "call"}, {"method", method}};
    if (arg) req["arg"] = *arg;
    request(std::move(req));
}

std::string ExecHost::readStaticText(std::string_view field) {
    Json reply = request({{"type", "read"}, {"field", field}, {"kind", "static-text"}});
    if (!reply.contains("value") || !reply["value"].is_string())
        throw HostError("the host program's reply has no text \"value\"");
    return reply["value"].get<std::string>();
}

bool ExecHost::readBool(std::string_view field) {
    Json reply = request({{"type", "read"}, {"field", field}, {"kind", "bool"}});
    if (!reply.contains("value") || !reply["value"].is_boolean())
        throw HostError("the host program's reply has no true or false \"value\"");
    return reply["value"].get<bool>();
}

void ExecHost::poll(std::vector<HostMessage>& out, std::size_t max) {
    if (fd_ >= 0 && !ended_) {
        const auto until = Clock::now() + kPollTime;
        // What an earlier poll or call left unread first; more is read only once that is done.
        LineResult r = processLines(0, nullptr, until);
        for (int i = 0; i < kChunksPerPoll && !ended_ && r != LineResult::OutOfTime; ++i) {
            if (readSome(Clock::now(), false) <= 0) break;
            r = processLines(0, nullptr, until);
        }
    }
    if (dropped_ > 0) {
        log_.error("host program: " + std::to_string(dropped_) + " messages dropped, more than " +
                   std::to_string(kMaxPendingMessages) + " were waiting");
        dropped_ = 0;
    }
    if (badLinesUnlogged_ > 0) {
        log_.error("host program: " + std::to_string(badLinesUnlogged_) +
                   " more bad lines dropped without a line each");
        badLinesUnlogged_ = 0;
    }
    badLinesLogged_ = 0;
    while (!pending_.empty() && out.size() < max) {
        out.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
}

}  // namespace eng
