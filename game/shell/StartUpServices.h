#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace TernGameLibs {

class HomeScene;

// What the start-up scene asks of the subsystems above the shell: the content update, localisation, the
// table preload, the start-up window, analytics and the profile's day. The defaults stand alone (no update,
// no tables, no window), so the shell's own tests run without the rest of the game; the game installs the
// real ones before the start-up scene loads.
class StartUpServices {
public:
    virtual ~StartUpServices() = default;

    static StartUpServices& Current();
    // Null returns to the defaults.
    static void Install(std::shared_ptr<StartUpServices> services);

    // The content version code of the configuration, which names the game group "game-" + code.
    virtual void SetVerCode(const std::string& verCode);
    // Starts the content update; onFinish is called once when the start-up may go on.
    virtual void BeginUpdate(const std::string& remoteUrl, const std::vector<std::string>& resGroup,
                             std::int32_t maxTaskCount, bool checkUpdate, std::function<void()> onFinish);
    virtual void InitLanguage() {}
    // Preloads every listed table, reporting through the scene's TableNums and OnLoadingTables; returns
    // when loading is over. The first step runs at once.
    virtual engine::Routine LoadAllTables(HomeScene& scene);
    virtual void OpenStartUpWnd() {}
    // The tables' loaded fraction, 0..1, on the start-up window when it is open.
    virtual void UpdateStartUpProgress(float /*fraction*/) {}
    virtual void StartAnalytics() {}
    // The profile's "GameDayofYear" (default: the preference of that name).
    virtual int GameDayofYear();
    virtual void SetGameDayofYear(int value);
    // The daily reset; nothing else in the game hangs on it yet.
    virtual void DailyReset() {}
};

} // namespace TernGameLibs
