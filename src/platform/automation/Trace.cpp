/*
 * Turns events into JSON lines, stamping game time when an event arrives and the frame when it is
 * written out. While holding, events queue with their absolute frame count, and release()
 * renumbers and writes them in arrival order.
 */
#include "platform/automation/Trace.h"

#include "platform/time/Time.h"

namespace eng {

Trace::~Trace() {
    close();
}

bool Trace::open(const std::string& path) {
    // Closing first also ends a hold, so hold() has to come after open().
    close();
    failed_ = false;
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Trace::write(nlohmann::json event) {
    if (!file_) return;
    event["time"] = time_.timePrecise();
    if (holding_) {
        held_.emplace_back(time_.frameCount(), std::move(event));
        return;
    }
    emit(event, time_.runFrame());
}

void Trace::release(std::int64_t origin) {
    holding_ = false;
    // With origin 10, an event held at frame count 12 is written as frame 2.
    for (auto& [frameCount, event] : held_)
        emit(event, frameCount - origin);
    held_.clear();
}

void Trace::emit(nlohmann::json& event, std::int64_t frame) {
    event["frame"] = frame;
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line.push_back('\n');
    // Each line reaches the file at once, so a killed or crashed run keeps its trace to the end.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
        failed_ = true;
}

void Trace::close() {
    if (holding_) release(0);
    if (file_ && std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
}

}  // namespace eng
