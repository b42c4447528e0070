#pragma once
#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "game/shell/SceneSingleton.h"

namespace TernGameRes {

// Runs the start-up content update: initialises the resource manager, downloads the changed files of
// the game group and tells the start-up when it may go on, after at most 5 seconds. Every frame it moves
// the network on and then the resource manager, so later loads and background downloads keep working.
class UpdateHelper : public TernGameLibs::SceneSingleton<UpdateHelper> {
public:
    static constexpr float kBudget = 5.0f;

    std::vector<std::function<void()>> OnDownLoadFinish; // raised once, when the start-up update is over

    void BeginUpdate(const std::string& remoteUrl, const std::vector<std::string>& resGroup, std::int32_t maxTaskCount,
                     bool checkUpdate);
    void DownLoadFinish();
    void Update() override;

    bool Waiting() const { return m_wait; }
    // The start-up downloads' progress, 0..1 (each file's own progress counted in), 0 while there are none.
    float Progress() const;
    // Lets the note and sound asset managers ask the content groups for what is not built in.
    static void InstallRemoteFetch();

private:
    engine::Routine _BeginUpdate(std::string remoteUrl, std::vector<std::string> resGroup, std::int32_t maxTaskCount,
                                 bool checkUpdate);
    bool m_wait = false;
    bool m_finished = false;
    std::vector<float> m_fileProgress; // the start-up downloads, 1 once each is over
};

} // namespace TernGameRes
