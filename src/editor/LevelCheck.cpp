/*
 * Runs a level check as a small state machine driven by update(). The constructor starts the
 * verify child; each update drains the child's lines into the result, estimates progress from the
 * elapsed time and, once the child has ended, moves on to the solve child or to Done. ChildProcess
 * handles the pipe and the process, and the parse functions turn verdict lines into result fields.
 * The verdict comes from those lines alone; the exit code is not consulted.
 */
#include "editor/LevelCheck.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <regex>
#include <utility>

extern char** environ;

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::start(const std::vector<std::string>& argv, std::string& error) {
    int fds[2];
    // Both ends close on exec, so the child keeps only the copies that dup2 makes as its stdout
    // and stderr. The parent must close its own write end after the spawn, or read() would never
    // report the end of the output.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The pointers borrow argv's strings, which outlive the spawn call; the array has to end in a
    // null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A process group of its own, so that stopping it also ends any workers it started.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    const int rc = ::posix_spawn(&pid_, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawn returns its error code instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        ::close(fds[0]);
        pid_ = -1;
        error = argv[0] + ": cannot be started (" + std::strerror(rc) + ")";
        return false;
    }
    fd_ = fds[0];
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return true;
}

bool ChildProcess::poll(std::vector<std::string>& lines) {
    if (fd_ >= 0) {
        char buf[4096];
        // Reads until the pipe is empty for now; being non-blocking, read() then fails and the
        // loop ends with fd_ still open.
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                partial_.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) {  // the child closed its output
                ::close(fd_);
                fd_ = -1;
            }
            break;
        }
        // Only whole lines are handed out; a tail without a newline waits in partial_ for the next
        // poll, or for the end of the output.
        for (std::size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
            lines.push_back(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
        }
        if (fd_ >= 0) return true;
        if (!partial_.empty()) lines.push_back(std::exchange(partial_, {}));
    }
    if (pid_ < 0) return false;
    int status = 0;
    // A child can close its output shortly before it exits, so this may take a few more polls.
    // Death by a signal gives the exit code -1.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    exitCode_ = done == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return false;
}

void ChildProcess::stop() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);  // its group: the child and what it started
        // Reaping leaves no zombie, and clearing pid_ keeps a later stop() from signalling a
        // process that has since been given the same id.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

// Changes r only when the line is a verdict. "level a: won at frame 90, 2 stars, " sets stars to
// 2.
bool parseVerifyLine(const std::string& line, CheckResult& r) {
    static const std::regex kWon(R"(^level .*: won at frame \d+, ([0-3]) stars, )");
    static const std::regex kFailed(R"(^level .*: FAILED, )");
    std::smatch m;
    if (std::regex_search(line, m, kWon)) {
        r.played = true;
        r.hintWon = true;
        r.stars = std::stoi(m[1]);
        r.detail = line;
        return true;
    }
    if (std::regex_search(line, kFailed)) {
        // A level that failed to start also prints FAILED, but its hint was never played.
        r.played = line.find("could not be started") == std::string::npos;
        r.hintWon = false;
        r.stars = 0;
        r.detail = line;
        return true;
    }
    return false;
}

// Fills only the solver fields, so the stars and detail of the hint play survive; the solver's own
// star count is matched but not stored.
bool parseSolveLine(const std::string& line, CheckResult& r) {
    static const std::regex kWon(
        R"(^level .*: won, ([0-3]) stars, .* ([0-9.]+) wins per 1000 plays)");
    static const std::regex kLost(R"(^level .*: NOT WON)");
    std::smatch m;
    if (std::regex_search(line, m, kWon)) {
        r.solverRan = true;
        r.solverWon = true;
        r.difficulty = difficultyWord(std::stod(m[2]));
        return true;
    }
    if (std::regex_search(line, kLost)) {
        r.solverRan = true;
        r.solverWon = false;
        r.difficulty.clear();
        return true;
    }
    return false;
}

std::string difficultyWord(double winsPer1000) {
    // 200 wins per 1000 is one play in five and 20 is one in fifty; both bounds belong to the
    // easier word, so 20.0 is "普通" and 19.9 is "难".
    if (winsPer1000 >= 200.0) return "容易";
    if (winsPer1000 >= 20.0) return "普通";
    return "难";
}

std::string LevelCheck::selfExecutable() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

LevelCheck::LevelCheck(std::string executable, std::filesystem::path file, bool withSolver,
                       double solveSeconds)
    : exe_(std::move(executable)),
      file_(std::move(file)),
      withSolver_(withSolver),
      solveSeconds_(solveSeconds) {
    // A failed start already leaves the check in Done, with the reason in the result, and the
    // first update() returns false.
    startStage();
}

LevelCheck::~LevelCheck() {
    child_.reset();  // ends a child still running before its folder goes
    std::error_code ec;
    if (!solveOut_.empty()) std::filesystem::remove_all(solveOut_, ec);
}

void LevelCheck::startStage() {
    child_ = std::make_unique<ChildProcess>();
    std::vector<std::string> argv = {exe_, stage_ == Stage::Verify ? "verify" : "solve",
                                     file_.string()};
    if (stage_ == Stage::Solve) {
        // The process id keeps two running games apart, and the counter keeps apart the checks
        // within one game.
        static int checks = 0;
        solveOut_ =
            std::filesystem::temp_directory_path() /
            ("brimful-check-" + std::to_string(::getpid()) + "-" + std::to_string(checks++));
        // Two plays at once: the game keeps the rest of the machine.
        argv.insert(argv.end(), {"--time", std::to_string(static_cast<int>(solveSeconds_)),
                                 "--jobs", "2", "--out", solveOut_.string()});
    }
    stageStart_ = std::chrono::steady_clock::now();
    std::string error;
    if (!child_->start(argv, error)) {
        result_.detail = error;
        result_.finished = true;
        stage_ = Stage::Done;
        child_.reset();
    }
}

void LevelCheck::readLine(const std::string& line) {
    if (stage_ == Stage::Verify) {
        CheckResult r = result_;
        if (parseVerifyLine(line, r))
            result_ = r;
        else if (line.rfind("brimful: ", 0) == 0)
            result_.detail = line;  // why the level could not be started
        return;
    }
    parseSolveLine(line, result_);
}

void LevelCheck::endStage() {
    if (stage_ == Stage::Verify) {
        // The solver runs whatever the hint's verdict was. If its child cannot start, startStage()
        // has set Done, and control falls through to the common ending.
        progress_ = 0.2f;
        if (withSolver_) {
            stage_ = Stage::Solve;
            startStage();
            if (stage_ == Stage::Solve) return;
        }
    }
    stage_ = Stage::Done;
    progress_ = 1.0f;
    result_.finished = true;
    child_.reset();
}

bool LevelCheck::update() {
    if (stage_ == Stage::Done) return false;
    std::vector<std::string> lines;
    const bool running = child_->poll(lines);
    for (const std::string& l : lines)
        readLine(l);
    const double t =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stageStart_).count();
    // Each estimate stops just short of its stage's end (0.19 of 0.2, 0.99 of 1), so progress does
    // not run back when endStage() sets the exact value. Halfway through a 30 second search it
    // shows 0.595.
    if (stage_ == Stage::Verify) {
        // The hint play has no progress of its own; a few seconds is usual.
        progress_ = static_cast<float>(std::min(0.19, 0.19 * t / 5.0));
    } else {
        progress_ =
            static_cast<float>(0.2 + 0.79 * std::min(1.0, t / std::max(solveSeconds_, 1.0)));
    }
    if (!running) endStage();
    return stage_ != Stage::Done;
}
