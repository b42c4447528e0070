#pragma once
#include <cstdint>
#include <string>

namespace TernGameRes {

// Progress counters of the resource manager.
class TaskState {
public:
    std::int32_t taskcount = 0;     // requests and cache-loading tasks added
    std::int32_t downloadcount = 0; // those finished

    std::string ToString() const { return std::to_string(downloadcount) + "/" + std::to_string(taskcount); }
    // 0 while nothing was added, rather than a division by zero.
    float per() const { return taskcount == 0 ? 0.f : static_cast<float>(downloadcount) / static_cast<float>(taskcount); }
    void Clear(std::int32_t queued, std::int32_t running) {
        taskcount = queued + running;
        downloadcount = running;
    }
};

} // namespace TernGameRes
