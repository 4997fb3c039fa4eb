#include "platform/host/DevHost.h"

#include <algorithm>

#include "platform/time/Time.h"

namespace eng {

DevHost::DevHost(const Time& time, std::string store, std::string answerObject, bool failRewards)
    : time_(time),
      store_(std::move(store)),
      answerObject_(std::move(answerObject)),
      failRewards_(failRewards) {}

void DevHost::call(std::string_view method, const std::optional<std::string>& arg) {
    if (method != "ADShowReward") return;
    std::string award = arg.value_or("");
    answers_.push_back(
        {{answerObject_, "ReceiveRewardFromAndroid", failRewards_ ? "fail:" + award : award},
         time_.frameCount()});
}

std::string DevHost::readStaticText(std::string_view field) {
    if (field == "platformName" && !store_.empty()) return store_;
    throw HostError("the development host has no static text field \"" + std::string(field) + "\"");
}

bool DevHost::readBool(std::string_view field) {
    if (field == "EnableAD") return true;
    throw HostError("the development host has no boolean field \"" + std::string(field) + "\"");
}

void DevHost::poll(std::vector<HostMessage>& out, std::size_t max) {
    // Answers wait for the frame after their call, wherever in a frame the call was made.
    std::size_t n = 0;
    while (n < answers_.size() && n < max && answers_[n].callFrame < time_.frameCount()) {
        out.push_back(std::move(answers_[n].message));
        ++n;
    }
    answers_.erase(answers_.begin(), answers_.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace eng
