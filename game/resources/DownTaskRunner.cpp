/*
 * Drives one task through up to several web requests. The constructor starts the first attempt,
 * and Update aborts one that has brought no data when its timer runs out, then starts the next
 * until the counter is used up. For a download the request owns the file sink and handler only
 * borrows it, so handler is cleared before www is replaced.
 */
#include "game/resources/DownTaskRunner.h"

#include "engine/files/Files.h"
#include "engine/net/WebRequest.h"
#include "game/shell/GameLog.h"

namespace TernGameRes {

using TernGameLibs::GameLog;

DownTaskRunner::DownTaskRunner(std::shared_ptr<DownTask> task_, std::string cacheFolder, double lowSpeedSeconds)
    : task(std::move(task_)), m_cacheFolder(std::move(cacheFolder)), m_lowSpeedSeconds(lowSpeedSeconds) {
    mTimer = mTimerNum;
    mCounter = mCounterNum;
    WebRequest();
}

DownTaskRunner::~DownTaskRunner() {
    Abort();
}

void DownTaskRunner::WebRequest() {
    ++m_attempts;
    handler = nullptr;
    www = std::make_unique<engine::WebRequest>(task->url);
    www->SetLowSpeedTimeout(m_lowSpeedSeconds);
    request = false;
    if (task->download) {
        GameLog::Info("wwwww:" + task->url);
        auto target = engine::SafeJoin(m_cacheFolder, task->path);
        if (!target) {
            // A path that would leave the cache folder never reaches the disk.
            GameLog::Error("(DownTaskRunner) unsafe download path refused: " + task->path);
            www->Reject("unsafe download path: " + task->path);
            return;
        }
        // The sink's constructor opens the partial file and sets the Range header on www, so it
        // must be made before Send.
        auto sink = std::make_unique<DownloadTaskHandler>(target->string(), www.get());
        sink->ExpectedHash = task->expectedHash;
        sink->ExpectedSize = task->expectedSize;
        // Taken before the move, which leaves sink null.
        handler = sink.get();
        www->SetDownloadHandler(std::move(sink));
    }
    GameLog::Info("下载：sendWebRequest:" + task->url);
    request = www->Send();
}

bool DownTaskRunner::Update(float deltaTime) {
    if (!www || !request) return false;
    // Any body byte of this attempt counts as progress too: without a Content-Length the sink's
    // progress stays 0 however much arrives.
    if (www->DownloadProgress() > 0 || www->DownloadedBytes() > 0) return false;
    if (!(mTimer > 0)) return false;
    mTimer -= deltaTime;
    if (mTimer >= 0) return false;
    mTimer = mTimerNum;
    // With the defaults, the first two stalls take the counter from 3 to 1 and restart; the third
    // takes it to 0 and gives up, after about 15 seconds of stalling.
    mCounter -= 1;
    // Closes the temp file before the next attempt opens it again.
    Abort();
    if (mCounter <= 0) return true;
    WebRequest();
    return false;
}

void DownTaskRunner::Abort() {
    if (www) www->Abort();
    if (handler) {
        // Closes the temp file but leaves it on disk, so a later attempt can resume from it.
        handler->Clean();
        handler = nullptr;
    }
}

// Deletes the partial file only while handler is set, so it has no effect after Abort.
void DownTaskRunner::CleanTemp() {
    if (handler) handler->CleanTemp();
}

bool DownTaskRunner::IsDone() const {
    return !www || www->IsDone();
}

bool DownTaskRunner::RangeNotSatisfiable() const {
    return www && www->ResponseCode() == 416;
}

} // namespace TernGameRes
