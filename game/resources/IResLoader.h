#pragma once
#include <functional>
#include <string>

namespace engine {
class WebRequest;
}

namespace TernGameRes {

// Called once when a fetch ends: the request (none when it could not be made) and the caller's tag.
using ResLoadCallback = std::function<void(engine::WebRequest* www, const std::string& tag)>;
using ResProgressCallback = std::function<void(float progress)>;

// The fetches the version views make through the resource manager's request queue.
class IResLoader {
public:
    virtual ~IResLoader() = default;
    // A file of the built-in data folder by relative path.
    virtual void LoadFromShippedFiles(const std::string& path, const std::string& tag, ResLoadCallback onLoad) = 0;
    // A file of the content server by relative path; with download the body streams into the cache folder.
    virtual void LoadFromRemote(const std::string& path, const std::string& tag, ResLoadCallback onLoad,
                                ResProgressCallback onProgress, bool download) = 0;
};

} // namespace TernGameRes
