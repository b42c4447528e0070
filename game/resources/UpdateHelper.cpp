/*
 * Runs the start-up content update and connects the note and sound managers to the resource
 * manager's downloads. BeginUpdate installs the fetchers and starts a coroutine that initialises
 * ResmgrNative and waits until the game group's pending downloads finish or a time budget runs
 * out. The download callbacks share m_fileProgress, which Progress averages, and m_wait, which
 * ends the waiting. Either way DownLoadFinish tells the listeners, once. Update polls the web
 * requests and advances the resource manager by the frame's time.
 */
#include "game/resources/UpdateHelper.h"

#include <algorithm>

#include "engine/core/Ref.h"
#include "engine/files/ContentPackage.h"
#include "engine/net/WebRequestManager.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/SoundAssetManager.h"
#include "game/resources/Const.h"
#include "game/resources/ResmgrNative.h"
#include "game/shell/GameLog.h"

namespace TernGameRes {

using TernGameLibs::GameLog;

void UpdateHelper::InstallRemoteFetch() {
    NoteAssetManager::Instance().SetRemoteFetch([](const std::string& groupPath, const std::string& shortName,
                                                   ProgressCallback onProgress,
                                                   std::function<void(std::optional<std::string>)> done) {
        ResmgrNative::Instance().LoadAssetTextAsync(
            Const::RES_GROUP1, groupPath, shortName,
            [done](const std::string& text, const std::string&) {
                // LoadAssetTextAsync marks failure with empty text, while the note manager expects
                // nullopt, so the one is turned into the other.
                done(text.empty() ? std::nullopt : std::optional<std::string>(text));
            },
            std::move(onProgress));
    });
    SoundAssetManager::Instance().SetRemoteFetch([](const std::string& groupPath, const std::string& shortName,
                                                    ProgressCallback onProgress, std::function<void(ClipPtr)> done) {
        ResmgrNative::Instance().LoadContentPackAsync(
            Const::RES_GROUP1, groupPath, shortName,
            [done, shortName, groupPath](std::shared_ptr<engine::ContentPackage> package, const std::string&) {
                if (!package) return done(nullptr);
                ClipPtr clip = SoundAssetManager::ClipFromPackage(*package, shortName);
                package->Unload(); // the clip keeps its own copy of the bytes
                // Set on both outcomes, so a good copy clears an earlier mark, and set before
                // done, so the callback already sees the new state. A missing package returns
                // above and leaves the mark as it was.
                SoundAssetManager::Instance().SetBroken(shortName, !clip);
                if (!clip) ResmgrNative::Instance().MarkBroken(Const::RES_GROUP1, groupPath, "holds no audio that decodes");
                done(clip);
            },
            std::move(onProgress));
    });
}

void UpdateHelper::BeginUpdate(const std::string& remoteUrl, const std::vector<std::string>& resGroup,
                               std::int32_t maxTaskCount, bool checkUpdate) {
    InstallRemoteFetch();
    StartRoutine(_BeginUpdate(remoteUrl, resGroup, maxTaskCount, checkUpdate));
}

engine::Routine UpdateHelper::_BeginUpdate(std::string remoteUrl, std::vector<std::string> resGroup,
                                           std::int32_t maxTaskCount, bool checkUpdate) {
    // Must be set before BeginInit: the callbacks given to it clear the flag, and setting it
    // afterwards could undo that and make the loop use up its whole budget.
    m_wait = true;
    auto& m = ResmgrNative::Instance();
    m.BeginInit(
        remoteUrl,
        [this](const std::optional<std::string>&) {
            // Called once or twice (after the server's late answer too); either way the game group's
            // pending downloads start, those left from an earlier run included.
            auto& mgr = ResmgrNative::Instance();
            const auto entries = mgr.GetNeedDownloadRes({Const::RES_GROUP()});
            // Sized before the first Download, because the callbacks index into it.
            m_fileProgress.assign(entries.size(), 0.f);
            engine::Ref<UpdateHelper> self(this);
            for (size_t i = 0; i < entries.size(); ++i)
                entries[i]->Download(
                    [self, i](ResInfo&, const std::optional<std::string>& error) {
                        if (error) GameLog::Info(*error);
                        // The helper may be gone when a download ends, hence the Ref. The index is
                        // checked because a second call can resize the list: after 5 entries
                        // shrink to 2, late answers for 2, 3 and 4 are dropped. A failed file also
                        // counts as 1, so the total can still reach the end.
                        if (UpdateHelper* h = self.Get(); h && i < h->m_fileProgress.size()) h->m_fileProgress[i] = 1.f;
                    },
                    [self, i](float progress) {
                        if (UpdateHelper* h = self.Get(); h && i < h->m_fileProgress.size())
                            h->m_fileProgress[i] = std::max(h->m_fileProgress[i], std::clamp(progress, 0.f, 1.f));
                    },
                    true);
            mgr.WaitForTaskFinish([this] {
                m_wait = false;
                GameLog::Info("(ResmgrNative)Finish Update ");
                // Songs the device already has whose content changed on the server are fetched now, after
                // the start-up's own wait, so their next play has the new copy; songs it never had still
                // come when first played.
                for (const auto& entry : ResmgrNative::Instance().GetNeedDownloadRes({Const::RES_GROUP1}))
                    if (entry->state == ResState_UseLocal || entry->state == ResState_UseDownloaded)
                        entry->Download([](ResInfo&, const std::optional<std::string>& error) {
                            if (error) GameLog::Info(*error);
                        }, nullptr, true);
            });
        },
        resGroup, maxTaskCount, checkUpdate);
    float budget = kBudget;
    // Running out of budget ends only the wait; the downloads are not cancelled and the start-up
    // goes on beside them.
    while (m_wait && budget > 0) {
        budget -= static_cast<float>(GetWorld().Time().deltaTime);
        co_await engine::NextFrame();
    }
    DownLoadFinish();
}

float UpdateHelper::Progress() const {
    if (m_fileProgress.empty()) return 0.f;
    float sum = 0.f;
    for (float p : m_fileProgress)
        sum += p;
    // Each file weighs the same whatever its size: values of 1, 0.5 and 0 give 0.5.
    return sum / static_cast<float>(m_fileProgress.size());
}

void UpdateHelper::DownLoadFinish() {
    if (m_finished) return; // the start-up goes on once
    // Set before the listeners run, so one that calls back into this method returns at once.
    m_finished = true;
    // The loop runs over a copy, so a listener may add or remove entries in OnDownLoadFinish
    // without invalidating the iteration.
    auto listeners = OnDownLoadFinish;
    for (auto& f : listeners)
        if (f) f();
}

void UpdateHelper::Update() {
    engine::WebRequestManager::Instance().Poll();
    ResmgrNative::Instance().Update(static_cast<float>(GetWorld().Time().deltaTime));
}

} // namespace TernGameRes
