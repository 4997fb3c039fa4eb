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

extern char** environ;

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// Bytes taken from the host per poll, so that a flood cannot stretch one frame without end.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kChunksPerPoll = 4;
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

// Parent and start time of every process, from /proc.
std::map<pid_t, std::pair<pid_t, unsigned long long>> processTable() {
    std::map<pid_t, std::pair<pid_t, unsigned long long>> table;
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
        pid_t parent = 0;
        unsigned long long started = 0;
        for (int i = 3; rest >> field; ++i) {  // field 3 is the state
            if (i == 4) parent = static_cast<pid_t>(std::strtol(field.c_str(), nullptr, 10));
            if (i == 22) {
                started = std::strtoull(field.c_str(), nullptr, 10);
                break;
            }
        }
        table[static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10))] = {parent, started};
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
            if (info.first == parent) {
                out.push_back({pid, info.second});
                todo.push_back(pid);
            }
    }
    return out;
}

void signalIfSame(const ProcessId& p, int sig) {
    auto table = processTable();
    auto it = table.find(p.pid);
    if (it != table.end() && it->second.second == p.started) kill(p.pid, sig);
}

}  // namespace

ExecHost::ExecHost(Log& log, const std::string& command, std::chrono::milliseconds callTimeout,
                   const std::string& platformName)
    : log_(log), timeout_(callTimeout) {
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
    pid_t pid = -1;
    int rc = posix_spawn(&pid, "/bin/sh", &fa, nullptr, argv, environ);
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
    if (pid_ > 0) reap(true);
}

void ExecHost::reap(bool wait) {
    if (pid_ <= 0) return;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0 && wait) {
        auto until = Clock::now() + kExitGrace;
        while ((r = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<ProcessId> below;
        if (r == 0) {
            below = descendants(pid_);
            for (const ProcessId& p : below)
                signalIfSame(p, SIGTERM);
            kill(pid_, SIGTERM);
            until = Clock::now() + kExitGrace;
            while ((r = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (r == 0) {
            kill(pid_, SIGKILL);
            r = waitpid(pid_, &status, 0);
        }
        // Whatever under the shell ignored SIGTERM; gone ones are skipped by their start time.
        for (const ProcessId& p : below)
            signalIfSame(p, SIGKILL);
    }
    if (r == pid_ || r < 0) pid_ = -1;
}

void ExecHost::markEnded(const std::string& why) {
    if (ended_) return;
    ended_ = true;
    endReason_ = why;
    log_.error("host program: " + why + "; host calls fail from now on");
    reap(false);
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

ExecHost::LineResult ExecHost::processLines(std::int64_t wantId, Json* reply) {
    LineResult result = LineResult::None;
    std::size_t start = 0;
    while (result != LineResult::Reply && result != LineResult::Garbage) {
        std::size_t nl = inbuf_.find('\n', start);
        if (nl == std::string::npos) break;
        std::string line = inbuf_.substr(start, nl - start);
        start = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++lineNo_;
        if (line.empty()) continue;
        LineResult r;
        if (line.size() > kMaxLineBytes) {
            log_.error("host program line " + std::to_string(lineNo_) + ": longer than " +
                       std::to_string(kMaxLineBytes) + " bytes; dropped");
            r = LineResult::Garbage;
        } else {
            r = handleLine(line, wantId, reply);
        }
        if (r == LineResult::Reply || (r == LineResult::Garbage && wantId > 0)) result = r;
    }
    inbuf_.erase(0, start);
    if (inbuf_.size() > kMaxLineBytes) {
        ++lineNo_;
        log_.error("host program line " + std::to_string(lineNo_) + ": longer than " +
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
        log_.error(where + "not a JSON object with a \"type\": " + shortened(line));
        return LineResult::Garbage;
    }
    stalled_ = false;  // it speaks again
    const std::string type = j["type"].get<std::string>();
    if (type == "message") {
        auto text = [&](const char* k) { return j.contains(k) && j[k].is_string(); };
        if (!text("object") || !text("method") || (j.contains("arg") && !text("arg")) ||
            j["object"].get<std::string>().empty() || j["method"].get<std::string>().empty()) {
            log_.error(where + "a message needs texts \"object\" and \"method\" (and \"arg\" " +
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
            log_.error(where + "a reply needs a whole-number \"id\": " + shortened(line));
            return LineResult::Garbage;
        }
        if (wantId <= 0 || j["id"].get<std::int64_t>() != wantId)
            return LineResult::None;  // a late answer to a call that gave up
        *reply = std::move(j);
        return LineResult::Reply;
    }
    log_.error(where + "unknown type \"" + shortened(type) + "\"");
    return LineResult::Garbage;
}

Json ExecHost::request(Json req) {
    if (ended_ || fd_ < 0) throw HostError(endReason_);
    if (stalled_) throw HostError("the host program has not answered an earlier call");
    const std::int64_t id = nextId_++;
    req["id"] = id;
    const auto deadline = Clock::now() + timeout_;
    send(dumpLine(req), deadline);
    Json reply;
    while (true) {
        LineResult r = processLines(id, &reply);
        if (r == LineResult::Garbage)
            throw HostError("the host program answered with a line that is no reply");
        if (r == LineResult::Reply) break;
        if (ended_) throw HostError(endReason_);
        if (readSome(deadline, true) < 0) {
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
        for (int i = 0; i < kChunksPerPoll && !ended_; ++i) {
            long got = readSome(Clock::now(), false);
            processLines(0, nullptr);
            if (got <= 0) break;
        }
    }
    if (dropped_ > 0) {
        log_.error("host program: " + std::to_string(dropped_) + " messages dropped, more than " +
                   std::to_string(kMaxPendingMessages) + " were waiting");
        dropped_ = 0;
    }
    while (!pending_.empty() && out.size() < max) {
        out.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
}

}  // namespace eng
