#include "platform/automation/Trace.h"

#include "platform/time/Time.h"

namespace eng {

Trace::~Trace() {
    close();
}

bool Trace::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Trace::write(nlohmann::json event) {
    if (!file_) return;
    event["frame"] = time_.runFrame();
    event["time"] = time_.timePrecise();
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), file_);
}

void Trace::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace eng
