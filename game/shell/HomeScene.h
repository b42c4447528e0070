#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/DelegateList.h"
#include "game/shell/BaseScene.h"

namespace engine {
class GameObject;
}

namespace TernGameLibs {

// The start-up settings of "LocalData/Config".
struct StartUpConfig {
    int DefaultOpenAdWaitTime = 0;
    std::string VerCode;
    std::string IOSRemoteUrl;
    std::string ANDRemoteUrl;
    std::string AppUrl; // the store page link; empty when the deployment has none
};

// The start-up scene's object: reads the configuration, brings content up to date, preloads the tables,
// makes the outside services' objects, then asks for the scene "Game".
class HomeScene : public BaseScene {
public:
    static constexpr const char* kSceneName = "StartUp";
    static constexpr const char* kGameScene = "Game";
    static constexpr int targetFrameRate = 60;

    engine::DelegateList<> OnResDownLoadFinish;
    engine::DelegateList<> OnLoadedAllTables;
    engine::DelegateList<int> OnLoadingTables; // tables still outstanding
    engine::DelegateList<engine::GameObject*> LoadedOneSDK;

    std::vector<std::string> ResGroup{"Android"};
    std::int32_t MaxTaskCount = 5;

    int TableNums() const { return m_tableNums; }
    void SetTableNums(int n) { m_tableNums = n; }
    static bool InternetReachability();

    // The configuration, or none (logged) when it is missing, not a JSON object or has no "VerCode".
    static std::optional<StartUpConfig> ReadConfig();
    // The service names of "LocalData/ThirdAddTo" (logged and empty when missing or not a list of names).
    static std::vector<std::string> ReadThirdAddTo();

    void OnCreate() override;
    void OnStart() override;
    void OnDownLoadFinish();

    bool Updating() const { return m_updating; }
    bool TablesLoaded() const { return m_tablesLoaded; }

private:
    engine::Routine LoadAllTables();
    void CreateServices();

    int m_tableNums = 0;
    bool m_updating = false;
    bool m_creating = true; // until OnStart
    bool m_finishPending = false;
    bool m_downloadFinished = false;
    bool m_tablesLoaded = false;
};

} // namespace TernGameLibs
