#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "game/resources/IResLoader.h"

namespace TernGameRes {

// One queued request of the resource manager.
class DownTask {
public:
    std::string path; // relative to its base; the target path of a download
    std::string tag;  // handed back to onload unchanged
    std::string url;  // the full address; also the queue's key
    ResLoadCallback onload;
    ResProgressCallback onProgress;
    bool download = false;
    // A download is checked against these before it is moved into place (empty / negative: unchecked).
    std::string expectedHash;
    std::int64_t expectedSize = -1;

    DownTask(std::string url, std::string path, std::string tag, bool download, ResLoadCallback onload,
             ResProgressCallback onProgress);
};

} // namespace TernGameRes
