/*
 * Turns argv into a command word, options, file names and messages, and then answers lookups on
 * what was stored. Parse sorts each argument by the two name tables below, and CheckNumbers runs
 * last over the collected options. Mistakes are gathered, not thrown: errors holds a wrongly built
 * line, badValues a number that is malformed or out of its range. Values stay text and the typed
 * getters convert them at each call, so an empty result from those means either that the option is
 * absent or that its text does not parse.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

namespace {
// Options that take a value; the rest are switches.
const std::set<std::string> kValued = {"--chart",      "--bpm",    "--steer", "--data-dir", "--level",
                                       "--screenshot", "--frames", "--songs", "--width",    "--height", "--tour", "--ads",
                                       "--since",      "--name",   "--consent", "--language",
                                       "--content-url", "--difficulty", "--safe-area"};
// An option has to be in one of these two sets, or Parse reports it as unknown. One with a numeric
// range also needs a row in kNumbers. "-h" is missing here because Parse stores it as "--help".
const std::set<std::string> kSwitches = {"--help", "--json", "--headless", "--verbose", "--autoplay", "--calibrate",
                                         "--startup-report", "--soak-report", "--profile-in-memory"};
} // namespace

// One pass from left to right that goes on after an unknown argument, so several mistakes show at
// once. "import a.mp3 --difficulty hard" gives the command "import", one file and the pair
// --difficulty/hard.
CommandLine CommandLine::Parse(int argc, char** argv) {
    CommandLine cl;
    int i = 1;
    // The command word counts only in first place. With "--json simulate" the command stays empty
    // and "simulate" is reported as an unknown option.
    if (i < argc && argv[i][0] != '-') cl.command = argv[i++];
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (kSwitches.count(a)) {
            cl.options.emplace_back(a, "");
        } else if (kValued.count(a)) {
            // The next argument is taken as the value whatever it looks like: "--chart --json"
            // stores "--json" as the chart. A value is therefore missing only at the very end of
            // the line, where nothing is left to parse.
            if (i + 1 >= argc) {
                cl.errors.push_back(a + " needs a value");
                break;
            }
            cl.options.emplace_back(a, argv[++i]);
        } else if (cl.command == "import" && !a.empty() && a[0] != '-') {
            // Bare words are files only after "import", and may stand before, between or after its
            // options.
            cl.files.push_back(a);
        } else if (a == "-h") {
            cl.options.emplace_back("--help", "");
        } else {
            cl.errors.push_back("unknown option " + a);
        }
    }
    // "foo a.wav" gives two errors, the unknown option "a.wav" from the loop and then the unknown
    // command.
    if (!cl.command.empty() && cl.command != "simulate" && cl.command != "events" && cl.command != "import" &&
        cl.command != "profile")
        cl.errors.push_back("unknown command " + cl.command);
    cl.CheckNumbers();
    return cl;
}

namespace {
// lo and hi both belong to the range. They are doubles so that one table serves integers and
// tempos; whole picks the getter that does the parsing. what is worded to follow "wants" in the
// message.
struct NumberOption {
    const char* name;
    bool whole;
    double lo, hi;
    const char* what;
};
// Every number the command line takes, with what the game can do with it.
const NumberOption kNumbers[] = {
    {"--songs", true, 1, 10000, "a whole number of songs"},
    {"--frames", true, 1, 1000000, "a whole number of frames"},
    {"--width", true, 64, 4096, "a width in pixels"},
    {"--height", true, 64, 4096, "a height in pixels"},
    {"--bpm", false, 20, 1000, "a tempo in BPM"},
};
} // namespace

// Absent options pass. A repeated option is judged by its last value, the one the getters return,
// so "--songs 0 --songs 5" is accepted.
void CommandLine::CheckNumbers() {
    for (const NumberOption& n : kNumbers) {
        auto v = Get(n.name);
        if (!v) continue;
        bool ok = false;
        if (n.whole) {
            // Text that is no integer fails here just as a value out of range does: "--width 99.5"
            // and "--width 63" get the same kind of message.
            auto i = GetInt(n.name);
            ok = i && *i >= n.lo && *i <= n.hi;
        } else {
            auto f = GetFloat(n.name);
            ok = f && *f >= n.lo && *f <= n.hi;
        }
        if (ok) continue;
        // The value is echoed back, so it is cut to 40 bytes and its control characters become
        // '?'; a line break inside it would split the one-line message. The cast to unsigned keeps
        // UTF-8 bytes, which may be negative as plain char, from being replaced too.
        std::string shown = v->size() > 40 ? v->substr(0, 40) + "..." : *v;
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", n.lo, n.hi);
        // For "--bpm 10" this reads: --bpm wants a tempo in BPM from 20 to 1000, not "10".
        badValues.push_back(std::string(n.name) + " wants " + n.what + " from " + range + ", not \"" + shown +
                            "\"");
    }
}

bool CommandLine::Has(const std::string& name) const {
    for (auto& [k, v] : options)
        if (k == name) return true;
    return false;
}

// Searches from the back, so the last of several equal options wins. A switch that is present
// gives an empty string, not nullopt.
std::optional<std::string> CommandLine::Get(const std::string& name) const {
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

// from_chars ignores the locale, so the decimal sign is a point on every system. It stops at the
// first character it can't use, hence the check that it reached the end: "120bpm" is refused, not
// read as 120. It also accepts "inf" and "nan", which isfinite turns away.
std::optional<float> CommandLine::GetFloat(const std::string& name) const {
    auto v = Get(name);
    if (!v) return std::nullopt;
    float f = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), f);
    if (ec != std::errc() || p != v->data() + v->size() || !std::isfinite(f)) return std::nullopt;
    return f;
}

// A number too large for int sets ec and gives nullopt, so CheckNumbers reports it instead of
// seeing a wrapped value.
std::optional<int> CommandLine::GetInt(const std::string& name) const {
    auto v = Get(name);
    if (!v) return std::nullopt;
    int n = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    if (ec != std::errc() || p != v->data() + v->size()) return std::nullopt;
    return n;
}

// "44,34" gives {44, 34}. "44" fails for want of the comma, "44," because the second number is
// empty, and "44, 34" because from_chars skips no spaces.
std::optional<std::pair<int, int>> CommandLine::GetIntPair(const std::string& name) const {
    auto v = Get(name);
    if (!v) return std::nullopt;
    const char* end = v->data() + v->size();
    int a = 0, b = 0;
    auto r1 = std::from_chars(v->data(), end, a);
    // The test against end must come before the character is read, since a lone number leaves the
    // pointer there.
    if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != ',') return std::nullopt;
    auto r2 = std::from_chars(r1.ptr + 1, end, b);
    if (r2.ec != std::errc() || r2.ptr != end) return std::nullopt;
    return std::pair{a, b};
}

// A raw string literal, so quotes and line breaks stand as they are printed; a closing parenthesis
// directly followed by a double quote would end it early. The ranges in the text are written by
// hand and have to follow kNumbers when that changes.
const char* UsageText() {
    return R"(Tempo Trail: a music runner. Steer the runner along a road of tiles laid out from a song's notes.

Usage:
  tempotrail [options]                 open the game window and play (headless without a display)
  tempotrail --tour DIR                play through every screen offscreen and write one PNG per screen
                                       (with --data-dir and --content-url also the served next song and a
                                       card's download ring)
  tempotrail simulate --chart FILE --bpm N [--steer auto|none] [--json] [--verbose]
                                       play a note chart headless and report, note by note, whether the
                                       runner came down on each tile (a chart author's check); exit
                                       status 0 finished, 1 failed, 2 chart unusable
  tempotrail events [--data-dir DIR] [--since TIME] [--name EVENT] [--json]
                                       print the analytics events recorded in the data folder, oldest
                                       first; TIME is UTC (2026-12-25 or 2026-12-25T08:30:00Z)
  tempotrail import FILE... [--difficulty easy|normal|hard] [--data-dir DIR]
                                       turn audio files (MP3, OGG Vorbis, FLAC, WAV) into playable songs:
                                       tempo, beats and a checked chart, stored with the player's songs;
                                       one JSON line per file; exit status 0 all imported, 1 some refused
  tempotrail profile --data-dir DIR [--json]
                                       print the profile stored in DIR: coins, stars per song, unlocks
                                       and settings

Options:
  --level CHART --bpm N    play a chart straight away, without the menus (developer entry); tempos are
                           20 to 1000 BPM here and in simulate
  --ads granted|denied|unavailable
                           what a rewarded advert gives in this build's local advert service
  --consent allow|deny     with autoplay: the answer to the tracking-consent question (default allow)
  --language English|ChineseSimplified|Arabic
                           the interface language of this run (the stored choice stays as it is)
  --steer auto|none        with --level: steer by script (auto) or leave it to the mouse (none, default)
  --headless               no window and no sound device; runs on the manual clock, plays by script
                           (as --autoplay) and exits
  --autoplay [--songs N]   play N songs (default 1, at most 10000) through the whole flow with scripted
                           taps and steering, printing one JSON line per settlement; a song that does not
                           settle in its length plus ten minutes ends the run with status 1
  --calibrate              with --autoplay: then run the latency calibration from the song list,
                           tapping on the beat, and print its outcome as a JSON line
  --soak-report            with --autoplay: go back to the song list after each song and print there one
                           JSON line of counts a leak would raise (memory, scene objects, level scenes,
                           characters, step actions, bus listeners); scripts/soak checks them
  --screenshot FILE        render offscreen and write a PNG after --frames N frames (default 60)
  --width W --height H     window or screenshot size in pixels, 64 to 4096 (default 540 x 960)
  --safe-area TOP,BOTTOM   pixels of the screen's top and bottom kept free of the interface, as a
                           notched phone's are (default 0,0)
  --data-dir DIR           the writable data folder (also TEMPOTRAIL_DATA_DIR); one copy of the game
                           uses it at a time
  --profile-in-memory      when another copy of the game uses the data folder: play with the stored
                           profile in memory and save nothing (else the run stops with status 2)
  --content-url URL        the content server, with {0} where the file's path goes (also
                           TEMPOTRAIL_CONTENT_URL; default: the configured one, for runs that keep data)
  --startup-report         start in a window (offscreen without a display), print one JSON line with the
                           milliseconds from process start to a song list that takes taps (on a first
                           start, to the first screen that takes a tap) and its parts, and exit
  --verbose                echo the whole game log on stderr (else it only goes to the log file)
  --help                   this text
)";
}
