/*
 * Turns the command line and environment into one run mode and returns its exit status. main is a
 * chain of early returns: usage errors first, then simulate, events and import, then checks shared
 * by the remaining modes, and last the profile, tour, single level or whole game. Refusals made
 * here print to stderr and return 2. Modes that keep files take the data folder as the last step
 * before they start, and the hold lives in a global until the process ends.
 */
#include <cstdio>
#include <cstdlib>

#include "app/AppNames.h"
#include "app/CommandLine.h"
#include "app/EventsCommand.h"
#include "app/GamePlay.h"
#include "app/ImportCommand.h"
#include "app/LevelPlay.h"
#include "app/Profile.h"
#include "app/ScreenTour.h"
#include "app/Simulator.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "game/data/LanguagesManager.h"
#include "game/resources/Const.h"
#include "engine/device/Screen.h"
#include "engine/files/DataFolderLock.h"
#include "engine/files/Paths.h"
#include "game/boot/GameBoot.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#if defined(__SANITIZE_ADDRESS__) && defined(TT_LSAN_SUPPRESSIONS)
// Sanitizer builds exit clean: what the system's libraries (the session bus, the GL driver) keep for the
// life of the process is not ours to free. The same list the tests use.
extern "C" const char* __lsan_default_options() {
    // The leak sanitizer looks this function up by its C name. The macro must be a string literal,
    // because it is joined to its neighbours at compile time.
    return "suppressions=" TT_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif

namespace {
// True for X11 or Wayland; a variable that is set but empty counts as unset.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// This run's hold on its data folder, for as long as the process runs.
std::unique_ptr<engine::DataFolderLock> g_dataLock;

// Takes the data folder a run keeps its files in: 0 to go on, else the exit status. A second copy of
// the game on one folder would overwrite what the first saves.
int TakeDataFolder(const std::filesystem::path& folder, bool profileInMemory) {
    engine::DataFolderLock::Result result{};
    std::string error;
    // Kept in the global because a local would let go of the folder when this function returns.
    g_dataLock = engine::DataFolderLock::Acquire(folder, result, error);
    if (result != engine::DataFolderLock::Result::InUse) return 0; // an unwritable folder is said at boot
    // Without --profile-in-memory a folder in use ends the run; with it, the run goes on and saves
    // nothing.
    if (!profileInMemory) {
        std::fprintf(stderr,
                     "tempotrail: the data folder %s is in use by another copy of the game; close that one, or "
                     "add --profile-in-memory to play without saving\n",
                     folder.c_str());
        return 2;
    }
    std::fprintf(stderr,
                 "tempotrail: the data folder %s is in use by another copy of the game: playing with the profile "
                 "in memory, nothing is saved\n",
                 folder.c_str());
    // Callers take the folder before they start their mode, so this is set by the time the mode
    // runs.
    GameBoot::SetProfileInMemory(true);
    return 0;
}

// Why a data folder cannot be used, or nothing.
std::optional<std::string> DataDirProblem(const std::string& dir) {
    // The error_code overloads keep a bad path from throwing. A path that doesn't exist is
    // accepted; only something there that is not a folder is refused.
    std::error_code ec;
    if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec))
        return dir + " is not a folder";
    return std::nullopt;
}

// Why a content server address cannot be used, or nothing.
std::optional<std::string> ContentUrlProblem(const std::string& url) {
    // rfind with position 0 is a starts-with test. It is case-sensitive, so a scheme in capitals
    // is refused.
    const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("file://", 0) == 0;
    // The answers are phrases that complete the caller's "wants ..." message, not full sentences.
    if (!scheme) return "an http://, https:// or file:// address";
    if (url.find("{0}") == std::string::npos) return "an address with {0} where the file's path goes";
    return std::nullopt;
}

// Why a folder cannot take the tour's pictures, or nothing: made when missing, and written to once.
std::optional<std::string> TourFolderProblem(const std::string& dir) {
    std::error_code ec;
    // Makes missing parent folders too, and reports failure through ec instead of throwing.
    std::filesystem::create_directories(dir, ec);
    if (ec) return ec.message();
    if (!std::filesystem::is_directory(dir, ec)) return "not a folder";
    const std::filesystem::path probe = std::filesystem::path(dir) / ".tempotrail-write-check";
    {
        // The inner block closes the probe file before it is removed.
        std::ofstream out(probe);
        if (!out) return std::string(std::strerror(errno));
    }
    // A probe that can't be removed is not treated as a problem: ec is not looked at again.
    std::filesystem::remove(probe, ec);
    return std::nullopt;
}

// A value as shown in a refusal: bounded, control characters masked.
std::string Shown(std::string v) {
    // Counts bytes: a value of 61 is cut to 60 plus three dots, while one of exactly 60 stays
    // whole.
    if (v.size() > 60) v = v.substr(0, 60) + "...";
    // The cast matters where char is signed: bytes from 0x80 up would be negative and masked,
    // which would spoil UTF-8 text.
    for (char& c : v)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return v;
}
} // namespace

int main(int argc, char** argv) {
    // Must come before anything asks Paths for the default data folder, as the import, level and
    // game branches do.
    engine::Paths::SetApp(GameAppPaths());
    CommandLine cl = CommandLine::Parse(argc, argv);
    // Tested before the error lists, so --help prints the usage and returns 0 even beside a wrong
    // option.
    if (cl.Has("--help")) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // A bad value gets its own message only; the errors handled next are followed by the full
    // usage text.
    if (!cl.badValues.empty()) {
        for (auto& e : cl.badValues)
            std::fprintf(stderr, "tempotrail: %s\n", e.c_str());
        return 2;
    }
    if (!cl.errors.empty()) {
        for (auto& e : cl.errors)
            std::fprintf(stderr, "tempotrail: %s\n", e.c_str());
        std::fputs("\n", stderr);
        std::fputs(UsageText(), stderr);
        return 2;
    }
    // The terminal shows results and what the user must act on; the game log goes to its file, and to
    // stderr as well only when asked.
    engine::Log::SetStderr(cl.Has("--verbose"));
    // Set ahead of the command branches, so it applies to whichever mode runs.
    if (auto language = cl.Get("--language")) {
        if (*language != "English" && *language != "ChineseSimplified" && *language != "Arabic") {
            std::fputs("tempotrail: --language wants English, ChineseSimplified or Arabic\n", stderr);
            return 2;
        }
        TernGames::LanguagesManager::Instance().SetRunLanguage(*language);
    }
    // Both --chart and --bpm are required here, with no default tempo. This branch takes no data
    // folder.
    if (cl.command == "simulate") {
        SimulateOptions o;
        auto chart = cl.Get("--chart");
        auto bpm = cl.GetFloat("--bpm");
        auto steer = cl.Get("--steer").value_or("auto");
        if (!chart || !bpm || (steer != "auto" && steer != "none")) {
            std::fputs("tempotrail simulate: needs --chart FILE --bpm N [--steer auto|none] [--json]\n",
                       stderr);
            return 2;
        }
        o.chartPath = *chart;
        o.bpm = *bpm;
        o.steer = steer == "auto";
        o.json = cl.Has("--json");
        o.verbose = cl.Has("--verbose");
        return RunSimulate(o);
    }
    if (cl.command == "events") {
        EventsOptions e;
        e.dataDir = cl.Get("--data-dir").value_or("");
        e.since = cl.Get("--since").value_or("");
        e.name = cl.Get("--name").value_or("");
        e.json = cl.Has("--json");
        return RunEvents(e);
    }
    if (cl.command == "import") {
        ImportOptions o;
        o.files = cl.files;
        o.dataDir = cl.Get("--data-dir").value_or("");
        // The environment variable is used only when --data-dir is absent or empty.
        if (const char* env = std::getenv("TEMPOTRAIL_DATA_DIR"); o.dataDir.empty() && env) o.dataDir = env;
        o.difficulty = cl.Get("--difficulty").value_or("normal");
        o.verbose = cl.Has("--verbose");
        // An empty name means the default folder, which is not checked here; only a named one is.
        if (auto why = o.dataDir.empty() ? std::nullopt : DataDirProblem(o.dataDir)) {
            std::fprintf(stderr, "tempotrail: --data-dir wants a folder; %s\n", Shown(*why).c_str());
            return 2;
        }
        // Passes false for the in-memory choice, so an import into a folder that is in use is
        // refused: nothing it brings in could be kept.
        if (int status = TakeDataFolder(o.dataDir.empty() ? engine::Paths::DataFolder() : std::filesystem::path(o.dataDir), false))
            return status;
        return RunImport(o);
    }
    // Read before --safe-area, which is checked against this height.
    const int width = cl.GetInt("--width").value_or(540);
    const int height = cl.GetInt("--height").value_or(960);
    if (cl.Has("--safe-area")) {
        // The insets leave some of the screen's height for the interface.
        auto insets = cl.GetIntPair("--safe-area");
        // Added as long long so that two large values can't overflow int. With height 960, 500,459
        // is accepted and 500,460 is refused.
        if (!insets || insets->first < 0 || insets->second < 0 ||
            static_cast<long long>(insets->first) + insets->second >= height) {
            std::fprintf(stderr,
                         "tempotrail: --safe-area wants TOP,BOTTOM in pixels (two whole numbers, 0 or more, "
                         "together less than the height %d)\n",
                         height);
            return 2;
        }
        engine::Screen::SetSafeAreaInsets(insets->first, insets->second);
    }
    // Checked for the modes below even though only the single level reads it, so a mistyped value
    // is not silently ignored.
    if (auto steer = cl.Get("--steer"); steer && *steer != "auto" && *steer != "none") {
        std::fprintf(stderr, "tempotrail: --steer wants auto or none, not \"%s\"\n", Shown(*steer).c_str());
        return 2;
    }
    // Named on the command line or in the environment, the data folder holds every run mode's files.
    std::string dataDir = cl.Get("--data-dir").value_or("");
    // Remembers where the folder came from, so that the message names the setting the user has to
    // change.
    const char* dataDirName = "--data-dir";
    if (const char* env = std::getenv("TEMPOTRAIL_DATA_DIR"); dataDir.empty() && env) {
        dataDir = env;
        dataDirName = "TEMPOTRAIL_DATA_DIR";
    }
    if (auto why = dataDir.empty() ? std::nullopt : DataDirProblem(dataDir)) {
        std::fprintf(stderr, "tempotrail: %s wants a folder; %s\n", dataDirName, Shown(*why).c_str());
        return 2;
    }
    // Returns before the address checks and the folder lock, neither of which this branch uses.
    if (cl.command == "profile") return RunProfile(dataDir, cl.Has("--json"));
    {
        const char* envUrl = std::getenv("TEMPOTRAIL_CONTENT_URL");
        const auto given = cl.Get("--content-url");
        // An option that was given wins over the environment even when it is empty, and an empty
        // address passes unchecked. The value is only validated here; the tour and the game read
        // it again for themselves.
        const std::string url = given ? *given : envUrl ? envUrl : "";
        if (auto why = url.empty() ? std::nullopt : ContentUrlProblem(url)) {
            std::fprintf(stderr, "tempotrail: %s wants %s, not \"%s\"\n",
                         given ? "--content-url" : "TEMPOTRAIL_CONTENT_URL", why->c_str(), Shown(url).c_str());
            return 2;
        }
    }
    const bool profileInMemory = cl.Has("--profile-in-memory");
    if (auto tour = cl.Get("--tour")) {
        // Served songs only with a data folder to cache them in, as for the other offscreen runs.
        const char* envUrl = std::getenv("TEMPOTRAIL_CONTENT_URL");
        std::string url = cl.Get("--content-url").value_or(envUrl ? envUrl : "");
        // Drops the address with a notice instead of refusing, so the tour still runs on built-in
        // content.
        if (!url.empty() && dataDir.empty()) {
            std::fputs("tempotrail: --content-url needs --data-dir for a tour; using built-in content\n", stderr);
            url.clear();
        }
        // This creates the folder when it is missing, so it can exist even if the file check below
        // then refuses the run.
        if (auto why = TourFolderProblem(*tour)) {
            std::fprintf(stderr, "tempotrail: --tour wants a folder it can write pictures to; %s: %s\n",
                         Shown(*tour).c_str(), why->c_str());
            return 2;
        }
        if (auto why = RunFilesProblem(true)) {
            std::fprintf(stderr, "tempotrail: --tour: %s\n", why->c_str());
            return 2;
        }
        // Only a named folder is locked; a tour without one never takes the player's default
        // folder.
        if (!dataDir.empty())
            if (int status = TakeDataFolder(dataDir, profileInMemory)) return status;
        return RunScreenTour(*tour, width, height, dataDir, url);
    }
    auto ads = cl.Get("--ads").value_or("");
    if (!ads.empty() && ads != "granted" && ads != "denied" && ads != "unavailable") {
        std::fputs("tempotrail: --ads wants granted, denied or unavailable\n", stderr);
        return 2;
    }
    auto level = cl.Get("--level");
    float bpm = cl.GetFloat("--bpm").value_or(120.f);
    // Asks for the option itself, because bpm already holds 120 when none was given and can't show
    // the difference.
    if (level && !cl.GetFloat("--bpm")) {
        std::fputs("tempotrail: --level needs --bpm N\n", stderr);
        return 2;
    }
    // A screenshot counts as windowed even with --headless or without a display. Any other run
    // needs a display and no --headless.
    const bool windowed = cl.Has("--screenshot") || (!cl.Has("--headless") && HasDisplay());
    if (level) {
        // A chart that cannot be played is refused as simulate refuses it, never swapped for a demo song.
        auto text = engine::ReadFile(*level);
        if (!text) {
            std::fprintf(stderr, "tempotrail: --level: cannot read chart %s\n", level->c_str());
            return 2;
        }
        // The same parse and minimum record count that simulate applies, so both refuse the same
        // texts.
        const std::string why = ChartProblem(*text);
        if (!why.empty()) {
            std::fprintf(stderr, "tempotrail: --level %s: %s\n", level->c_str(), why.c_str());
            return 2;
        }
        if (auto why = RunFilesProblem(false)) {
            std::fprintf(stderr, "tempotrail: --level: %s\n", why->c_str());
            return 2;
        }
        // The folder is taken when it was named, or when a real window is to open, which falls
        // back to the default folder. Headless and screenshot runs without a named folder lock
        // nothing.
        if (!dataDir.empty() || (windowed && !cl.Has("--screenshot")))
            if (int status = TakeDataFolder(dataDir.empty() ? engine::Paths::DataFolder() : std::filesystem::path(dataDir), profileInMemory))
                return status;
        // The developer entry: one chart, no menus.
        LevelOptions l;
        l.chartPath = *level;
        l.bpm = bpm;
        l.headless = !windowed;
        // An explicit --steer decides. Without it, a screenshot steers by script and any other
        // level run does not.
        l.steer = cl.Get("--steer").value_or(cl.Has("--screenshot") ? "auto" : "none") == "auto";
        l.screenshot = cl.Get("--screenshot").value_or("");
        l.frames = cl.GetInt("--frames").value_or(60);
        l.width = width;
        l.height = height;
        l.dataDir = dataDir;
        return RunLevel(l);
    }
    GameOptions g;
    g.headless = !windowed;
    // A headless run has nobody to tap, so it plays by itself even without --autoplay.
    g.autoplay = cl.Has("--autoplay") || g.headless;
    g.songs = cl.GetInt("--songs").value_or(1);
    g.calibrate = cl.Has("--calibrate");
    g.soakReport = cl.Has("--soak-report");
    g.screenshot = cl.Get("--screenshot").value_or("");
    g.frames = cl.GetInt("--frames").value_or(60);
    g.width = width;
    g.height = height;
    g.sizeGiven = cl.Has("--width") || cl.Has("--height");
    g.dataDir = dataDir;
    g.ads = ads;
    g.verbose = cl.Has("--verbose");
    g.startupReport = cl.Has("--startup-report");
    // Has to follow the autoplay line: with no display, autoplay has already been turned on and
    // stays on, although headless is cleared here. The variable windowed is unchanged, so the data
    // folder rules below still follow it.
    if (g.startupReport) g.headless = false;
    const std::string consent = cl.Get("--consent").value_or("allow");
    if (consent != "allow" && consent != "deny") {
        std::fputs("tempotrail: --consent wants allow or deny\n", stderr);
        return 2;
    }
    g.allowTracking = consent == "allow";
    // Content comes from the server only for runs that keep a data folder to cache it in.
    const char* envUrl = std::getenv("TEMPOTRAIL_CONTENT_URL");
    std::string url = cl.Get("--content-url").value_or(envUrl ? envUrl : "");
    // True for a named folder or a real window. A headless run without --data-dir gives false; a
    // screenshot with --data-dir gives true.
    const bool keepsData = !dataDir.empty() || (windowed && g.screenshot.empty());
    // The built-in address is filled in only for runs that can cache, so the notice below appears
    // only for an address that came from the user.
    if (url.empty() && keepsData) url = TernGameRes::Const::RemoteUrlSetting();
    if (!url.empty() && !keepsData) {
        std::fputs("tempotrail: --content-url needs --data-dir for a headless or screenshot run; using built-in "
                   "content\n", stderr);
        url.clear();
    }
    g.contentUrl = url;
    if (auto why = RunFilesProblem(true)) {
        std::fprintf(stderr, "tempotrail: %s\n", why->c_str());
        return 2;
    }
    // Taken after the last check, so a refused run never holds the folder. It uses the same
    // condition as the content address, so a run that caches served songs also holds the folder
    // they go to.
    if (keepsData)
        if (int status = TakeDataFolder(dataDir.empty() ? engine::Paths::DataFolder() : std::filesystem::path(dataDir), profileInMemory))
            return status;
    return RunGame(g);
}
