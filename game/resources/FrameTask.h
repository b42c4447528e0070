#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TernGameRes {

// The result of one step of a frame task.
enum FrameState : std::int32_t { Nothing = 0, Slow = 1, Finish = 2 };

// A cache load stepped once a frame by the resource manager.
class FrameTask {
public:
    std::string path; // relative to the cache folder
    std::string tag;
    virtual ~FrameTask() = default;
    virtual FrameState Update() = 0;
};

// Reads a cached file whole and hands its bytes on.
class FrameTaskBytes : public FrameTask {
public:
    std::function<void(const std::vector<std::uint8_t>& bytes, const std::string& tag)> onload;
    FrameState Update() override;
};

} // namespace TernGameRes
