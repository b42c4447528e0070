#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/resources/ResState.h"

namespace engine {
class ContentPackage;
}

namespace TernGameRes {

// One file entry of a group: where its current copy is loaded from and what it should be.
class ResInfo : public std::enable_shared_from_this<ResInfo> {
public:
    using OnDown = std::function<void(ResInfo& entry, const std::optional<std::string>& error)>;

    std::string FileName;              // last element of PathList
    std::vector<std::string> PathList; // name with "\" turned into "/", split at "/"
    ResState state = ResState_UseLocal;
    bool needupdate = false;
    std::string groupname;
    std::string grouppath;
    std::string name;
    std::int32_t size = 0;
    std::string hash;
    std::function<void(ResInfo& entry, const std::optional<std::string>& error)> onDownFinish;
    std::function<void(float progress)> onDownProcess;

    ResInfo(std::string groupname, std::string grouppath, std::string name, std::string hash, std::int32_t size);

    std::string group() const { return grouppath + groupname; }
    // The stored group file's record line: name|hash|size|statecode.
    std::string ToString() const;
    // state + 16 when an update is pending, else the state.
    std::int32_t StateCode() const { return needupdate ? state + ResState_NeedUpdate : state; }

    // Downloads the entry into the cache folder, checked against the hash and size the server publishes
    // (its group file is fetched first when this run has not read it); on success the entry points at the
    // downloaded copy and, with UpdateVerInfo, the stored manifests are rewritten. A failure, or no
    // published figures, reports the error and leaves the entry's copy as it was, marked for an update.
    void Download(OnDown onDown, std::function<void(float)> onProgress, bool UpdateVerInfo);

    // Load the current copy (built-in or downloaded, as `state` says). A package that cannot be read, or
    // an empty text, demotes the entry to the server's copy, so the next load downloads it again.
    using PackageCallback = std::function<void(std::shared_ptr<engine::ContentPackage>, const std::string& tag)>;
    using BytesCallback = std::function<void(const std::optional<std::vector<std::uint8_t>>&, const std::string& tag)>;
    using TextCallback = std::function<void(const std::string& text, const std::string& tag)>;
    void BeginLoadContentPack(std::string tag, PackageCallback onLoad);
    void BeginLoadAssetData(std::string tag, BytesCallback onLoad);
    void BeginLoadTextAsset(std::string tag, TextCallback onLoad);
    void BeginLoadString(std::string tag, TextCallback onLoad);
    std::string RelativePath() const { return group() + "/" + name; }
    // Why these bytes are not the copy this entry records (size, then hash), or none when they are.
    std::optional<std::string> Mismatch(const std::vector<std::uint8_t>& bytes) const;

private:
    // Fetches the current copy; false (logged, nothing fetched) when the state allows no load.
    bool FetchCurrent(const std::string& tag, bool logSource,
                      std::function<void(const std::vector<std::uint8_t>& bytes, const std::string& tag)> done);
    static void StartDownload(std::shared_ptr<ResInfo> self, std::string expectedHash, std::int64_t expectedSize,
                              OnDown onDown, std::function<void(float)> onProgress, bool UpdateVerInfo, bool retried);
};

using ResInfoPtr = std::shared_ptr<ResInfo>;

} // namespace TernGameRes
