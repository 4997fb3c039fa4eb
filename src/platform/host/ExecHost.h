#pragma once
// A host program run as a child process, speaking JSON lines on its stdin and stdout
// (docs/host-protocol.md). Calls wait for their reply up to a time limit; messages may come at
// any time and are kept (bounded) until the bridge polls. A host that dies, hangs, floods or
// writes garbage makes calls fail and has its bad lines logged (a few per frame, the rest
// counted); the game goes on. All the calls of one frame share one time limit, so no frame
// waits on the host longer than that, however many calls it makes.
#include <chrono>
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/host/HostActivity.h"

namespace eng {

class Log;
class Time;

class ExecHost : public HostActivity {
  public:
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    /// Messages kept between polls; more are dropped (and logged).
    static constexpr std::size_t kMaxPendingMessages = 256;
    /// Bad lines logged one by one per frame; the rest are counted in one line.
    static constexpr int kMaxLoggedBadLinesPerFrame = 8;
    /// Environment variable that marks the host's processes, so that those which left its
    /// process tree (a daemon's double fork) are still found and stopped with it.
    static constexpr const char* kProcessMarkVariable = "BRIMFUL_HOST_PROCESS";

    /// Starts `command` with /bin/sh -c. A start that fails leaves a host whose calls all fail.
    /// `time` tells frames apart for the shared time limit; without it each call has its own.
    ExecHost(Log& log, const std::string& command, std::chrono::milliseconds callTimeout,
             const std::string& platformName, const Time* time = nullptr);
    ~ExecHost() override;
    ExecHost(const ExecHost&) = delete;
    ExecHost& operator=(const ExecHost&) = delete;

    void call(std::string_view method, const std::optional<std::string>& arg) override;
    std::string readStaticText(std::string_view field) override;
    bool readBool(std::string_view field) override;
    void poll(std::vector<HostMessage>& out, std::size_t max) override;
    std::string_view kindName() const override { return "exec"; }

    bool running() const { return fd_ >= 0 && !ended_; }

  private:
    // The object calls of the protocol (HostObjects.cpp) share this channel.
    friend class ExecObjectSide;
    enum class LineResult { None, Reply, Garbage, OutOfTime };
    /// Sends one request (an id is added) and waits for its reply; throws HostError unless the
    /// reply says ok.
    nlohmann::json request(nlohmann::json req);
    void send(const std::string& line, std::chrono::steady_clock::time_point deadline);
    /// Reads what is there, waiting up to the deadline for the first byte when `wait`.
    /// Bytes read; 0 when none (or the host ended); -1 when the wait timed out.
    long readSome(std::chrono::steady_clock::time_point deadline, bool wait);
    /// Takes the complete lines out of the input buffer; stops at the reply for `wantId`, or
    /// at `until` with the rest left in the buffer.
    LineResult processLines(std::int64_t wantId, nlohmann::json* reply,
                            std::chrono::steady_clock::time_point until);
    LineResult handleLine(const std::string& line, std::int64_t wantId, nlohmann::json* reply);
    /// Logs a bad line unless this frame has logged enough of them already.
    void badLine(const std::string& text);
    /// The deadline of a call starting now: its own limit, or what is left of the frame's.
    std::chrono::steady_clock::time_point callDeadline();
    void markEnded(const std::string& why);
    /// Collects the shell's exit status if it has ended.
    void reap();
    /// Ends the host and every process it left: time to leave, then SIGTERM, then SIGKILL.
    void stop();

    Log& log_;
    std::chrono::milliseconds timeout_;
    const Time* time_ = nullptr;
    std::int64_t budgetFrame_ = 0;
    bool budgetStarted_ = false;
    std::chrono::steady_clock::time_point budgetEnd_{};
    int badLinesLogged_ = 0;
    std::size_t badLinesUnlogged_ = 0;
    std::string processMark_;
    int fd_ = -1;
    int pid_ = -1;
    bool ended_ = false;
    bool stalled_ = false;  // the last call got no reply in time
    std::string endReason_;
    std::int64_t nextId_ = 1;
    std::int64_t lineNo_ = 0;
    std::string inbuf_;
    bool discarding_ = false;  // inside an over-long line, until its end
    std::deque<HostMessage> pending_;
    std::size_t dropped_ = 0;
};

}  // namespace eng
