/*
 * Calls, reads and polls all go through fail() first, so while a throw switch is set nothing is
 * recorded or handed over. Tests change the public fields between calls or frames, and each change
 * takes effect at the next use.
 */
#pragma once
// A scripted host activity for tests: records every call, offers chosen fields, can lack
// methods or throw from anything, and hands over messages put in its outbox.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/HostActivity.h"
#include "platform/log/Log.h"

namespace test {

class RecordingHost : public eng::HostActivity {
  public:
    struct Call {
        std::string method;
        std::optional<std::string> arg;
        std::size_t logLinesBefore;  // log entries written when the call arrived
    };
    // The log is optional and not owned: without one each call records 0 lines, and a given one
    // must outlive this host.
    explicit RecordingHost(const eng::Log* log = nullptr) : log_(log) {}

    std::vector<Call> calls;
    std::map<std::string, std::string> texts;
    std::map<std::string, bool> flags;
    std::set<std::string> lacks;
    bool throwEverything = false;
    bool throwForeign = false;  // throws something that is no std::exception
    std::vector<eng::HostMessage> outbox;

    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (auto& c : calls)
            out.push_back(c.method);
        return out;
    }

    void call(std::string_view method, const std::optional<std::string>& arg) override {
        fail();
        // This throw comes before the recording, so calls to a lacking method do not show up in
        // the list.
        if (lacks.count(std::string(method))) throw eng::HostError("no such method");
        calls.push_back({std::string(method), arg, log_ ? log_->entries().size() : 0});
    }
    std::string readStaticText(std::string_view field) override {
        fail();
        auto it = texts.find(std::string(field));
        if (it == texts.end()) throw eng::HostError("no such field");
        return it->second;
    }
    bool readBool(std::string_view field) override {
        fail();
        auto it = flags.find(std::string(field));
        if (it == flags.end()) throw eng::HostError("no such field");
        return it->second;
    }
    // Appends the oldest messages first, up to max, and leaves the rest for the next poll: with 70
    // queued and a max of 30, three polls take 30, 30 and 10.
    void poll(std::vector<eng::HostMessage>& out, std::size_t max) override {
        fail();
        std::size_t n = 0;
        while (!outbox.empty() && n < max) {
            out.push_back(outbox.front());
            outbox.erase(outbox.begin());
            ++n;
        }
    }
    std::string_view kindName() const override { return "recording"; }

  private:
    void fail() {
        // Tested first, so it wins when both switches are set.
        if (throwForeign) throw 42;
        if (throwEverything) throw std::runtime_error("host blew up");
    }
    const eng::Log* log_;
};

}  // namespace test
