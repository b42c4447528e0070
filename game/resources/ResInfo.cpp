#include "game/resources/ResInfo.h"

#include <algorithm>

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

void ResInfo::Download(OnDown onDown, std::function<void(float)> onProgress, bool UpdateVerInfo) {
    TernGameLibs::GameLog::Info("(ResmgrNative)   Download {0}", name);
    auto& m = ResmgrNative::Instance();
    std::string expectedHash;
    std::int64_t expectedSize = -1;
    if (m.verRemote)
        if (auto g = m.verRemote->FindGroup(groupname); g && g->files.count(name)) {
            expectedHash = g->files[name].hash;
            expectedSize = g->files[name].length;
        }
    if (expectedHash.empty() && state == ResState_UseRemote && !hash.empty()) {
        expectedHash = hash; // an entry known only from the server carries the server's figures
        expectedSize = size;
    }
    needupdate = true;
    StartDownload(shared_from_this(), expectedHash, expectedSize, std::move(onDown), std::move(onProgress),
                  UpdateVerInfo, false);
}

void ResInfo::StartDownload(std::shared_ptr<ResInfo> self, std::string expectedHash, std::int64_t expectedSize,
                            OnDown onDown, std::function<void(float)> onProgress, bool UpdateVerInfo, bool retried) {
    std::string relative = self->group() + "/" + self->name;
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
            error = www->Error();
        } else {
            const auto& data = www->Data();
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
            m.verLocal->SaveGroup(self->groupname);
            m.verLocal->Save();
        }
        if (onDown) onDown(*self, error);
    };
    ResmgrNative::Instance().DownloadFromRemote(relative, "", onLoad, onProgress, expectedHash, expectedSize);
}

} // namespace TernGameRes
