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
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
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
        for (std::size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
            lines.push_back(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
        }
        if (fd_ >= 0) return true;
        if (!partial_.empty()) lines.push_back(std::exchange(partial_, {}));
    }
    if (pid_ < 0) return false;
    int status = 0;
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
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

bool parseVerifyLine(const std::string& line, CheckResult& r) {
    static const std::regex kWon(R"(^level .*: won at frame \d+, ([0-3]) stars, )");
    static const std::regex kFailed(R"(^level .*: FAILED, )");
    std::smatch m;
    if (std::regex_search(line, m, kWon)) {
        r.hintWon = true;
        r.stars = std::stoi(m[1]);
        r.detail = line;
        return true;
    }
    if (std::regex_search(line, kFailed)) {
        r.hintWon = false;
        r.stars = 0;
        r.detail = line;
        return true;
    }
    return false;
}

std::string LevelCheck::selfExecutable() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

LevelCheck::LevelCheck(std::string executable, std::filesystem::path file, bool withSolver)
    : exe_(std::move(executable)), file_(std::move(file)), withSolver_(withSolver) {
    startStage();
}

void LevelCheck::startStage() {
    child_ = std::make_unique<ChildProcess>();
    std::vector<std::string> argv = {exe_, stage_ == Stage::Verify ? "verify" : "solve",
                                     file_.string()};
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
    // The solver reports "progress P" lines (P in 0..1) and ends on its verdict.
    static const std::regex kProgress(R"(^progress ([0-9.]+))");
    static const std::regex kDifficulty(R"(difficulty[ :=]+"?([^",\s]+))");
    std::smatch m;
    if (std::regex_search(line, m, kProgress)) {
        const float p = std::clamp(std::stof(m[1]), 0.0f, 1.0f);
        progress_ = std::max(progress_, 0.2f + 0.8f * p);
        return;
    }
    if (std::regex_search(line, m, kDifficulty)) result_.difficulty = m[1];
    if (line.find("solved") != std::string::npos || line.find(" won") != std::string::npos)
        result_.solverWon = true;
}

void LevelCheck::endStage() {
    if (stage_ == Stage::Verify) {
        progress_ = 0.2f;
        if (withSolver_) {
            stage_ = Stage::Solve;
            startStage();
            if (stage_ == Stage::Solve) return;
        }
    } else if (stage_ == Stage::Solve) {
        result_.solverRan = child_ && child_->exitCode() >= 0;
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
    if (stage_ == Stage::Verify) progress_ = std::min(progress_ + 0.002f, 0.19f);
    if (!running) endStage();
    return stage_ != Stage::Done;
}
