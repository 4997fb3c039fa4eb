#include "platform/host/DevHost.h"

#include <algorithm>

namespace eng {

DevHost::DevHost(std::string store, std::string answerObject, bool failRewards)
    : store_(std::move(store)), answerObject_(std::move(answerObject)), failRewards_(failRewards) {}

void DevHost::call(std::string_view method, const std::optional<std::string>& arg) {
    if (method != "ADShowReward") return;
    std::string award = arg.value_or("");
    answers_.push_back(
        {answerObject_, "ReceiveRewardFromAndroid", failRewards_ ? "fail:" + award : award});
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
    std::size_t n = std::min(max, answers_.size());
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(std::move(answers_[i]));
    answers_.erase(answers_.begin(), answers_.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace eng
