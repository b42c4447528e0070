/*
 * Loads a file entry's current copy through the resource manager and replaces that copy with one
 * from the server. The BeginLoad methods share FetchCurrent, which turns a failed request into
 * empty bytes, and each converts the bytes for its own callback. Download settles which hash and
 * size to expect; StartDownload queues the request and, on success, updates the entry first and
 * the stored manifests after it. Entries must be owned by a shared_ptr, since loads and downloads
 * call shared_from_this to keep them alive until the answer comes.
 */
#include "game/resources/ResInfo.h"

#include <algorithm>

#include "engine/files/ContentPackage.h"
#include "engine/files/Crypto.h"
#include "engine/net/WebRequest.h"
#include "game/resources/DownloadTaskHandler.h"
#include "game/resources/ResmgrNative.h"
#include "game/shell/GameLog.h"

namespace TernGameRes {

ResInfo::ResInfo(std::string groupname_, std::string grouppath_, std::string name_, std::string hash_,
                 std::int32_t size_)
    : groupname(std::move(groupname_)), grouppath(std::move(grouppath_)), name(std::move(name_)),
      size(size_), hash(std::move(hash_)) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    size_t start = 0;
    // The name songs\a\b.txt gives songs, a and b.txt, with b.txt as FileName. A name without a
    // slash becomes the single element, so PathList is not empty and back() is valid.
    for (;;) {
        size_t slash = path.find('/', start);
        PathList.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    FileName = PathList.back();
}

std::string ResInfo::ToString() const {
    return name + "|" + hash + "|" + std::to_string(size) + "|" + std::to_string(StateCode());
}

// True means that a request was asked for, not that it worked. On false, done is not called and
// the caller has to report the failure itself. A refused path makes done run before this method
// returns.
bool ResInfo::FetchCurrent(const std::string& tag, bool logSource,
                           std::function<void(const std::vector<std::uint8_t>&, const std::string&)> done) {
    using TernGameLibs::GameLog;
    auto self = shared_from_this();
    auto onLoad = [self, done](engine::WebRequest* www, const std::string& t) {
        static const std::vector<std::uint8_t> kNone;
        bool ok = www && !www->IsNetworkError() && !www->IsHttpError();
        done(ok ? www->Data() : kNone, t);
    };
    auto& m = ResmgrNative::Instance();
    if (state & ResState_UseLocal) {
        if (logSource) GameLog::Info("(ResmgrNative) Load Asset {0} From Use Local ", name);
        m.LoadFromShippedFiles(RelativePath(), tag, onLoad);
        return true;
    }
    if (state & ResState_UseDownloaded) {
        if (logSource) GameLog::Info("(ResmgrNative) Load Asset {0} From Use Downloaded", name);
        m.LoadFromShippedFilesCache(RelativePath(), tag, onLoad);
        return true;
    }
    // Stopped here rather than thrown across the resource manager's border.
    GameLog::Error("这个资源不能加载 " + RelativePath());
    return false;
}

void ResInfo::BeginLoadContentPack(std::string tag, PackageCallback onLoad) {
    if (tag.empty()) tag = RelativePath();
    auto self = shared_from_this();
    bool started = FetchCurrent(tag, true, [self, onLoad](const std::vector<std::uint8_t>& bytes, const std::string& t) {
        std::string error;
        auto package = bytes.empty() ? nullptr : engine::ContentPackage::LoadFromBytes(bytes, &error);
        if (package) {
            TernGameLibs::GameLog::Info("(ResmgrNative) Load ContentPack Success " + t);
        } else {
            TernGameLibs::GameLog::Error("(ResmgrNative) Load ContentPack Failure " + t + " " + error);
            // From here on CheckFileExist answers false for the entry, so LoadContentPackAsync no
            // longer picks this unreadable copy.
            self->state = ResState_UseRemote;
        }
        if (onLoad) onLoad(package, t);
    });
    if (!started && onLoad) onLoad(nullptr, tag);
}

void ResInfo::BeginLoadAssetData(std::string tag, BytesCallback onLoad) {
    if (tag.empty()) tag = RelativePath();
    bool started = FetchCurrent(tag, true, [onLoad](const std::vector<std::uint8_t>& bytes, const std::string& t) {
        // An empty result is reported as no data, but the entry keeps its state, unlike in the
        // package and text loaders.
        if (bytes.empty()) TernGameLibs::GameLog::Error("(ResmgrNative) Load ContentPack Failure " + t);
        if (onLoad) onLoad(bytes.empty() ? std::nullopt : std::optional<std::vector<std::uint8_t>>(bytes), t);
    });
    if (!started && onLoad) onLoad(std::nullopt, tag);
}

void ResInfo::BeginLoadTextAsset(std::string tag, TextCallback onLoad) {
    if (tag.empty()) tag = RelativePath();
    auto self = shared_from_this();
    bool started = FetchCurrent(tag, false, [self, onLoad](const std::vector<std::uint8_t>& bytes, const std::string& t) {
        std::string text(bytes.begin(), bytes.end());
        if (text.empty()) self->state = ResState_UseRemote;
        if (onLoad) onLoad(text, t);
    });
    if (!started && onLoad) onLoad("", tag);
}

void ResInfo::BeginLoadString(std::string tag, TextCallback onLoad) {
    if (tag.empty()) tag = RelativePath();
    // onLoad is called only with a non-empty text; a failed load is not reported to the caller.
    FetchCurrent(tag, false, [onLoad](const std::vector<std::uint8_t>& bytes, const std::string& t) {
        if (!bytes.empty() && onLoad) onLoad(std::string(bytes.begin(), bytes.end()), t);
    });
}

void ResInfo::Download(OnDown onDown, std::function<void(float)> onProgress, bool UpdateVerInfo) {
    TernGameLibs::GameLog::Info("(ResmgrNative)   Download {0}", name);
    auto& m = ResmgrNative::Instance();
    std::string expectedHash;
    std::int64_t expectedSize = -1;
    // The server's manifest is asked first, because after a comparison the entry's own hash and
    // size still describe the old copy.
    if (m.verRemote)
        if (auto g = m.verRemote->FindGroup(groupname); g && g->files.count(name)) {
            expectedHash = g->files[name].hash;
            expectedSize = g->files[name].length;
        }
    if (expectedHash.empty() && state == ResState_UseRemote && !hash.empty()) {
        expectedHash = hash; // an entry known only from the server carries the server's figures
        expectedSize = size;
    }
    // A copy the device has, marked for an update in an earlier run, while this run has no word from
    // the server on it (not answered yet, or failed): nothing to check a download against, so the copy
    // stays and the mark waits for a run that has the server's figures.
    if (expectedHash.empty() && (state == ResState_UseLocal || state == ResState_UseDownloaded) && !hash.empty()) {
        const std::string error = "(ResmgrNative) no server figures to check " + RelativePath() + " against; the current copy stays";
        TernGameLibs::GameLog::Error(error);
        // Keeps the mark in the record line: a downloaded copy is written with state code 2 + 16 =
        // 18.
        needupdate = true;
        if (onDown) onDown(*this, error);
        return;
    }
    // Set before the request and cleared only on success, so a download that fails or is cut short
    // remains due.
    needupdate = true;
    StartDownload(shared_from_this(), expectedHash, expectedSize, std::move(onDown), std::move(onProgress),
                  UpdateVerInfo, false);
}

void ResInfo::StartDownload(std::shared_ptr<ResInfo> self, std::string expectedHash, std::int64_t expectedSize,
                            OnDown onDown, std::function<void(float)> onProgress, bool UpdateVerInfo, bool retried) {
    std::string relative = self->group() + "/" + self->name;
    // Read before the request, since the callback overwrites size with the received length.
    const bool sized = self->size > 0;
    auto onLoad = [=](engine::WebRequest* www, const std::string&) {
        std::optional<std::string> error;
        auto* sink = www ? dynamic_cast<DownloadTaskHandler*>(www->GetDownloadHandler()) : nullptr;
        if (!www) {
            error = "no request for " + relative;
        } else if (www->IsHttpError() || www->IsNetworkError()) {
            // A resumed file that fails its check may have had a bad first part: once more from byte 0.
            if (sink && sink->VerifyFailed && sink->mLocalFileSize > 0 && !retried) {
                // Passing true for retried limits this to one repeat; a second failure goes on to
                // the error text. The finished task has already left taskList, so the same address
                // is queued anew.
                StartDownload(self, expectedHash, expectedSize, onDown, onProgress, UpdateVerInfo, true);
                return;
            }
            // An entry with a size from a manifest reports what went wrong; one without keeps its old text.
            error = sized ? www->Error() : "下载size==0" + www->Url();
        } else {
            const auto& data = www->Data();
            // The entry takes its size and hash from the bytes received, so its record describes
            // the copy it now points at. An empty body gives size 0, which is turned into an error
            // below.
            self->size = static_cast<std::int32_t>(data.size());
            if (self->size > 0) {
                self->hash = engine::Base64Encode(engine::Sha1Bytes(data));
                self->state = ResState_UseDownloaded;
                self->needupdate = false;
            }
        }
        if (!error && self->size == 0) error = "下载size==0" + (www ? www->Url() : relative);
        auto& m = ResmgrNative::Instance();
        if (!error && UpdateVerInfo && m.verLocal) {
            // The manifests are written before onDown runs, so a callback that reads them finds
            // the new record.
            m.verLocal->SaveGroup(self->groupname);
            m.verLocal->Save();
        }
        if (onDown) onDown(*self, error);
    };
    ResmgrNative::Instance().DownloadFromRemote(relative, "", onLoad, onProgress, expectedHash, expectedSize);
}

} // namespace TernGameRes
