#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/WorldState.h"
#include "engine/core/Delegate.h"
#include "game/shell/GameLog.h"
#include "game/shell/TimeEvent.h"

namespace TernGames {

// Process-wide helpers: window opening, the opening-advert wait time, country, paths and links.
class GlobalFunc {
public:
    static engine::WorldLocal<int> DefaultOpenAdWaitTime; // seconds; start-up sets it from the configuration
    static engine::WorldLocal<std::shared_ptr<TernGameLibs::TimeEvent>> setOpenAdWaitTimeTimeEvent; // pending restore, or none
    // The default, the pending restore and the app link go with the last world (and after every test).
    static void SetDefaultOpenAdWaitTime(int seconds);

    // Shows window T when it exists, else opens it, then calls onOpen. T offers static Exist() and
    // Instance() (returning T*), and Show() and Open() on the instance.
    template <class T> static void OpenWnd(engine::Action onOpen = {}) {
        const std::string name = ClassName(typeid(T));
        const double startTime = SecondsSinceStart();
        TernGameLibs::GameLog::Debug("{0}_startTime:{1}", name, startTime);
        const bool exist = T::Exist();
        if (T* wnd = T::Instance()) {
            if (exist)
                wnd->Show();
            else
                wnd->Open();
        } else {
            TernGameLibs::GameLog::Error("OpenWnd: no instance of " + name);
        }
        const double endTime = SecondsSinceStart();
        TernGameLibs::GameLog::Debug("{0}_endTime:{1}", name, endTime);
        TernGameLibs::GameLog::Debug("{0}_delta:{1}", name, endTime - startTime);
        if (onOpen) onOpen();
    }
    // Windows load on open; a preload is done at once.
    template <class T> static void PreloadWnd(engine::Action onLoad = {}) {
        if (onLoad) onLoad();
    }

    // Hands the wait time to the native side. With autoBack, the configured default comes back after
    // `seconds` seconds (replacing a restore still pending).
    static void SetOpenAdWaitTime(int seconds, bool autoBack);
    // Asks for the music-scanning permission when it is not granted yet.
    static void GetPerMissionScanning();

    static std::string GetMobileCountryCode();
    // The same, written to the error log too.
    static std::string GetCountryCode();

    // The writable data folder.
    static std::string GetPersisentPath();
    // The app's store page link: a deployment setting, empty until set.
    static std::string GetAppUrl();
    static void SetAppUrl(std::string url);

    // The id of a player-imported song: the FNV-1a 32-bit hash of the name's bytes, negated when positive.
    // Stable across runs and builds, as stored song ids require.
    static int32_t GetDIYSongId(std::string_view name);

    // Seconds of real time since the process started.
    static double SecondsSinceStart();
    // A class name without its namespace ("SongListWnd").
    static std::string ClassName(const std::type_info& type);
};

} // namespace TernGames
