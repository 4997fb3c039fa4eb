#pragma once
// Checks a level file in the background: `brimful verify FILE` plays its hint headless, then
// (when asked) `brimful solve FILE` looks for any winning stroke. Each runs as a child process
// read without blocking once a frame, so the game never waits on a check, and a check that
// crashes cannot take the game with it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

/// One child process with its standard output read line by line without blocking.
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Starts argv[0] with argv; false (and `error` set) when it cannot be started.
    bool start(const std::vector<std::string>& argv, std::string& error);
    /// Reads what has arrived; appends whole lines. Returns false once the child has ended and
    /// its output is drained (exitCode() is then known).
    bool poll(std::vector<std::string>& lines);
    int exitCode() const { return exitCode_; }
    /// Ends the child and the processes it started (its process group), and reaps it.
    void stop();

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string partial_;
    int exitCode_ = -1;
};

struct CheckResult {
    bool finished = false;
    /// The level loaded and its hint was played to a verdict (won or not).
    bool played = false;
    bool hintWon = false;
    bool solverRan = false;
    bool solverWon = false;
    int stars = 0;
    std::string difficulty;
    std::string detail;  // the line the check ended on, or why it could not run
};

class LevelCheck {
  public:
    /// The game's own executable (this process), which knows `verify` and `solve`.
    static std::string selfExecutable();

    /// Seconds of search the solver stage is given.
    static constexpr double kSolveSeconds = 30.0;

    /// Starts checking `file` with `executable`; `withSolver` adds the solver stage.
    LevelCheck(std::string executable, std::filesystem::path file, bool withSolver,
               double solveSeconds = kSolveSeconds);
    ~LevelCheck();
    /// Advances without blocking; call once a frame. Returns true while still working.
    bool update();
    /// 0..1: the hint play is the first fifth, the solver the rest.
    float progress() const { return progress_; }
    const CheckResult& result() const { return result_; }

  private:
    void startStage();
    void readLine(const std::string& line);
    void endStage();

    enum class Stage { Verify, Solve, Done };
    std::string exe_;
    std::filesystem::path file_;
    bool withSolver_;
    double solveSeconds_;
    std::filesystem::path solveOut_;  // the solver's files, removed with the check
    std::chrono::steady_clock::time_point stageStart_;
    Stage stage_ = Stage::Verify;
    std::unique_ptr<ChildProcess> child_;
    float progress_ = 0.0f;
    CheckResult result_;
};

/// Reads a `brimful verify` verdict line; false when the line is none.
bool parseVerifyLine(const std::string& line, CheckResult& r);
/// Reads a `brimful solve` verdict line; false when the line is none.
bool parseSolveLine(const std::string& line, CheckResult& r);
/// The player's word for how often the solver's plays won (wins per 1000 plays).
std::string difficultyWord(double winsPer1000);
