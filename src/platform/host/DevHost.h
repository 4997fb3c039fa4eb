#pragma once
// The built-in development host: accepts every call, offers "platformName" (when a store is
// given) and "EnableAD" = true, and answers each "ADShowReward" on the next frame.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/HostActivity.h"

namespace eng {

class Time;

class DevHost : public HostActivity {
  public:
    /// failRewards: answer reward requests with a text containing "fail" instead of the award.
    /// The clock tells frames apart, so that an answer never arrives in the frame of its call.
    DevHost(const Time& time, std::string store, std::string answerObject, bool failRewards);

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
    std::string store_;
    std::string answerObject_;
    bool failRewards_;
    std::vector<Answer> answers_;
};

}  // namespace eng
