#pragma once
// Starting the brimful executable from a test as a separate process: to run it to the end, or to
// watch its trace while it plays and kill it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace reliability {

namespace fs = std::filesystem;
using Json = nlohmann::json;

/// A folder of its own under the temporary folder, removed with the object.
struct TempDir {
    explicit TempDir(const std::string& tag)
        : path(fs::temp_directory_path() /
               ("brimful-rel-" + tag + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        // Folders a test made read-only must be writable again to be removed.
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::end(it);
             it.increment(ec))
            if (!it->is_symlink())
                fs::permissions(*it, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path path;
};

inline std::string readText(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// The complete lines of a JSON-lines file; a last line cut off by a kill is left out.
inline std::vector<Json> traceLines(const fs::path& f) {
    std::vector<Json> out;
    std::string text = readText(f);
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        Json j = Json::parse(text.substr(start, nl - start), nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

inline std::vector<Json> events(const std::vector<Json>& trace, const std::string& name) {
    std::vector<Json> out;
    for (const Json& l : trace)
        if (l.value("event", "") == name) out.push_back(l);
    return out;
}

/// brimful started with `args`; stdout and stderr go to `output`.
class GameProcess {
  public:
    /// `prefix` runs the game through another program (to run it as another user).
    GameProcess(const std::vector<std::string>& args, const fs::path& output,
                const std::vector<std::string>& prefix = {}) {
        std::vector<std::string> all = prefix;
        all.push_back(BRIMFUL_EXE);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~GameProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid_ > 0; }
    /// Still running (not yet reaped).
    bool running() {
        if (pid_ <= 0) return false;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = st;
            return false;
        }
        return true;
    }
    void killNow() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }
    /// The raw wait status once it has ended.
    int wait() {
        if (pid_ > 0) {
            waitpid(pid_, &status_, 0);
            pid_ = -1;
        }
        return status_;
    }
    /// Exit code, or -1 when it did not exit by itself.
    int exitCode() {
        int st = wait();
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

  private:
    pid_t pid_ = -1;
    int status_ = 0;
};

/// Runs brimful to its end; the exit code and everything it printed.
struct RunResult {
    int code = -1;
    std::string output;
};

inline RunResult runGame(const std::vector<std::string>& args, const fs::path& dir,
                         const std::vector<std::string>& prefix = {}) {
    const fs::path out = dir / "output.txt";
    GameProcess p(args, out, prefix);
    RunResult r;
    r.code = p.exitCode();
    r.output = readText(out);
    return r;
}

/// An input script of JSON lines.
inline void writeScript(const fs::path& file, const std::vector<Json>& lines) {
    std::ofstream out(file);
    for (const Json& l : lines)
        out << l.dump() << "\n";
}

}  // namespace reliability
