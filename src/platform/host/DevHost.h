#pragma once
// The built-in development host: accepts every call, offers the fields of its table and answers
// the calls its table names with a message on the next frame. The engine knows none of these
// names: the app fills the table with the game's own.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host/HostActivity.h"

namespace eng {

class Time;

struct DevHostTable {
    /// A call answered on the next frame by a message to object.method, whose text is the
    /// call's text ("fail:" before it when the host fails rewards).
    struct Reply {
        std::string call;
        std::string object;
        std::string method;
    };
    std::vector<Reply> replies;
    std::map<std::string, std::string, std::less<>> texts;  // static text fields
    std::map<std::string, bool, std::less<>> flags;         // boolean fields
};

class DevHost : public HostActivity {
  public:
    /// failRewards: answer reward requests with a text containing "fail" instead of the award.
    /// The clock tells frames apart, so that an answer never arrives in the frame of its call.
    DevHost(const Time& time, DevHostTable table, bool failRewards);

    void call(std::string_view method, const std::optional<std::string>& arg) override;
    std::string readStaticText(std::string_view field) override;
    bool readBool(std::string_view field) override;
    void poll(std::vector<HostMessage>& out, std::size_t max) override;
    std::string_view kindName() const override { return failRewards_ ? "dev-fail" : "dev"; }

  private:
    struct Answer {
        HostMessage message;
        std::int64_t callFrame;
    };
    const Time& time_;
    DevHostTable table_;
    bool failRewards_;
    std::vector<Answer> answers_;
};

}  // namespace eng
