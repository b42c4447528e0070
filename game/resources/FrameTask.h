#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class ContentPackage;
}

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

// Reads a cached file and makes a content package of it: the read and the making on one frame, the
// answer on the next, so one package starts and one finishes per frame.
class FrameTaskContentPack : public FrameTask {
public:
    std::shared_ptr<engine::ContentPackage> request; // empty until made
    std::function<void(std::shared_ptr<engine::ContentPackage>, const std::string& tag)> onload;
    FrameState Update() override;

private:
    bool m_started = false;
};

} // namespace TernGameRes
