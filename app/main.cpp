/*
 * Turns the command line and environment into one run mode and returns that mode's exit status.
 * Checks and settings shared by all modes come first, then the simulate, events, import and
 * profile commands, then the screen tour, a single level, and last the whole game. Each branch
 * returns, so an option handled further down has no effect on the modes above it. Bad usage ends
 * with status 2 before a mode is started.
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

#if defined(__SANITIZE_ADDRESS__) && defined(TT_LSAN_SUPPRESSIONS)
// Sanitizer builds exit clean: what the system's libraries (the session bus, the GL driver) keep for the
// life of the process is not ours to free. The same list the tests use.
extern "C" const char* __lsan_default_options() {
    // The three pieces are joined at compile time, so the macro must be defined as a quoted
    // string.
    return "suppressions=" TT_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif

namespace {
// Either an X11 or a Wayland display will do; a variable that is set but empty counts as absent.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
} // namespace

int main(int argc, char** argv) {
    // Comes first, so the application's paths are set before any run mode touches files.
    engine::Paths::SetApp(GameAppPaths());
    CommandLine cl = CommandLine::Parse(argc, argv);
    // Help wins over errors, so it is shown even if other arguments are wrong.
    if (cl.Has("--help")) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // A bad value gets its message alone, while the errors below are followed by the usage text.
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
    // Handled before the commands branch off, so a wrong language is refused for every one of
    // them.
    if (auto language = cl.Get("--language")) {
        if (*language != "English" && *language != "ChineseSimplified" && *language != "Arabic") {
            std::fputs("tempotrail: --language wants English, ChineseSimplified or Arabic\n", stderr);
            return 2;
        }
        TernGames::LanguagesManager::Instance().SetRunLanguage(*language);
    }
    if (cl.command == "simulate") {
        SimulateOptions o;
        auto chart = cl.Get("--chart");
        auto bpm = cl.GetFloat("--bpm");
        auto steer = cl.Get("--steer").value_or("auto");
        // Both the chart and a tempo are required here, with no default tempo. Leaving out --steer
        // means "auto".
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
        // The option wins; the environment variable fills in only when the option is absent or
        // empty.
        if (const char* env = std::getenv("TEMPOTRAIL_DATA_DIR"); o.dataDir.empty() && env) o.dataDir = env;
        o.difficulty = cl.Get("--difficulty").value_or("normal");
        o.verbose = cl.Has("--verbose");
        return RunImport(o);
    }
    // Placed after simulate, events and import, which therefore ignore it. "48,0" sets 48 pixels
    // at the top and none at the bottom.
    if (cl.Has("--safe-area")) {
        auto insets = cl.GetIntPair("--safe-area");
        if (!insets || insets->first < 0 || insets->second < 0) {
            std::fputs("tempotrail: --safe-area wants TOP,BOTTOM in pixels (two whole numbers, 0 or more)\n",
                       stderr);
            return 2;
        }
        engine::Screen::SetSafeAreaInsets(insets->first, insets->second);
    }
    // Named on the command line or in the environment, the data folder holds every run mode's files.
    std::string dataDir = cl.Get("--data-dir").value_or("");
    if (const char* env = std::getenv("TEMPOTRAIL_DATA_DIR"); dataDir.empty() && env) dataDir = env;
    if (cl.command == "profile") return RunProfile(dataDir, cl.Has("--json"));
    const int width = cl.GetInt("--width").value_or(540);
    const int height = cl.GetInt("--height").value_or(960);
    if (auto tour = cl.Get("--tour")) {
        // Served songs only with a data folder to cache them in, as for the other offscreen runs.
        const char* envUrl = std::getenv("TEMPOTRAIL_CONTENT_URL");
        std::string url = cl.Get("--content-url").value_or(envUrl ? envUrl : "");
        // The tour goes on with built-in content instead of stopping.
        if (!url.empty() && dataDir.empty()) {
            std::fputs("tempotrail: --content-url needs --data-dir for a tour; using built-in content\n", stderr);
            url.clear();
        }
        return RunScreenTour(*tour, width, height, dataDir, url);
    }
    auto ads = cl.Get("--ads").value_or("");
    // An empty value means the option was not given and is passed on as it is.
    if (!ads.empty() && ads != "granted" && ads != "denied" && ads != "unavailable") {
        std::fputs("tempotrail: --ads wants granted, denied or unavailable\n", stderr);
        return 2;
    }
    auto level = cl.Get("--level");
    float bpm = cl.GetFloat("--bpm").value_or(120.f);
    // The default of 120 above therefore does not reach a level run: a level without a tempo stops
    // here.
    if (level && !cl.GetFloat("--bpm")) {
        std::fputs("tempotrail: --level needs --bpm N\n", stderr);
        return 2;
    }
    // A screenshot counts as windowed even with --headless or without a display, because it is
    // drawn offscreen.
    const bool windowed = cl.Has("--screenshot") || (!cl.Has("--headless") && HasDisplay());
    if (level) {
        // A chart that cannot be played is refused as simulate refuses it, never swapped for a demo song.
        auto text = engine::ReadFile(*level);
        if (!text) {
            std::fprintf(stderr, "tempotrail: --level: cannot read chart %s\n", level->c_str());
            return 2;
        }
        // Checked before the level is set up, with the same parser the simulator uses.
        const std::string why = ChartProblem(*text);
        if (!why.empty()) {
            std::fprintf(stderr, "tempotrail: --level %s: %s\n", level->c_str(), why.c_str());
            return 2;
        }
        // The developer entry: one chart, no menus.
        LevelOptions l;
        l.chartPath = *level;
        l.bpm = bpm;
        l.headless = !windowed;
        // Without --steer, a screenshot is steered by the scripted finger and other runs are not.
        // Any value other than "auto" turns it off.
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
    // A headless run has no one to play it, so it always plays itself.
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
    // Comes after autoplay was set, so a run without a display still plays itself though it is no
    // longer headless. The windowed flag used further down does not change.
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
    // True with a named data folder, or for a windowed run that is not a screenshot.
    const bool keepsData = !dataDir.empty() || (windowed && g.screenshot.empty());
    // The built-in address is taken only when data is kept, so the warning below appears only for
    // an address given by option or environment.
    if (url.empty() && keepsData) url = TernGameRes::Const::RemoteUrlSetting();
    if (!url.empty() && !keepsData) {
        std::fputs("tempotrail: --content-url needs --data-dir for a headless or screenshot run; using built-in "
                   "content\n", stderr);
        url.clear();
    }
    g.contentUrl = url;
    return RunGame(g);
}
