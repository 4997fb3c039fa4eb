#pragma once
// A host program run as a child process, speaking JSON lines on its stdin and stdout
// (docs/host-protocol.md). Calls wait for their reply up to a time limit; messages may come at
// any time and are kept (bounded) until the bridge polls. A host that dies, hangs, floods or
// writes garbage makes calls fail and has its bad lines logged; the game goes on.
#include <chrono>
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/host/HostActivity.h"

namespace eng {

class Log;

class ExecHost : public HostActivity {
  public:
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    /// Messages kept between polls; more are dropped (and logged).
    static constexpr std::size_t kMaxPendingMessages = 256;

    /// Starts `command` with /bin/sh -c. A start that fails leaves a host whose calls all fail.
    ExecHost(Log& log, const std::string& command, std::chrono::milliseconds callTimeout,
             const std::string& platformName);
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
    enum class LineResult { None, Reply, Garbage };
    /// Sends one request (an id is added) and waits for its reply; throws HostError unless the
    /// reply says ok.
    nlohmann::json request(nlohmann::json req);
    void send(const std::string& line, std::chrono::steady_clock::time_point deadline);
    /// Reads what is there, waiting up to the deadline for the first byte when `wait`.
    /// Bytes read; 0 when none (or the host ended); -1 when the wait timed out.
    long readSome(std::chrono::steady_clock::time_point deadline, bool wait);
    /// Takes the complete lines out of the input buffer; stops at the reply for `wantId`.
    LineResult processLines(std::int64_t wantId, nlohmann::json* reply);
    LineResult handleLine(const std::string& line, std::int64_t wantId, nlohmann::json* reply);
    void markEnded(const std::string& why);
    void reap(bool wait);

    Log& log_;
    std::chrono::milliseconds timeout_;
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
