#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "game/resources/DownTask.h"
#include "game/resources/DownloadTaskHandler.h"

namespace engine {
class WebRequest;
}

namespace TernGameRes {

// Runs one DownTask through the engine's web request, restarting a request that shows no progress for
// 5 seconds and giving up after the third stall.
class DownTaskRunner {
public:
    std::unique_ptr<engine::WebRequest> www;
    std::shared_ptr<DownTask> task;
    DownloadTaskHandler* handler = nullptr; // owned by www
    bool request = false;                   // the current attempt was sent
    float mTimer = 0;
    std::int32_t mCounter = 0;
    float mTimerNum = 5.0f;
    std::int32_t mCounterNum = 3;

    // cacheFolder: where downloads land (the target is cacheFolder joined with task->path).
    // lowSpeedSeconds: a transfer that moves no byte for this long after its body began ends as a
    // network error (the stall check above covers requests that never made progress).
    DownTaskRunner(std::shared_ptr<DownTask> task, std::string cacheFolder, double lowSpeedSeconds = 30);
    ~DownTaskRunner();

    void WebRequest();
    // The stall check, once a frame while the request is not done; true: the runner gave up.
    bool Update(float deltaTime);
    void Abort();
    void CleanTemp();

    bool IsDone() const;
    // The server said the range starts at or past the end of the file (HTTP 416).
    bool RangeNotSatisfiable() const;
    // Attempts started so far (tests and logs).
    int Attempts() const { return m_attempts; }

private:
    std::string m_cacheFolder;
    double m_lowSpeedSeconds;
    int m_attempts = 0;
};

} // namespace TernGameRes
