/*
 * Answers questions about the machine and the app from the environment, /proc, /sys and the clock.
 * Most getters look first in one process-wide set of overrides, under its mutex, and turn to the
 * system only when nothing is set there. The screen calls keep nothing here and pass straight to
 * Screen. ScopedDeviceOverrides copies the whole set at its start and puts it back at its end,
 * together with the screen when no world holds one.
 */
#include "engine/device/Device.h"
#include "engine/device/Screen.h"

#include "engine/core/World.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <mutex>
#include <sstream>

#ifndef TT_APP_VERSION
// Used only when the build defines no version, so AppVersion() has something to return.
#define TT_APP_VERSION "0.0.0"
#endif

namespace engine {

namespace {

// An empty optional means that nothing is set and the next source is asked. Kept apart from the
// mutex so that the whole set can be copied and put back.
struct Answers {
    std::optional<std::string> language;
    std::optional<std::string> country;
    std::optional<int> memoryMB;
    std::optional<bool> reachable;  // set by hand
    std::optional<bool> lastAnswer; // the last request to a server
    std::optional<LocalTime> now;
    std::optional<std::string> appVersion;
    std::optional<std::string> model;
};

// The mutex can be neither copied nor moved, so saving and restoring work on the Answers base
// alone.
struct Overrides : Answers {
    std::mutex mutex;
};

// Built on the first call, so it is ready even for a caller that runs during static
// initialisation.
Overrides& overrides() {
    static Overrides o;
    return o;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The locale the messages are shown in, the way the C library picks it.
std::string MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset: LC_ALL="" with LANG="de_DE.UTF-8"
        // gives "de_DE.UTF-8".
        if (value && *value) return value;
    }
    return "";
}

// Splits "ll_TT.codeset@modifier" into language and territory (either may be empty).
void SplitLocale(std::string_view locale, std::string& language, std::string& territory) {
    size_t end = locale.find_first_of(".@");
    // With no codeset or modifier, end is npos and substr keeps the whole text.
    std::string_view head = locale.substr(0, end);
    size_t sep = head.find_first_of("_-");
    language = Lower(head.substr(0, sep));
    territory.clear();
    if (sep != std::string_view::npos) {
        std::string_view rest = head.substr(sep + 1);
        // "zh_Hant_TW" style: a four-letter script comes first.
        if (size_t next = rest.find_first_of("_-"); next != std::string_view::npos) {
            if (next == 4) {
                // "zh_Hant_TW" leaves rest as "Hant_TW" and next as 4, so the territory is "TW"
                // and the language becomes "zh_hant".
                territory = std::string(rest.substr(next + 1));
                language.push_back('_');
                language += Lower(rest.substr(0, next));
            } else {
                // Anything after the territory is dropped: "en_US_POSIX" gives "US".
                territory = std::string(rest.substr(0, next));
            }
        } else if (rest.size() == 4) {
            language.push_back('_');
            language += Lower(rest);
        } else {
            territory = std::string(rest);
        }
    }
    // Callers compare with upper-case codes, so "zh_tw" has to end up as "TW".
    for (char& c : territory)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

struct LanguageName {
    const char* code;
    const char* name;
};

// Codes must be lower case, as SplitLocale returns them. Several codes may share one name, such as
// "iw" and "he" for Hebrew. Chinese is not listed because LanguageFromLocale settles it before it
// searches here.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},
    {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},        {"el", "Greek"},
    {"he", "Hebrew"},        {"iw", "Hebrew"},        {"is", "Icelandic"},     {"id", "Indonesian"},
    {"in", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},
    {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"},     {"nn", "Norwegian"},
    {"no", "Norwegian"},     {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},
    {"ru", "Russian"},       {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"},
    {"sh", "SerboCroatian"}, {"sk", "Slovak"},        {"sl", "Slovenian"},     {"es", "Spanish"},
    {"sv", "Swedish"},       {"th", "Thai"},          {"tr", "Turkish"},       {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},    {"hu", "Hungarian"},
};

// Gives 0 when the file cannot be opened, has no MemTotal line or holds no positive number there.
int ReadMemoryMB() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemTotal:", 0) != 0) continue;
        // Skips the nine characters of "MemTotal:"; the stream then passes over the padding before
        // the number.
        std::istringstream fields(line.substr(9));
        long long kb = 0;
        fields >> kb;
        // The figure is in KiB: 16384000 becomes 16000.
        return kb > 0 ? static_cast<int>(kb / 1024) : 0;
    }
    return 0;
}

} // namespace

std::string Device::Platform() {
    return "Linux";
}

std::string Device::LanguageFromLocale(std::string_view locale) {
    std::string language, territory;
    SplitLocale(locale, language, territory);
    // A script outranks the territory, so "zh_Hant_CN" is still traditional.
    if (language == "zh_hans") return "ChineseSimplified";
    if (language == "zh_hant") return "ChineseTraditional";
    // The check after the prefix keeps out longer codes that merely begin with "zh", such as
    // "zha".
    if (language.rfind("zh", 0) == 0 && (language.size() == 2 || language[2] == '_')) {
        if (territory == "TW" || territory == "HK" || territory == "MO") return "ChineseTraditional";
        if (territory == "CN" || territory == "SG") return "ChineseSimplified";
        return "Chinese";
    }
    size_t script = language.find('_');
    // The table knows no scripts, so "sr_latn" is looked up as "sr". With no script, npos keeps
    // the whole code.
    std::string code = language.substr(0, script);
    for (const auto& entry : kLanguages)
        if (code == entry.code) return entry.name;
    return "Unknown"; // also "C" and "POSIX", which name no language
}

std::string Device::CountryFromLocale(std::string_view locale) {
    std::string language, territory;
    SplitLocale(locale, language, territory);
    // Region numbers and other odd forms are refused: "es_419" gives an empty string.
    bool letters = territory.size() == 2 && std::all_of(territory.begin(), territory.end(), [](char c) {
                       return std::isalpha(static_cast<unsigned char>(c));
                   });
    return letters ? territory : "";
}

// An override is returned as it was set, without a check against the language table. Otherwise the
// environment is read afresh on each call.
std::string Device::SystemLanguage() {
    {
        std::lock_guard lock(overrides().mutex);
        if (overrides().language) return *overrides().language;
    }
    return LanguageFromLocale(MessagesLocale());
}

// Passing nullopt drops the override, so the locale decides again; the other setters that take an
// optional work the same way.
void Device::SetSystemLanguage(std::optional<std::string> name) {
    std::lock_guard lock(overrides().mutex);
    overrides().language = std::move(name);
}

std::string Device::CountryCode() {
    {
        std::lock_guard lock(overrides().mutex);
        if (overrides().country) return *overrides().country;
    }
    return CountryFromLocale(MessagesLocale());
}

void Device::SetCountryCode(std::optional<std::string> code) {
    std::lock_guard lock(overrides().mutex);
    overrides().country = std::move(code);
}

int Device::MemoryMB() {
    {
        std::lock_guard lock(overrides().mutex);
        if (overrides().memoryMB) return *overrides().memoryMB;
    }
    // Read once and kept, a 0 included. The override is checked before this, so one set later
    // still takes effect.
    static const int real = ReadMemoryMB();
    return real;
}

void Device::SetMemoryMB(std::optional<int> mb) {
    std::lock_guard lock(overrides().mutex);
    overrides().memoryMB = mb;
}

Device::ProcessMemory Device::ProcessMemoryUse() {
    ProcessMemory out;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Both labels are six characters long, which is why one substr(6) below serves either. A
        // field whose line never turns up stays 0.
        long long* field = line.rfind("VmRSS:", 0) == 0   ? &out.residentKB
                           : line.rfind("VmHWM:", 0) == 0 ? &out.peakResidentKB
                                                          : nullptr;
        if (!field) continue;
        std::istringstream value(line.substr(6));
        value >> *field;
    }
    const struct mallinfo2 heap = ::mallinfo2();
    out.heapInUseKB = static_cast<long long>((heap.uordblks + heap.hblkhd) / 1024); // arenas and mapped blocks
    return out;
}

int Device::ScreenWidth() {
    return Screen::Width();
}

int Device::ScreenHeight() {
    return Screen::Height();
}

float Device::ScreenDpi() {
    return Screen::Dpi();
}

void Device::SetScreen(int width, int height, float dpi) {
    Screen::Set(width, height, dpi);
}

bool Device::IsReachable() {
    {
        // The value set by hand comes first, then the last request's outcome, then the system's
        // links. After a failed request this stays false until a later one is answered, whatever
        // the links say.
        std::lock_guard lock(overrides().mutex);
        if (overrides().reachable) return *overrides().reachable;
        if (overrides().lastAnswer) return *overrides().lastAnswer;
    }
    return SystemHasNetwork();
}

// Recorded even while a value set by hand hides it.
void Device::NoteServerAnswer(bool answered) {
    std::lock_guard lock(overrides().mutex);
    overrides().lastAnswer = answered;
}

bool Device::SystemHasNetwork() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it("/sys/class/net", ec);
    // No list of links to read means no evidence of being offline, so the answer is yes.
    if (ec) return true;
    for (const fs::directory_entry& link : it) {
        const std::string name = link.path().filename().string();
        if (name == "lo") continue;
        std::ifstream in(link.path() / "operstate");
        // A link whose state cannot be read counts as down, and the search goes on.
        std::string state;
        // "unknown" is what tunnels and some virtual links report while they carry traffic.
        if (in >> state && (state == "up" || state == "unknown")) return true;
    }
    return false;
}

// Takes a plain bool, so it cannot clear the value; only the end of a ScopedDeviceOverrides does
// that.
void Device::SetReachable(bool reachable) {
    std::lock_guard lock(overrides().mutex);
    overrides().reachable = reachable;
}

LocalTime Device::LocalNow() {
    {
        std::lock_guard lock(overrides().mutex);
        if (overrides().now) return *overrides().now;
    }
    // Seconds and milliseconds both come from this one reading; two readings could fall on either
    // side of a second's turn.
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    // The _r form fills our own struct, where localtime would share a static one between threads.
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,       local.tm_hour,
                     local.tm_min,         local.tm_sec,     static_cast<int>(ms)};
}

void Device::SetLocalNow(std::optional<LocalTime> now) {
    std::lock_guard lock(overrides().mutex);
    overrides().now = now;
}

std::string Device::AppVersion() {
    std::lock_guard lock(overrides().mutex);
    return overrides().appVersion ? *overrides().appVersion : TT_APP_VERSION;
}

void Device::SetAppVersion(std::optional<std::string> version) {
    std::lock_guard lock(overrides().mutex);
    overrides().appVersion = std::move(version);
}

std::string Device::Model() {
    {
        std::lock_guard lock(overrides().mutex);
        if (overrides().model) return *overrides().model;
    }
    // The maker's product name, as a phone reports its model; not an identifier of this machine.
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string name;
    std::getline(in, name);
    // A missing file and a name of nothing but blanks both end up empty here, and Platform()
    // stands in.
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
    return name.empty() ? Platform() : name;
}

void Device::SetModel(std::optional<std::string> model) {
    std::lock_guard lock(overrides().mutex);
    overrides().model = std::move(model);
}

// The header only declares this type, so the constructor and destructor that handle the unique_ptr
// must come after this definition.
struct Device::Saved {
    Answers answers;
    std::optional<Screen::State> screen; // the device's own, when no world held the screen
};

namespace {
std::optional<Screen::State> DeviceScreen() {
    // Inside a world, Screen would give the world's values, which must not be saved as the
    // device's.
    if (World::Current()) return std::nullopt;
    Screen::State s;
    s.width = Screen::Width();
    s.height = Screen::Height();
    s.dpi = Screen::Dpi();
    s.insets = Screen::SafeAreaInsets();
    return s;
}
} // namespace

ScopedDeviceOverrides::ScopedDeviceOverrides() : m_saved(std::make_unique<Device::Saved>()) {
    {
        std::lock_guard lock(overrides().mutex);
        // Copies just the Answers part. The overrides themselves stay in force, so the scope
        // starts with those set before it.
        m_saved->answers = overrides();
    }
    m_saved->screen = DeviceScreen();
}

ScopedDeviceOverrides::~ScopedDeviceOverrides() {
    {
        std::lock_guard lock(overrides().mutex);
        // The cast assigns the base alone and leaves the mutex being held untouched. Nested scopes
        // must end in reverse order, or an older set would be replaced by a newer one.
        static_cast<Answers&>(overrides()) = std::move(m_saved->answers);
    }
    // Checked again because a world may have begun since; Set would then write to that world's
    // screen.
    if (m_saved->screen && !World::Current()) {
        Screen::Set(m_saved->screen->width, m_saved->screen->height, m_saved->screen->dpi);
        Screen::SetSafeAreaInsets(m_saved->screen->insets.x, m_saved->screen->insets.y);
    }
}

} // namespace engine
