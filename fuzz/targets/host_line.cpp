// Bytes as what an exec: host program writes, cut into turns at each "@@" line: the first turn
// is written at once, each later one after the host read one more line of the game's (the
// hello, then each request). The game polls, calls, reads fields and polls again.
// Besides not crashing or hanging: every error names a host line, messages come out with an
// object and a method and never more per poll than asked, and a call or read either succeeds or
// ends in a HostError.
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "platform/host/ExecHost.h"
#include "platform/log/Log.h"

namespace {

using namespace std::chrono_literals;

const fuzz::ScratchDir& scratch() {
    static const fuzz::ScratchDir dir("host_line");
    return dir;
}

// Short, so an input without replies costs little; a reply that comes late only fails a call,
// which every property below allows.
constexpr auto kCallTimeout = 25ms;
constexpr std::size_t kPerPoll = 8;

std::vector<std::string> turns(std::string_view in) {
    std::vector<std::string> out(1);
    std::size_t start = 0;
    while (start <= in.size()) {
        std::size_t nl = in.find('\n', start);
        std::string_view line =
            in.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (line == "@@")
            out.emplace_back();
        else
            out.back().append(line).append(nl == std::string_view::npos ? "" : "\n");
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

void checkMessages(const std::vector<eng::HostMessage>& got) {
    if (got.size() > kPerPoll) fuzz::broken("host_line", "more messages than asked for in a poll");
    for (const auto& m : got)
        if (m.object.empty() || m.method.empty())
            fuzz::broken("host_line", "a message without object or method came through");
}

}  // namespace

BRIMFUL_FUZZ_TARGET(host_line) {
    const auto dir = scratch().path();
    std::vector<std::string> parts = turns(fuzz::asText(data, size));
    for (std::size_t i = 0; i < parts.size(); ++i)
        fuzz::writeFile(dir / ("turn" + std::to_string(i)), parts[i]);
    for (std::size_t i = parts.size(); std::filesystem::exists(dir / ("turn" + std::to_string(i)));
         ++i)
        std::filesystem::remove(dir / ("turn" + std::to_string(i)));

    // One more turn per line read; the host leaves when the game closes its input.
    const std::string command = "cd '" + dir.string() +
                                "' && cat turn0 && i=0 && while IFS= read -r _; do i=$((i+1)); "
                                "[ -f turn$i ] && cat turn$i; done; exit 0";
    eng::Log log;
    log.setEcho(false);
    {
        eng::ExecHost host(log, command, kCallTimeout, "android");
        std::vector<eng::HostMessage> got;
        auto pollOnce = [&] {
            got.clear();
            host.poll(got, kPerPoll);
            checkMessages(got);
        };
        pollOnce();
        for (int step = 0; step < 4; ++step) {
            try {
                switch (step) {
                    case 0:
                        host.call("ADShowReward", std::string("Reward"));
                        break;
                    case 1:
                        (void)host.readStaticText("platformName");
                        break;
                    case 2:
                        (void)host.readBool("EnableAD");
                        break;
                    default:
                        host.call("ADShowBanner", std::nullopt);
                        break;
                }
            } catch (const eng::HostError&) {
                // A failed call is an allowed outcome of any input.
            }
            pollOnce();
        }
    }
    for (const auto& e : log.entries())
        if (e.level == eng::LogLevel::Error && e.text.rfind("host program", 0) != 0)
            fuzz::broken("host_line", "an error that does not say it is the host's: " + e.text);
    return 0;
}
