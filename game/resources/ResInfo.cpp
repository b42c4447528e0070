/*
 * Loads one resource of a content group from the copy its state points to, and downloads a new one
 * from the server. The BeginLoad methods share FetchCurrent, which picks the built-in or cached
 * copy and hands over its bytes, empty when the read fails; each then turns them into a package,
 * bytes or text. Download first obtains the published hash and length, then StartDownload fetches
 * against them and moves the entry to the downloaded state. FetchCurrent and Download call
 * shared_from_this, so the entry must already be owned by a shared_ptr.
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
    // The split works on a copy, so name keeps its own slashes. A name "a\b/c.txt" gives a, b and
    // c.txt, with FileName c.txt; a name without a slash gives one piece, so back() has an element
    // in every case.
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        PathList.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    FileName = PathList.back();
}

// The first three fields follow the order of a manifest file line; the state code comes fourth.
std::string ResInfo::ToString() const {
    return name + "|" + hash + "|" + std::to_string(size) + "|" + std::to_string(StateCode());
}

// Returns true when a read was started; done then gets the bytes, or an empty vector on failure.
// False means the state names no copy to read and done is not called, so the caller must answer
// for itself. The built-in copy wins when both state bits are set.
bool ResInfo::FetchCurrent(const std::string& tag, bool logSource,
                           std::function<void(const std::vector<std::uint8_t>&, const std::string&)> done) {
    using TernGameLibs::GameLog;
    auto self = shared_from_this();
    auto& m = ResmgrNative::Instance();
    if (state & ResState_UseLocal) {
        if (logSource) GameLog::Info("(ResmgrNative) Load Asset {0} From Use Local ", name);
        m.LoadFromShippedFiles(RelativePath(), tag, [done](engine::WebRequest* www, const std::string& t) {
            static const std::vector<std::uint8_t> kNone;
            bool ok = www && !www->IsNetworkError() && !www->IsHttpError();
            done(ok ? www->Data() : kNone, t);
        });
        return true;
    }
    if (state & ResState_UseDownloaded) {
        if (logSource) GameLog::Info("(ResmgrNative) Load Asset {0} From Use Downloaded", name);
        m.LoadFromShippedFilesCache(RelativePath(), tag, [self, logSource, done](engine::WebRequest* www,
                                                                                const std::string& t) {
            static const std::vector<std::uint8_t> kNone;
            bool ok = www && !www->IsNetworkError() && !www->IsHttpError();
            const auto& bytes = ok ? www->Data() : kNone;
            // A cached copy is used only while it is the file that was checked in: a copy cut short or
            // changed on the disk goes back for download, and the built-in copy (if any) serves meanwhile.
            if (auto why = self->Mismatch(bytes)) {
                ResmgrNative::Instance().MarkBroken(self, "cached copy " + *why);
                // The exact comparison makes the second call take the built-in branch, which does
                // not check the bytes or come back here, so this cannot loop.
                if (self->state == ResState_UseLocal && self->FetchCurrent(t, logSource, done)) return;
                done(kNone, t);
                return;
            }
            done(bytes, t);
        });
        return true;
    }
    // Stopped here rather than thrown across the resource manager's border.
    GameLog::Error("这个资源不能加载 " + RelativePath());
    return false;
}

// Gives the reason as a phrase that needs a subject before it, or none when the bytes agree. The
// cheap size test goes first: 900 bytes against a size of 1000 gives "has 900 bytes, its manifest
// 1000" and nothing is hashed. An entry without a hash does not match.
std::optional<std::string> ResInfo::Mismatch(const std::vector<std::uint8_t>& bytes) const {
    if (static_cast<std::int64_t>(bytes.size()) != size)
        return "has " + std::to_string(bytes.size()) + " bytes, its manifest " + std::to_string(size);
    if (hash.empty() || engine::Base64Encode(engine::Sha1Bytes(bytes)) != hash) return "does not match its manifest's hash";
    return std::nullopt;
}

// A null package tells onLoad that the bytes could not be read or opened, or that no read was
// started; the log holds the reason.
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
            // An entry already set to ResState_UseRemote is not marked a second time, as when
            // FetchCurrent has just given up its cached copy.
            if (self->state != ResState_UseRemote) ResmgrNative::Instance().MarkBroken(self, "does not open as a package");
        }
        if (onLoad) onLoad(package, t);
    });
    if (!started && onLoad) onLoad(nullptr, tag);
}

// An empty file counts as a failure and gives none. Unlike the package and text loads, this one
// does not mark the entry broken for it.
void ResInfo::BeginLoadAssetData(std::string tag, BytesCallback onLoad) {
    if (tag.empty()) tag = RelativePath();
    bool started = FetchCurrent(tag, true, [onLoad](const std::vector<std::uint8_t>& bytes, const std::string& t) {
        if (bytes.empty()) TernGameLibs::GameLog::Error("(ResmgrNative) Load ContentPack Failure " + t);
        if (onLoad) onLoad(bytes.empty() ? std::nullopt : std::optional<std::vector<std::uint8_t>>(bytes), t);
    });
    if (!started && onLoad) onLoad(std::nullopt, tag);
}

// Failure is answered with empty text, which a caller cannot tell from an empty file.
void ResInfo::BeginLoadTextAsset(std::string tag, TextCallback onLoad) {
    if (tag.empty()) tag = RelativePath();
    auto self = shared_from_this();
    bool started = FetchCurrent(tag, false, [self, onLoad](const std::vector<std::uint8_t>& bytes, const std::string& t) {
        std::string text(bytes.begin(), bytes.end());
        if (text.empty() && self->state != ResState_UseRemote) ResmgrNative::Instance().MarkBroken(self, "is empty");
        if (onLoad) onLoad(text, t);
    });
    if (!started && onLoad) onLoad("", tag);
}

// Calls onLoad for non-empty content only; after a failed or empty read the caller hears nothing,
// where BeginLoadTextAsset answers with empty text.
void ResInfo::BeginLoadString(std::string tag, TextCallback onLoad) {
    if (tag.empty()) tag = RelativePath();
    FetchCurrent(tag, false, [onLoad](const std::vector<std::uint8_t>& bytes, const std::string& t) {
        if (!bytes.empty() && onLoad) onLoad(std::string(bytes.begin(), bytes.end()), t);
    });
}

void ResInfo::Download(OnDown onDown, std::function<void(float)> onProgress, bool UpdateVerInfo) {
    TernGameLibs::GameLog::Info("(ResmgrNative)   Download {0}", name);
    // Raised before anything is asked for; StartDownload clears it only once a non-empty body has
    // arrived, so it stays set when the figures are refused or the transfer fails.
    needupdate = true;
    // Nothing is installed that the server has not published figures for: they come from this run's
    // group file, which is fetched first when the start-up did not (an equal list version, a late or
    // failed answer, no answer asked for).
    auto self = shared_from_this();
    ResmgrNative::Instance().PublishedFigures(
        groupname, name,
        [self, onDown = std::move(onDown), onProgress = std::move(onProgress),
         UpdateVerInfo](const std::optional<RemoteVersion::FileInfo>& figures, const std::string& why) {
            if (!figures) {
                const std::string error = "(ResmgrNative) " + self->RelativePath() + " not downloaded: " + why;
                TernGameLibs::GameLog::Error(error);
                if (onDown) onDown(*self, error);
                return;
            }
            StartDownload(self, figures->hash, figures->length, onDown, onProgress, UpdateVerInfo, false);
        });
}

// Passes the published figures along with the request and settles the entry when it ends. The
// callback copies its arguments, self included, so the entry lives until the answer comes.
void ResInfo::StartDownload(std::shared_ptr<ResInfo> self, std::string expectedHash, std::int64_t expectedSize,
                            OnDown onDown, std::function<void(float)> onProgress, bool UpdateVerInfo, bool retried) {
    std::string relative = self->group() + "/" + self->name;
    const bool sized = self->size > 0;
    auto onLoad = [=](engine::WebRequest* www, const std::string&) {
        std::optional<std::string> error;
        auto* sink = www ? dynamic_cast<DownloadTaskHandler*>(www->GetDownloadHandler()) : nullptr;
        if (!www) {
            error = "no request for " + relative;
        } else if (www->IsHttpError() || www->IsNetworkError()) {
            // A resumed file that fails its check may have had a bad first part: once more from byte 0.
            if (sink && sink->VerifyFailed && sink->mLocalFileSize > 0 && !retried) {
                StartDownload(self, expectedHash, expectedSize, onDown, onProgress, UpdateVerInfo, true);
                return;
            }
            // An entry with a size from a manifest reports what went wrong; one without keeps its old text.
            error = sized ? www->Error() : "下载size==0" + www->Url();
        } else {
            const auto& data = www->Data();
            // Size and hash are taken from the bytes received. An empty body sets size to 0 but
            // leaves hash, state and needupdate as they were, and becomes an error below.
            self->size = static_cast<std::int32_t>(data.size());
            if (self->size > 0) {
                self->hash = engine::Base64Encode(engine::Sha1Bytes(data));
                self->state = ResState_UseDownloaded;
                self->needupdate = false;
            }
        }
        if (!error && self->size == 0) error = "下载size==0" + (www ? www->Url() : relative);
        auto& m = ResmgrNative::Instance();
        // The lists are saved after the entry has its new figures and before onDown runs, so the
        // callback comes after the save. A failed download writes nothing here.
        if (!error && UpdateVerInfo && m.verLocal) {
            m.verLocal->SaveGroup(self->groupname);
            m.verLocal->Save();
        }
        if (onDown) onDown(*self, error);
    };
    ResmgrNative::Instance().DownloadFromRemote(relative, "", onLoad, onProgress, expectedHash, expectedSize);
}

} // namespace TernGameRes
