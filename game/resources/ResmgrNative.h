#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/resources/DownTask.h"
#include "game/resources/DownTaskRunner.h"
#include "game/resources/FrameTask.h"
#include "game/resources/IResLoader.h"
#include "game/resources/LocalVersion.h"
#include "game/resources/RemoteVersion.h"
#include "game/resources/TaskState.h"
#include "game/shell/Singleton.h"

namespace TernGameRes {

// The one resource manager: the local and remote version views, the request queue run by at most
// taskMaxCount runners, and the frame tasks. Everything runs on the main thread inside Update, which the
// update driver calls once a frame after the network poll.
class ResmgrNative : public IResLoader, public TernGameLibs::Singleton<ResmgrNative> {
public:
    using OnInit = std::function<void(const std::optional<std::string>& error)>;

    ResmgrNative();
    ~ResmgrNative() override;

    std::deque<std::shared_ptr<DownTask>> task;
    std::vector<std::unique_ptr<DownTaskRunner>> runners;
    std::vector<std::unique_ptr<FrameTask>> frametask;
    std::map<std::string, std::shared_ptr<DownTask>> taskList;
    std::string localurl;
    std::string remoteurl; // "{0}" receives the relative path; empty: no server
    std::string cacheurl;
    std::int32_t taskMaxCount = 5;
    bool checkRemote = false;
    bool taskFinished = true;
    std::unique_ptr<LocalVersion> verLocal;
    std::unique_ptr<RemoteVersion> verRemote;
    TaskState taskState;
    std::vector<std::function<void()>> TaskFinish;

    // How long the start-up waits for the server's view before going on with the local one.
    static constexpr float kRemoteWait = 3.0f;
    // Seconds a request's body may stand still before it ends as a network error (tests shorten it).
    double lowSpeedSeconds = 30;

    void BeginInit(const std::string& remoteURL, OnInit onInit, const std::vector<std::string>& groups,
                   std::int32_t taskMaxCount, bool checkRemote);
    std::vector<ResInfoPtr> GetNeedDownloadRes(const std::vector<std::string>& groups) const;
    ResInfoPtr GetResInfo(const std::string& group, const std::string& path) const;
    bool CheckGroupExist(const std::string& group) const;
    bool CheckResInfoExist(const std::string& group, const std::string& path) const;
    bool CheckFileExist(const std::string& group, const std::string& path) const;
    bool CheckFileExistCache(const std::string& group, const std::string& path) const;
    std::string ToString() const;
    int taskCount() const { return static_cast<int>(task.size()); }
    int runnerCount() const { return static_cast<int>(runners.size()); }
    // The start-up asked for the server's view and neither it nor the time-out has come yet.
    bool WaitingForRemote() const { return m_waitingForRemote && m_waitLeft > 0; }

    void Load(const std::string& url, const std::string& path, const std::string& tag, ResLoadCallback onLoad,
              ResProgressCallback onProgress, bool download, const std::string& expectedHash = "",
              std::int64_t expectedSize = -1);
    void LoadFromShippedFiles(const std::string& path, const std::string& tag, ResLoadCallback onLoad) override;
    void LoadFromShippedFilesCache(const std::string& path, const std::string& tag, ResLoadCallback onLoad);
    void LoadFromRemote(const std::string& path, const std::string& tag, ResLoadCallback onLoad,
                        ResProgressCallback onProgress, bool download) override;
    // A download checked against the manifest's hash and size before it is moved into place.
    void DownloadFromRemote(const std::string& path, const std::string& tag, ResLoadCallback onLoad,
                            ResProgressCallback onProgress, const std::string& expectedHash, std::int64_t expectedSize);
    std::optional<std::vector<std::uint8_t>> LoadFromCacheDirect(const std::string& path) const;
    bool SaveToCache(const std::string& path, const std::vector<std::uint8_t>& data) const;
    void LoadBytesFromCache(const std::string& path, const std::string& tag,
                            std::function<void(const std::vector<std::uint8_t>&, const std::string&)> onLoad);
    void LoadContentPackFromCache(const std::string& path, const std::string& tag,
                                  std::function<void(std::shared_ptr<engine::ContentPackage>, const std::string&)> onLoad);
    void WaitForTaskFinish(std::function<void()> finish) { TaskFinish.push_back(std::move(finish)); }
    void ClearTask(const std::string& exclude = "");
    void SetCacheUrl(const std::string& url) { cacheurl = url; }
    // The remote address of a relative path: lower-cased when it has no extension, percent-encoded,
    // put in place of "{0}".
    std::string RemoteUrl(const std::string& path) const;

    // Loads by (group, path) of device copies only: an entry without one answers at once with nothing.
    void LoadContentPack(const std::string& group, const std::string& path, const std::string& tag,
                         ResInfo::PackageCallback onLoad);
    void LoadAssetData(const std::string& group, const std::string& path, const std::string& tag,
                       ResInfo::BytesCallback onLoad);
    void LoadTextAsset(const std::string& group, const std::string& path, const std::string& tag,
                       ResInfo::TextCallback onLoad);
    // The same, downloading the file first when only the server has it.
    void LoadContentPackAsync(const std::string& group, const std::string& path, const std::string& tag,
                              ResInfo::PackageCallback onLoad, ResProgressCallback onProgress);
    void LoadAssetDataAsync(const std::string& group, const std::string& path, const std::string& tag,
                            ResInfo::BytesCallback onLoad, ResProgressCallback onProgress);
    void LoadAssetTextAsync(const std::string& group, const std::string& path, const std::string& tag,
                            ResInfo::TextCallback onLoad, ResProgressCallback onProgress);
    void Download(const std::string& group, const std::string& path, ResInfo::OnDown onDown,
                  ResProgressCallback onProgress);

    // The hash and size the server publishes for a file of a group, from this run's group file, which is
    // fetched first when it has not been read (once, however many ask meanwhile). None with the reason
    // when the group file cannot be had, does not list the file, or lists it on a line that cannot be read.
    using OnFigures = std::function<void(const std::optional<RemoteVersion::FileInfo>& figures, const std::string& why)>;
    void PublishedFigures(const std::string& group, const std::string& name, OnFigures done);
    // A file of a group downloaded into the cache folder, checked like every download, without touching
    // the entries of the views.
    void DownloadChecked(const std::string& group, const std::string& name, ResLoadCallback onLoad);
    // A copy that turned out unusable (it does not match its record, does not parse, decode or open):
    // the entry is marked for download again and falls back to the built-in copy when there is one
    // (else to the server's), and the stored copy records it, so the next start or request repairs it.
    void MarkBroken(const ResInfoPtr& entry, const std::string& why);
    // The same by group and path, for the entry whose copy the loads use (the game group's for a package
    // the group lacks); nothing when neither has a device copy.
    void MarkBroken(const std::string& group, const std::string& path, const std::string& why);

    void Update(float deltaTime);

private:
    void CompareVersions(const std::vector<std::string>& groups);
    // An entry marked for an update is downloaded (checked) before its copy is loaded when a server is
    // set; whatever the download's outcome `load` then runs on the copy the entry points at.
    void RefreshThenLoad(const ResInfoPtr& entry, std::function<void()> load);
    // A load whose device copy just proved unusable, with no other copy left: the same request downloads
    // it (once, checked) rather than failing until the next one.
    bool RepairNow(const ResInfoPtr& entry) const;
    void Finished(std::unique_ptr<DownTaskRunner> runner, bool gaveUp);

    OnInit m_onInit;
    std::vector<std::string> m_groups;
    bool m_waitingForRemote = false;
    bool m_serverAnswered = false; // this run read the server's version list
    float m_waitLeft = 0;
    // Views of earlier initialisations, kept while their fetches may still answer.
    std::vector<std::unique_ptr<RemoteVersion>> m_retiredRemote;
};

} // namespace TernGameRes
