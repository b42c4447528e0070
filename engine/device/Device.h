#pragma once
#include "engine/device/LocalTime.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What the game asks of the device and the app. Every answer can be overridden, so tests and the
// headless run see a fixed device; a ScopedDeviceOverrides gives back the answers from before.
class Device {
public:
    static std::string Platform(); // "Linux"

    // An English language name ("English", "ChineseSimplified", "Arabic"...; "Unknown" when the locale
    // names none) from LC_ALL, LC_MESSAGES or LANG, the first one set.
    static std::string SystemLanguage();
    static void SetSystemLanguage(std::optional<std::string> name);
    // "zh_TW.UTF-8" -> "ChineseTraditional"; plain "zh" is "Chinese".
    static std::string LanguageFromLocale(std::string_view locale);

    // The locale's territory ("US"), empty when it names none.
    static std::string CountryCode();
    static void SetCountryCode(std::optional<std::string> code);
    static std::string CountryFromLocale(std::string_view locale);

    // Total memory from /proc/meminfo; 0 when unknown.
    static int MemoryMB();
    static void SetMemoryMB(std::optional<int> mb);

    // This process's resident memory now and at its peak, in KiB, from /proc/self/status (0 unknown).
    // heapInUseKB: bytes the allocator has handed out and not had back, which tells growth from
    // fragmentation.
    struct ProcessMemory {
        long long residentKB = 0;
        long long peakResidentKB = 0;
        long long heapInUseKB = 0;
    };
    static ProcessMemory ProcessMemoryUse();

    // Set by the window backend; 1080x1920 at 440 dpi until then.
    static int ScreenWidth();
    static int ScreenHeight();
    static float ScreenDpi();
    static void SetScreen(int width, int height, float dpi);

    // Whether the network can be reached: what the last request to a server found (an answer, or no
    // connection at all), else whether the system has a network link other than the loopback one. Set
    // by hand, that answer holds instead.
    static bool IsReachable();
    static void SetReachable(bool reachable);
    // Called by the web requests as each one to a server ends: answered is false for a network failure
    // (no connection, no name, a time-out), true for any answer from the server, errors included.
    static void NoteServerAnswer(bool answered);
    // Any network link up besides the loopback one; true when the system cannot tell.
    static bool SystemHasNetwork();

    static LocalTime LocalNow();
    static void SetLocalNow(std::optional<LocalTime> now);

    static std::string AppVersion();
    static void SetAppVersion(std::optional<std::string> version);

    // The device's model text (on Linux the maker's product name, else the platform).
    static std::string Model();
    static void SetModel(std::optional<std::string> model);

private:
    friend class ScopedDeviceOverrides;
    struct Saved;
};

// The device's answers overridden for one scope (tests): the overrides from before come back at its end,
// and so does the screen when no world held it at either end (inside a world the screen is the world's).
class ScopedDeviceOverrides {
public:
    ScopedDeviceOverrides();
    ~ScopedDeviceOverrides();
    ScopedDeviceOverrides(const ScopedDeviceOverrides&) = delete;
    ScopedDeviceOverrides& operator=(const ScopedDeviceOverrides&) = delete;

private:
    std::unique_ptr<Device::Saved> m_saved;
};

} // namespace engine
