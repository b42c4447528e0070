/*
 * Keeps a local record of resource files in step with what a server publishes, and runs the
 * requests that load or download them. Start-up reads the local view, optionally the remote one,
 * then merges the differences into the local entries as update marks. Loads by group and path go
 * through those entries, which come back here for a queued request or a frame task. Requests wait
 * in a queue until the per-frame update hands them to a limited number of runners, and callbacks
 * fire as runners end. The update must therefore keep being called, and BeginInit must come before
 * loads by group.
 */
#include "game/resources/ResmgrNative.h"

#include "engine/files/Crypto.h"
#include "engine/files/Files.h"
#include "engine/net/Url.h"
#include "engine/net/WebRequest.h"
#include "game/resources/Const.h"
#include "game/resources/FileUtility.h"
#include "game/resources/ManifestText.h"
#include "game/shell/GameLog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace TernGameRes {

using TernGameLibs::GameLog;
namespace fs = std::filesystem;

namespace {
// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for the bytes of non-ASCII names.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

ResmgrNative::ResmgrNative() {
    localurl = "file://" + FileUtility::ShippedFilesFolder();
    cacheurl = LocalVersion::CacheFolder();
}

ResmgrNative::~ResmgrNative() {
    runners.clear(); // their requests go before the views their callbacks point into
}

// Works in two stages: the local view is read first, and only in its callback is the server asked,
// since the remote view is built on the local one. Without a remote check onInit runs as soon as
// the local view is ready. With one, it runs after the merge, with the error if the server's view
// failed, or without an error when the wait in Update runs out.
void ResmgrNative::BeginInit(const std::string& remoteURL, OnInit onInit, const std::vector<std::string>& groups,
                             std::int32_t maxCount, bool check) {
    GameLog::Info("Resmgr Native Remote Url \n {0} \nTaskMaxCount {1}  CheckRemote {2}", remoteURL, maxCount, check);
    remoteurl = remoteURL;
    // An address without the placeholder would give every file the same URL, so it is treated like
    // an empty one. Clearing it here also turns checkRemote off below.
    if (!remoteurl.empty() && remoteurl.find("{0}") == std::string::npos) {
        GameLog::Error("(ResmgrNative) remote address has no {0}, no server used: " + remoteurl);
        remoteurl.clear();
    }
    taskMaxCount = maxCount;
    // With a limit of 0 the test "running < taskMaxCount" in Update would never hold, and queued
    // requests would wait for ever.
    if (taskMaxCount < 1) {
        GameLog::Error("(ResmgrNative) TaskMaxCount " + std::to_string(maxCount) + " refused, running one at a time");
        taskMaxCount = 1;
    }
    checkRemote = check && !remoteurl.empty();
    m_onInit = std::move(onInit);
    m_groups = groups;
    verLocal = std::make_unique<LocalVersion>(this);
    verLocal->BeginInit(
        [this] {
            GameLog::Info("(ver)onInitLocal");
            if (!checkRemote) {
                if (m_onInit) m_onInit(std::nullopt);
                return;
            }
            GameLog::Info("(ver)initRemote");
            // Update counts this wait down and calls onInit at zero without cancelling the fetch.
            // A late answer still runs the callback below, so onInit can be called a second time
            // and has to cope with that.
            m_waitingForRemote = true;
            m_waitLeft = kRemoteWait;
            if (verRemote) m_retiredRemote.push_back(std::move(verRemote));
            verRemote = std::make_unique<RemoteVersion>(this, verLocal.get());
            verRemote->BeginInit(
                [this](const std::optional<std::string>& error) {
                    m_waitingForRemote = false;
                    // RefreshThenLoad reads this flag: pending updates are fetched ahead of a load
                    // only once the server has answered in this run.
                    m_serverAnswered = !error;
                    if (error) {
                        if (m_onInit) m_onInit(error);
                        return;
                    }
                    // The order counts: the merge sets the update marks, the save stores them, and
                    // only then does onInit run, so a caller that asks for GetNeedDownloadRes in
                    // its callback sees the merged entries.
                    CompareVersions(m_groups);
                    verLocal->Save(m_groups);
                    if (m_onInit) m_onInit(std::nullopt);
                },
                m_groups);
        },
        groups);
}

// Merges the server's file lists into the local view for the given groups. Nothing is downloaded
// and no entry is removed: changed files get an update mark, new ones are added as server-only
// entries, and files the server no longer lists stay as they are.
void ResmgrNative::CompareVersions(const std::vector<std::string>& groups) {
    GameLog::Info("(ver)onInitRemote");
    for (const auto& [name, g] : verRemote->groups)
        GameLog::Info("(ver)Server Down File--- Count = {0}, Hash = {1}, Ver = {2}", g->filecount, g->hash, verRemote->ver);
    for (const auto& [name, g] : verLocal->groups)
        GameLog::Info("(ver)Local File--- Count = {0}, Hash = {1}, Ver = {2}", g->groupfilecount, g->grouphash, verLocal->ver);
    verLocal->ver = verRemote->ver;
    int additions = 0, updates = 0;
    for (const auto& name : groups) {
        auto local = verLocal->FindGroup(name);
        auto remote = verRemote->FindGroup(name);
        if (!local) {
            if (!remote) {
                GameLog::Warn("group:" + name + " 在服务器和本地均不存在");
                continue;
            }
            // A group known only to the server starts as an empty local one, so that each of its
            // files takes the "add" branch below.
            local = std::make_shared<VerInfo>(name, "", "", 0);
            verLocal->groups[name] = local;
        }
        if (!remote) continue;
        // A group whose file list could not be fetched keeps its version, so the next start asks again.
        if (remote->failed) {
            GameLog::Warn("(ResmgrNative) group file not fetched, group kept: " + name);
            continue;
        }
        GameLog::Info("(ResmgrNative) Local version > Remote version " + name + " " + std::to_string(local->listverid) +
                      " remote " + std::to_string(verRemote->ver) + " count " + std::to_string(remote->files.size()));
        // Only a strictly newer local list is left alone: local 7 against remote 5 is skipped,
        // while 5 against 5 is still compared file by file, so a file changed under an unchanged
        // version number is noticed.
        if (local->listverid > verRemote->ver) {
            GameLog::Info("(ResmgrNative) Local version > Remote version " + name);
            continue;
        }
        // The group takes over the server's hash and version before its files have been fetched.
        // What is still outstanding is carried by the needupdate marks of the entries, not by
        // these two values.
        local->grouphash = remote->hash;
        local->listverid = verRemote->ver;
        GameLog::Info("Remote file count " + std::to_string(remote->files.size()));
        for (const auto& [fileName, info] : remote->files) {
            GameLog::Info("Remote file name " + fileName);
            if (auto entry = local->listfiles.Find(fileName)) {
                GameLog::Info("verlocal state " + ResStateName(entry->state));
                // Either difference is enough. The entry keeps its own hash and size, because they
                // describe the copy on the device: with 100 recorded and 120 published, it is
                // marked and still says 100. Its state is kept too, so the old copy can be loaded
                // until the new one arrives.
                if (entry->hash != info.hash || entry->size != info.length) {
                    entry->needupdate = true;
                    ++updates;
                    GameLog::Info("(ver)update:" + fileName);
                }
            } else {
                GameLog::Info("(ver)add:" + fileName);
                // Here the entry takes the server's figures, as there is no device copy to
                // describe. ResState_UseRemote makes CheckFileExist answer false until a download
                // succeeds.
                auto added = local->MakeEntry(fileName, info.hash, info.length);
                added->state = ResState_UseRemote;
                added->needupdate = true;
                local->listfiles.Set(fileName, added);
                local->groupfilecount += 1;
                ++additions;
            }
        }
    }
    GameLog::Info("(ver)Addcount:" + std::to_string(additions) + ",Updatecount:" + std::to_string(updates));
}

// Returns the entries themselves, shared with the local view, so downloading one through this list
// changes the view as well. Unknown groups are logged and skipped, and before BeginInit the list
// is empty.
std::vector<ResInfoPtr> ResmgrNative::GetNeedDownloadRes(const std::vector<std::string>& groups) const {
    std::vector<ResInfoPtr> out;
    if (!verLocal) return out;
    for (const auto& name : groups) {
        auto g = verLocal->FindGroup(name);
        if (!g) {
            GameLog::Warn("指定的Group:" + name + " 不存在于版本库中");
            continue;
        }
        for (const auto& e : g->listfiles) {
            // FileName is the last part of the path, so these folder thumbnail files are left out
            // at whatever depth they lie.
            if (e->FileName == "Thumbs.db" || e->FileName == "thumbs.db") continue;
            GameLog::Info(e->FileName + " File State==" + std::to_string(e->state) + "===>" +
                          std::to_string(e->state & ResState_NeedUpdate) + " Needupdate  ===>" +
                          (e->needupdate ? "True" : "False"));
            // The needupdate flag alone decides. The masked state in the log line above plays no
            // part in it.
            if (e->needupdate) out.push_back(e);
        }
    }
    return out;
}

// Null stands for three cases alike: no local view yet, an unknown group, or a path the group does
// not list.
ResInfoPtr ResmgrNative::GetResInfo(const std::string& group, const std::string& path) const {
    auto g = verLocal ? verLocal->FindGroup(group) : nullptr;
    return g ? g->listfiles.Find(path) : nullptr;
}

bool ResmgrNative::CheckGroupExist(const std::string& group) const {
    return verLocal && verLocal->FindGroup(group) != nullptr;
}

bool ResmgrNative::CheckResInfoExist(const std::string& group, const std::string& path) const {
    return GetResInfo(group, path) != nullptr;
}

// Answers from the recorded state without looking at the disk. An entry in ResState_UseRemote is
// listed but has no device copy, so CheckResInfoExist can be true where this is false.
bool ResmgrNative::CheckFileExist(const std::string& group, const std::string& path) const {
    auto e = GetResInfo(group, path);
    return e && e->state != ResState_UseRemote;
}

// The opposite of CheckFileExist: it looks for the file in the cache folder and ignores the views,
// so it says nothing about whether an entry points at that file or whether the contents match.
bool ResmgrNative::CheckFileExistCache(const std::string& group, const std::string& path) const {
    auto p = engine::SafeJoin(cacheurl, group + "/" + path);
    return p && engine::FileExists(*p);
}

std::string ResmgrNative::ToString() const {
    return TernGameLibs::Format("[ResmgrNative loading status] running:{0} - task:{1} - frametask:{2}", runners.size(),
                                task.size() + runners.size(), frametask.size());
}

// Queues a request; Update starts it later. The URL is the key: while it is queued or running, a
// further call adds no task, and its callbacks take the place of the ones set before. The tag, the
// download flag and the expected figures stay those of the first call.
void ResmgrNative::Load(const std::string& url, const std::string& path, const std::string& tag, ResLoadCallback onLoad,
                        ResProgressCallback onProgress, bool download, const std::string& expectedHash,
                        std::int64_t expectedSize) {
    if (auto it = taskList.find(url); it != taskList.end()) {
        it->second->onload = std::move(onLoad);
        it->second->onProgress = std::move(onProgress);
        GameLog::Info("(ResmgrNative) 已经在下载队列" + url);
        return;
    }
    auto t = std::make_shared<DownTask>(url, path, tag, download, std::move(onLoad), std::move(onProgress));
    t->expectedHash = expectedHash;
    t->expectedSize = expectedSize;
    // The entry stays here while the task is queued and while it runs; Finished or ClearTask takes
    // it out. One left behind would make later calls for this URL return above without queuing
    // anything.
    taskList[url] = t;
    task.push_back(t);
    taskState.taskcount += 1;
    GameLog::Info("(ResmgrNative) 加入到下载队列" + url);
}

// A refused path is answered at once, inside this call, with a null request; an accepted one is
// answered from a later Update. Callers have to be ready for both.
void ResmgrNative::LoadFromShippedFiles(const std::string& path, const std::string& tag, ResLoadCallback onLoad) {
    if (!IsSafeRelativePath(path)) {
        GameLog::Error("(ResmgrNative) unsafe path refused: " + path);
        if (onLoad) onLoad(nullptr, tag);
        return;
    }
    // Only the URL is percent-encoded; the task keeps the plain path.
    Load(localurl + "/" + engine::PercentEncodePath(path), path, tag, std::move(onLoad), nullptr, false);
}

void ResmgrNative::LoadFromShippedFilesCache(const std::string& path, const std::string& tag, ResLoadCallback onLoad) {
    if (!IsSafeRelativePath(path)) {
        GameLog::Error("(ResmgrNative) unsafe path refused: " + path);
        if (onLoad) onLoad(nullptr, tag);
        return;
    }
    Load("file://" + cacheurl + "/" + engine::PercentEncodePath(path), path, tag, std::move(onLoad), nullptr, false);
}

std::string ResmgrNative::RemoteUrl(const std::string& path) const {
    // The extension test looks at the last path element only, but the whole path is lowered:
    // "Data/Map.txt" stays as it is, while "Data.V2/Map" becomes "data.v2/map". Lowering comes
    // before the encoding, so the escapes themselves are not altered.
    std::string relative = fs::path(path).has_extension() ? path : Lower(path);
    return engine::FillUrlTemplate(remoteurl, engine::PercentEncodePath(relative));
}

void ResmgrNative::LoadFromRemote(const std::string& path, const std::string& tag, ResLoadCallback onLoad,
                                  ResProgressCallback onProgress, bool download) {
    if (remoteurl.empty() || !IsSafeRelativePath(path)) {
        GameLog::Error("(ResmgrNative) no remote request for " + path);
        if (onLoad) onLoad(nullptr, tag);
        return;
    }
    std::string url = RemoteUrl(path);
    GameLog::Info("(ResmgrNative)Request url " + url);
    Load(url, path, tag, std::move(onLoad), std::move(onProgress), download);
}

// Stricter than LoadFromRemote: the request is always a download, and it needs a published hash
// and size, which travel with the task for the check.
void ResmgrNative::DownloadFromRemote(const std::string& path, const std::string& tag, ResLoadCallback onLoad,
                                      ResProgressCallback onProgress, const std::string& expectedHash,
                                      std::int64_t expectedSize) {
    if (remoteurl.empty() || !IsSafeRelativePath(path)) {
        GameLog::Error("(ResmgrNative) no remote request for " + path);
        if (onLoad) onLoad(nullptr, tag);
        return;
    }
    // A size of 0 with a hash is accepted, since an empty file can be published; -1, the default
    // of Load, means no size is known and is refused.
    if (expectedHash.empty() || expectedSize < 0) {
        // Nothing is installed unchecked.
        GameLog::Error("(ResmgrNative) no published hash and size for " + path + ", not downloaded");
        if (onLoad) onLoad(nullptr, tag);
        return;
    }
    std::string url = RemoteUrl(path);
    GameLog::Info("(ResmgrNative)Request url " + url);
    Load(url, path, tag, std::move(onLoad), std::move(onProgress), true, expectedHash, expectedSize);
}

// Reads in the calling thread, without the queue or a frame task, so a large file holds up the
// frame.
std::optional<std::vector<std::uint8_t>> ResmgrNative::LoadFromCacheDirect(const std::string& path) const {
    auto p = engine::SafeJoin(cacheurl, path);
    if (!p) {
        GameLog::Error("(ResmgrNative) unsafe path refused: " + path);
        return std::nullopt;
    }
    return engine::ReadFileBytes(*p);
}

bool ResmgrNative::SaveToCache(const std::string& path, const std::vector<std::uint8_t>& data) const {
    auto p = engine::SafeJoin(cacheurl, path);
    if (!p) {
        GameLog::Error("(ResmgrNative) unsafe path refused: " + path);
        return false;
    }
    return FileUtility::SafeWriteAllBytes(p->string(), data);
}

// Only queues the work: Update steps the frame task in a later pass. The count added here is
// matched by downloadcount when the task reports Finish.
void ResmgrNative::LoadBytesFromCache(const std::string& path, const std::string& tag,
                                      std::function<void(const std::vector<std::uint8_t>&, const std::string&)> onLoad) {
    auto t = std::make_unique<FrameTaskBytes>();
    t->path = path;
    t->tag = tag;
    t->onload = std::move(onLoad);
    frametask.push_back(std::move(t));
    taskState.taskcount += 1;
}

void ResmgrNative::LoadContentPackFromCache(
    const std::string& path, const std::string& tag,
    std::function<void(std::shared_ptr<engine::ContentPackage>, const std::string&)> onLoad) {
    auto t = std::make_unique<FrameTaskContentPack>();
    t->path = path;
    t->tag = tag;
    t->onload = std::move(onLoad);
    frametask.push_back(std::move(t));
    taskState.taskcount += 1;
}

// Drops all waiting requests, but of the running ones only the downloads; plain loads run on and
// still answer their callers. Callbacks of waiting tasks are discarded without being called.
void ResmgrNative::ClearTask(const std::string&) {
    // The URLs have to leave taskList before the queue is emptied, as the tasks are the source of
    // the keys.
    for (const auto& t : task) taskList.erase(t->url);
    task.clear();
    for (auto it = runners.begin(); it != runners.end();) {
        if ((*it)->task->download) {
            taskList.erase((*it)->task->url);
            (*it)->Abort();
            it = runners.erase(it);
        } else {
            ++it;
        }
    }
}

// Never starts a download: an entry that only the server has is answered with null inside this
// call, even when a server is set.
void ResmgrNative::LoadContentPack(const std::string& group, const std::string& path, const std::string& tag,
                                   ResInfo::PackageCallback onLoad) {
    if (CheckFileExist(group, path)) return GetResInfo(group, path)->BeginLoadContentPack(tag, std::move(onLoad));
    if (onLoad) onLoad(nullptr, tag);
}

void ResmgrNative::LoadAssetData(const std::string& group, const std::string& path, const std::string& tag,
                                 ResInfo::BytesCallback onLoad) {
    if (CheckFileExist(group, path)) return GetResInfo(group, path)->BeginLoadAssetData(tag, std::move(onLoad));
    if (onLoad) onLoad(std::nullopt, tag);
}

void ResmgrNative::LoadTextAsset(const std::string& group, const std::string& path, const std::string& tag,
                                 ResInfo::TextCallback onLoad) {
    if (CheckFileExist(group, path)) return GetResInfo(group, path)->BeginLoadTextAsset(tag, std::move(onLoad));
    if (onLoad) onLoad("", tag);
}

// Tries the device copy of the requested group, then that of the game group, and downloads into
// the requested group when neither has one. The requested group has to exist even if the game
// group could supply the file.
void ResmgrNative::LoadContentPackAsync(const std::string& group, const std::string& path, const std::string& tag,
                                        ResInfo::PackageCallback onLoad, ResProgressCallback onProgress) {
    if (!CheckGroupExist(group)) {
        if (onLoad) onLoad(nullptr, tag);
        return;
    }
    for (const std::string& g : {group, Const::RES_GROUP()})
        if (CheckFileExist(g, path)) {
            auto entry = GetResInfo(g, path);
            return RefreshThenLoad(entry, [this, entry, tag, onLoad] {
                entry->BeginLoadContentPack(tag, [this, entry, tag, onLoad](std::shared_ptr<engine::ContentPackage> p,
                                                                            const std::string& t) {
                    // A failed load has already demoted the entry by now, which is what RepairNow
                    // looks at. The repair happens once: after the download the second load hands
                    // its result straight to onLoad, so a file that keeps failing cannot loop.
                    if (p || !RepairNow(entry)) return onLoad ? onLoad(p, t) : void();
                    entry->Download([entry, tag, onLoad](ResInfo&, const std::optional<std::string>& error) {
                        if (error) return onLoad ? onLoad(nullptr, tag) : void();
                        entry->BeginLoadContentPack(tag, onLoad);
                    }, nullptr, true);
                });
            });
        }
    Download(group, path, [this, group, path, tag, onLoad](ResInfo&, const std::optional<std::string>& error) {
        if (error) {
            if (onLoad) onLoad(nullptr, tag);
            return;
        }
        GetResInfo(group, path)->BeginLoadContentPack(tag, onLoad);
    }, std::move(onProgress));
}

// Follows the same path as LoadContentPackAsync (refresh, load, one repair), but looks in the
// requested group only, without falling back to the game group.
void ResmgrNative::LoadAssetDataAsync(const std::string& group, const std::string& path, const std::string& tag,
                                      ResInfo::BytesCallback onLoad, ResProgressCallback onProgress) {
    if (!CheckGroupExist(group)) {
        if (onLoad) onLoad(std::nullopt, tag);
        return;
    }
    if (CheckFileExist(group, path)) {
        auto entry = GetResInfo(group, path);
        return RefreshThenLoad(entry, [this, entry, tag, onLoad] {
            entry->BeginLoadAssetData(tag, [this, entry, tag, onLoad](const std::optional<std::vector<std::uint8_t>>& b,
                                                                      const std::string& t) {
                if (b || !RepairNow(entry)) return onLoad ? onLoad(b, t) : void();
                entry->Download([entry, tag, onLoad](ResInfo&, const std::optional<std::string>& error) {
                    if (error) return onLoad ? onLoad(std::nullopt, tag) : void();
                    entry->BeginLoadAssetData(tag, onLoad);
                }, nullptr, true);
            });
        });
    }
    Download(group, path, [this, group, path, tag, onLoad](ResInfo&, const std::optional<std::string>& error) {
        if (error) {
            if (onLoad) onLoad(std::nullopt, tag);
            return;
        }
        GetResInfo(group, path)->BeginLoadAssetData(tag, onLoad);
    }, std::move(onProgress));
}

void ResmgrNative::LoadAssetTextAsync(const std::string& group, const std::string& path, const std::string& tag,
                                      ResInfo::TextCallback onLoad, ResProgressCallback onProgress) {
    if (!CheckGroupExist(group)) {
        if (onLoad) onLoad("", tag);
        return;
    }
    if (CheckFileExist(group, path)) {
        auto entry = GetResInfo(group, path);
        return RefreshThenLoad(entry, [this, entry, tag, onLoad] {
            entry->BeginLoadTextAsset(tag, [this, entry, tag, onLoad](const std::string& text, const std::string& t) {
                // Text has no separate failure value, so an empty string counts as a failed load
                // and can start the repair download.
                if (!text.empty() || !RepairNow(entry)) return onLoad ? onLoad(text, t) : void();
                entry->Download([entry, tag, onLoad](ResInfo&, const std::optional<std::string>& error) {
                    if (error) return onLoad ? onLoad("", tag) : void();
                    entry->BeginLoadTextAsset(tag, onLoad);
                }, nullptr, true);
            });
        });
    }
    Download(group, path, [this, group, path, tag, onLoad](ResInfo&, const std::optional<std::string>& error) {
        if (error) {
            if (onLoad) onLoad("", tag);
            return;
        }
        GetResInfo(group, path)->BeginLoadTextAsset(tag, onLoad);
    }, std::move(onProgress));
}

// Makes sure the group has an entry for the path, then leaves the transfer to that entry. A file
// the local view has never heard of can be requested this way.
void ResmgrNative::Download(const std::string& group, const std::string& path, ResInfo::OnDown onDown,
                            ResProgressCallback onProgress) {
    auto g = verLocal ? verLocal->FindGroup(group) : nullptr;
    if (!g || !IsSafeFileName(path)) {
        GameLog::Error("(ResmgrNative) cannot download " + group + " " + path);
        // The callback takes an entry by reference, so a refusal needs one to pass. This one lives
        // only for the duration of the call and must not be kept.
        ResInfo none(group, "", path, "", 0);
        if (onDown) onDown(none, std::string("no such group or path: ") + group + " " + path);
        return;
    }
    GameLog::Info("(ResmgrNative )  Add ResInfo  {0} Path {1} ", group, path);
    auto entry = g->listfiles.Find(path);
    if (!entry) {
        // The empty hash and zero size are no basis for the check: the entry's download uses the
        // figures the server publishes. The entry is listed before the transfer starts and is not
        // taken out here if that fails; it then remains server-only.
        entry = g->MakeEntry(path, "", 0);
        entry->state = ResState_UseRemote;
        g->groupfilecount += 1;
        g->listfiles.Set(path, entry);
        GameLog::Info("remote:" + group + " " + path);
    }
    entry->Download(std::move(onDown), std::move(onProgress), true);
}

// With nothing to refresh, load runs before this returns; otherwise it runs from the download's
// callback. The error is ignored there because a failed download leaves the older copy in place,
// and that can still be loaded.
void ResmgrNative::RefreshThenLoad(const ResInfoPtr& entry, std::function<void()> load) {
    // Only while the server answers: a device copy is not held back by a network that is not there.
    if (!entry->needupdate || remoteurl.empty() || !m_serverAnswered) return load();
    entry->Download([load](ResInfo&, const std::optional<std::string>&) { load(); }, nullptr, true);
}

// True for the state MarkBroken leaves when there is no built-in copy to fall back on. Unlike
// RefreshThenLoad it does not ask whether the server has answered: with no copy left, a download
// is the only way to serve the request.
bool ResmgrNative::RepairNow(const ResInfoPtr& entry) const {
    return entry->state == ResState_UseRemote && entry->needupdate && !remoteurl.empty();
}

void ResmgrNative::PublishedFigures(const std::string& group, const std::string& name, OnFigures done) {
    if (remoteurl.empty()) {
        if (done) done(std::nullopt, "no content server");
        return;
    }
    // No remote view exists when start-up skipped the server check, so one is made on demand and
    // only the group asked for is fetched.
    if (!verRemote) verRemote = std::make_unique<RemoteVersion>(this, verLocal.get());
    RemoteVersion* view = verRemote.get();
    // The callback holds the view that made the fetch instead of reading verRemote again, which
    // may be another view by then. The pointer stays valid because BeginInit moves an old view to
    // m_retiredRemote and does not destroy it.
    view->FetchGroup(group, [view, group, name, done](const std::optional<std::string>& error) {
        if (!done) return;
        if (error) return done(std::nullopt, *error);
        auto g = view->FindGroup(group);
        if (!g) return done(std::nullopt, "no group " + group + " on the server");
        // Tested before the file list, so that a line that could not be read is reported as such
        // and not as a missing file.
        if (g->refused.count(name)) return done(std::nullopt, "the server's line for it cannot be read");
        auto it = g->files.find(name);
        if (it == g->files.end()) return done(std::nullopt, "the server's group file does not list it");
        done(it->second, "");
    });
}

// Two steps: the published figures are obtained first, then the file is requested with them.
// Without figures there is no request, and onLoad gets null with an empty tag.
void ResmgrNative::DownloadChecked(const std::string& group, const std::string& name, ResLoadCallback onLoad) {
    PublishedFigures(group, name, [this, group, name, onLoad](const std::optional<RemoteVersion::FileInfo>& figures,
                                                             const std::string& why) {
        if (!figures) {
            GameLog::Error("(ResmgrNative) " + group + "/" + name + " not downloaded: " + why);
            if (onLoad) onLoad(nullptr, "");
            return;
        }
        DownloadFromRemote(group + "/" + name, "", onLoad, nullptr, figures->hash, figures->length);
    });
}

// Only a downloaded copy can fall back to the built-in one. If the built-in copy itself is broken,
// the entry goes to ResState_UseRemote, as choosing the same file again would fail again. A
// missing or empty built-in file counts as none.
void ResmgrNative::MarkBroken(const ResInfoPtr& entry, const std::string& why) {
    if (!entry) return;
    GameLog::Error("(ResmgrNative) " + entry->RelativePath() + " " + why + ": it is downloaded again");
    entry->needupdate = true;
    std::optional<std::vector<std::uint8_t>> builtIn;
    if (entry->state == ResState_UseDownloaded)
        if (auto p = engine::SafeJoin(FileUtility::ShippedFilesFolder(), entry->RelativePath()))
            builtIn = engine::ReadFileBytes(*p);
    if (builtIn && !builtIn->empty()) {
        // The entry describes the copy it points at.
        entry->state = ResState_UseLocal;
        // For a built-in file of 2048 bytes the entry now says 2048 and the Base64 text of its
        // SHA-1. With the figures of the broken download kept, Mismatch would reject the built-in
        // copy too.
        entry->size = static_cast<std::int32_t>(builtIn->size());
        entry->hash = engine::Base64Encode(engine::Sha1Bytes(*builtIn));
    } else {
        entry->state = ResState_UseRemote;
    }
    // An entry whose group is not in the local view has no stored record to update, so nothing is
    // written for it.
    if (verLocal && verLocal->FindGroup(entry->groupname)) {
        verLocal->SaveGroup(entry->groupname);
        verLocal->Save();
    }
}

void ResmgrNative::MarkBroken(const std::string& group, const std::string& path, const std::string& why) {
    // Uses the same order as LoadContentPackAsync, so the entry marked is the one whose copy that
    // load would have used. Only the first match is marked.
    for (const std::string& g : {group, Const::RES_GROUP()})
        if (CheckFileExist(g, path)) return MarkBroken(GetResInfo(g, path), why);
}

// Takes over the runner, so the request handed to onload lives only until this returns and must
// not be kept. It can also be null. Failed requests come through here as well and count in
// downloadcount.
void ResmgrNative::Finished(std::unique_ptr<DownTaskRunner> runner, bool gaveUp) {
    auto& t = *runner->task;
    // Done before the callbacks, so that a callback may request the same URL again and get a new
    // task.
    taskList.erase(t.url);
    taskState.downloadcount += 1;
    float progress = runner->www ? runner->www->DownloadProgress() : 0.f;
    if (t.onProgress) t.onProgress(progress);
    if (t.onload) t.onload(runner->www.get(), t.tag);
    if (t.download)
        GameLog::Info(gaveUp ? "(GameLog)=> 下载超过三次结束 {0} : {1}" : "(GameLog)=> 下载完成 {0} : {1}", t.path, progress);
}

// One frame's work in a fixed order: the start-up wait, new runners, running requests, frame
// tasks, and last the callbacks waiting for the queue to empty. A request started in this call is
// already looked at in the same call.
void ResmgrNative::Update(float deltaTime) {
    taskFinished = false;

    if (m_waitingForRemote && m_waitLeft > 0) {
        m_waitLeft -= deltaTime;
        // Fires once, since the outer test needs a wait above zero. With 3 seconds and frames of
        // 0.5 the sixth call reaches 0 and runs onInit.
        if (m_waitLeft <= 0 && m_onInit) m_onInit(std::nullopt); // go on with the local view
    }

    int running = static_cast<int>(runners.size());
    if (running < taskMaxCount && !task.empty()) {
        // With a limit of 5, 3 running and 4 waiting, 2 are started. The number is fixed before
        // the loop because popping shortens the queue.
        int start = std::min(taskMaxCount - running, static_cast<int>(task.size()));
        for (int i = 0; i < start; ++i) {
            auto t = task.front();
            task.pop_front();
            runners.push_back(std::make_unique<DownTaskRunner>(t, cacheurl, lowSpeedSeconds));
        }
    }

    for (size_t i = 0; i < runners.size();) {
        DownTaskRunner& r = *runners[i];
        if (r.IsDone()) {
            auto* www = r.www.get();
            // An error is logged and the request aborted, but it still goes on to Finished, so the
            // caller hears of failures too.
            if (www && (www->IsHttpError() || www->IsNetworkError())) {
                GameLog::Error("Download Error {0},url{1}", www->Error(), r.task->url);
                // Told by the response code, whatever words the server's status line uses.
                if (r.RangeNotSatisfiable()) r.CleanTemp();
                r.Abort();
            }
            // The runner leaves the list before its callbacks run, because they may call
            // ClearTask, which erases from the same list. Ownership in a local variable keeps the
            // runner alive until Finished takes it.
            auto done = std::move(runners[i]);
            runners.erase(runners.begin() + static_cast<long>(i));
            Finished(std::move(done), false);
            break; // one finished request a frame
        }
        float progress = r.www ? r.www->DownloadProgress() : 0.f;
        if (r.task->onProgress) r.task->onProgress(progress);
        if (r.task->download) GameLog::Info("(GameLog)=> 下载链接进度 {0} : {1}", r.task->path, progress);
        // True means the runner has given up, which Finished is told through its second argument.
        if (r.Update(deltaTime)) {
            auto done = std::move(runners[i]);
            runners.erase(runners.begin() + static_cast<long>(i));
            Finished(std::move(done), true);
            continue; // the next runner moved into this place
        }
        ++i;
    }

    for (size_t i = 0; i < frametask.size();) {
        FrameState s = frametask[i]->Update();
        // A Slow task has used up this frame's share, so those behind it wait. A finished one also
        // ends the pass, so at most one is completed per frame.
        if (s == Slow) break;
        if (s == Finish) {
            frametask.erase(frametask.begin() + static_cast<long>(i));
            taskState.downloadcount += 1;
            break;
        }
        ++i;
    }

    // Looks at requests only: frame tasks may still be pending when the waiting callbacks run. A
    // callback above that queued a new request keeps this from being true.
    if (task.empty() && runners.empty()) {
        taskFinished = true;
        if (!TaskFinish.empty()) {
            // The list is moved out first because a callback may call WaitForTaskFinish and add to
            // it during the loop. Such additions wait for the next Update that finds no requests,
            // and each callback runs once.
            auto finish = std::move(TaskFinish);
            TaskFinish.clear();
            for (auto& f : finish)
                if (f) f();
        }
    }
}

} // namespace TernGameRes
