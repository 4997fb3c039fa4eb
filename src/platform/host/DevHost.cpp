/*
 * Plays the host from a table: call() queues answers stamped with the current frame, poll()
 * delivers them in a later one, and the two reads look fields up or throw HostError.
 */
#include "platform/host/DevHost.h"

#include <algorithm>

#include "platform/time/Time.h"

namespace eng {

DevHost::DevHost(const Time& time, DevHostTable table, bool failRewards)
    : time_(time), table_(std::move(table)), failRewards_(failRewards) {}

// A call that no row names is ignored; one that several rows name queues an answer for each, in
// table order.
void DevHost::call(std::string_view method, const std::optional<std::string>& arg) {
    for (const DevHostTable::Reply& r : table_.replies) {
        if (r.call != method) continue;
        const std::string text = arg.value_or("");
        answers_.push_back(
            {{r.object, r.method, failRewards_ ? "fail:" + text : text}, time_.frameCount()});
    }
}

std::string DevHost::readStaticText(std::string_view field) {
    if (auto it = table_.texts.find(field); it != table_.texts.end()) return it->second;
    throw HostError("the development host has no static text field \"" + std::string(field) + "\"");
}

bool DevHost::readBool(std::string_view field) {
    if (auto it = table_.flags.find(field); it != table_.flags.end()) return it->second;
    throw HostError("the development host has no boolean field \"" + std::string(field) + "\"");
}

void DevHost::poll(std::vector<HostMessage>& out, std::size_t max) {
    // Answers wait for the frame after their call, wherever in a frame the call was made.
    std::size_t n = 0;
    // An answer stamped 7 stays queued while the count is 7 and can leave at 8, if max allows.
    while (n < answers_.size() && n < max && answers_[n].callFrame < time_.frameCount()) {
        out.push_back(std::move(answers_[n].message));
        ++n;
    }
    // Moved-from answers must go, or the next poll would deliver them again.
    answers_.erase(answers_.begin(), answers_.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace eng
