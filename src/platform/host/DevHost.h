#pragma once
// The built-in development host: accepts every call, offers "platformName" (when a store is
// given) and "EnableAD" = true, and answers each "ADShowReward" on the next frame.
#include <string>
#include <vector>

#include "platform/host/HostActivity.h"

namespace eng {

class DevHost : public HostActivity {
  public:
    /// failRewards: answer reward requests with a text containing "fail" instead of the award.
    DevHost(std::string store, std::string answerObject, bool failRewards);

    void call(std::string_view method, const std::optional<std::string>& arg) override;
    std::string readStaticText(std::string_view field) override;
    bool readBool(std::string_view field) override;
    void poll(std::vector<HostMessage>& out, std::size_t max) override;
    std::string_view kindName() const override { return failRewards_ ? "dev-fail" : "dev"; }

  private:
    std::string store_;
    std::string answerObject_;
    bool failRewards_;
    std::vector<HostMessage> answers_;
};

}  // namespace eng
