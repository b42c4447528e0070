/*
 * Turns score text into a Score and answers questions about its length, bars and sounds. Parse
 * strips and splits each line, then lets a section line open a section that takes the pattern,
 * chord and colour lines after it, until another section or a form line. Checks that span lines
 * run after the last one, so a form may stand before the sections it names. Bars then expands the
 * form into one entry a bar, and the length functions build on that. Those entries point into the
 * score's sections, which must stay in place while they are used.
 */
#include "tools/songgen/Score.h"

#include <cmath>
#include <cstring>
#include <set>

#include "tools/songgen/Instrument.h"
#include <sstream>

namespace songgen {
namespace {

std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

int PitchClass(char letter) {
    switch (letter) {
    case 'C':
        return 0;
    case 'D':
        return 2;
    case 'E':
        return 4;
    case 'F':
        return 5;
    case 'G':
        return 7;
    case 'A':
        return 9;
    case 'B':
        return 11;
    default:
        return -1;
    }
}

// The whole word must be a finite number: "4x" fails because stod stops after one character, "inf"
// by the finite check, and text stod cannot read by its exception. On failure out may already hold
// a value.
bool ToNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// Goes through a double, so "4.0" counts as 4 while "4.5" is refused; out changes only on success.
bool ToInt(const std::string& s, int& out) {
    double d = 0;
    if (!ToNumber(s, d) || d != std::floor(d)) return false;
    out = static_cast<int>(d);
    return true;
}

// "# " begins a comment; a '#' inside a word is a sharp ("F#m", "#4").
std::string StripComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        bool starts = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
        bool ends = i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t';
        if (line[i] == '#' && starts && ends) return line.substr(0, i);
    }
    return line;
}

// "B" plays the whole section, "B:4" its first four bars. A count that is not a positive number gives 0.
std::pair<std::string, int> FormEntry(const std::string& entry) {
    // Without a colon the count is -1, which Bars reads as the section's own length; 0 is kept for
    // a bad count and makes Parse refuse the form.
    auto colon = entry.find(':');
    if (colon == std::string::npos) return {entry, -1};
    int bars = 0;
    if (!ToInt(entry.substr(colon + 1), bars) || bars <= 0) bars = 0;
    return {entry.substr(0, colon), bars};
}

// The first character a step pattern of this part may not hold, or 0.
char BadStep(const std::string& part, const std::string& pattern) {
    // Kick, snare and clap share the last set; only the hat also takes 'o'.
    const char* allowed = part == "notes" ? "xbsh=." : part == "hat" ? "xXo." : part == "pad" ? "x-." : "xX.";
    for (char c : pattern)
        if (!std::strchr(allowed, c)) return c;
    return 0;
}

// Melody tokens are scale degrees ("5", "#4", "2'", "6,"); bass and arpeggio tokens are chord tones ("r",
// "3", "5", "7", "9", "o", with octave marks). Both also take "-" (hold) and "." (rest).
bool GoodToken(const std::string& part, const std::string& token) {
    if (token == "-" || token == ".") return true;
    size_t i = 0;
    // A melody token may open with one accidental and then needs a digit from 1 to 7, so "#" alone
    // and "8" fail. MelodyPitch in the synth indexes its scale with that digit and relies on this
    // check.
    if (part == "melody") {
        if (token[i] == '#' || token[i] == 'b') ++i;
        if (i >= token.size() || token[i] < '1' || token[i] > '7') return false;
    } else if (!std::strchr("r13579o", token[i])) {
        return false;
    }
    for (++i; i < token.size(); ++i)
        if (token[i] != '\'' && token[i] != ',') return false;
    return true;
}

const std::set<std::string> kStepParts = {"kick", "snare", "clap", "hat", "notes", "pad"};
const std::set<std::string> kTokenParts = {"melody", "bass", "arp"};

} // namespace

// The letter and an optional accidental give the root, and all that follows must match a quality
// exactly. For "F#m7" that is 5 + 1 = 6 with {0, 3, 7, 10}. The beats are left at 0 for the caller
// to set.
std::optional<ChordSpan> ParseChord(std::string_view symbol) {
    if (symbol.empty()) return std::nullopt;
    int root = PitchClass(symbol[0]);
    if (root < 0) return std::nullopt;
    size_t i = 1;
    if (i < symbol.size() && (symbol[i] == '#' || symbol[i] == 'b')) {
        root += symbol[i] == '#' ? 1 : -1;
        ++i;
    }
    static const std::map<std::string, std::vector<int>, std::less<>> qualities = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},    {"7", {0, 4, 7, 10}},     {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},   {"sus2", {0, 2, 7}}, {"sus4", {0, 5, 7}},      {"dim", {0, 3, 6}},
        {"add9", {0, 4, 7, 14}}, {"6", {0, 4, 7, 9}}, {"m9", {0, 3, 7, 10, 14}}};
    auto q = qualities.find(symbol.substr(i));
    if (q == qualities.end()) return std::nullopt;
    ChordSpan c;
    c.symbol = std::string(symbol);
    // Wraps roots that leave the octave: "Cb" gives -1, stored as 11.
    c.root = (root + 12) % 12;
    c.intervals = q->second;
    return c;
}

std::optional<Score> Score::Parse(std::string_view text, std::string& error) {
    Score s;
    // Points into s.sections, whose push_back may move the elements, so it is set again after each
    // new section. Null means no section is open.
    Section* current = nullptr;
    int lineNo = 0;
    // Sets the message and yields the empty optional, so a check can end with return fail(...).
    // The line prefix is dropped while lineNo is 0.
    auto fail = [&](const std::string& why) {
        error = (lineNo > 0 ? "line " + std::to_string(lineNo) + ": " : "") + why;
        return std::nullopt;
    };
    std::istringstream in{std::string(text)};
    std::string raw;
    while (std::getline(in, raw)) {
        ++lineNo;
        raw = StripComment(raw);
        auto w = Split(raw);
        if (w.empty()) continue;
        const std::string& key = w[0];
        auto rest = [&](size_t from) {
            std::string joined;
            for (size_t i = from; i < w.size(); ++i)
                joined += (i > from ? " " : "") + w[i];
            return joined;
        };
        auto needs = [&](size_t n) { return w.size() >= n + 1; };

        if (key == "section") {
            int bars = 0;
            if (!needs(2) || !ToInt(w[2], bars) || bars <= 0)
                return fail("section needs a name and a bar count");
            if (s.FindSection(w[1])) return fail("section " + w[1] + " is defined twice");
            s.sections.push_back(Section{w[1], bars, 0, {}, {}, {}});
            current = &s.sections.back();
            continue;
        }
        if (key == "form") {
            for (size_t i = 1; i < w.size(); ++i)
                s.form.push_back(w[i]);
            // Form lines add up, and one closes the open section: a pattern line after it is an
            // unknown key.
            current = nullptr;
            continue;
        }
        // Keys a section does not take fall through to the header keys below, so bpm or gain
        // inside a section still applies to the whole song.
        if (current) {
            if (key == "chords") {
                for (size_t i = 1; i < w.size(); ++i) {
                    if (w[i] == "|") continue;
                    std::string sym = w[i];
                    // A chord without a length lasts one bar by the meter read so far, so a meter
                    // line affects only the chords after it. In 4/4 "Am:2 G:2 | F" gives 2, 2 and
                    // 4 beats.
                    double beats = s.meter;
                    if (auto colon = sym.find(':'); colon != std::string::npos) {
                        if (!ToNumber(sym.substr(colon + 1), beats) || beats <= 0)
                            return fail("bad chord length in " + sym);
                        sym.erase(colon);
                    }
                    auto chord = ParseChord(sym);
                    if (!chord) return fail("unknown chord " + sym);
                    chord->beats = beats;
                    current->chords.push_back(*chord);
                }
                continue;
            }
            if (key == "color") {
                if (!needs(1) || !ToInt(w[1], current->color) || current->color < 1)
                    return fail("color needs a number from 1");
                continue;
            }
            if (kStepParts.contains(key)) {
                std::string pattern;
                // Blanks and bar lines are only for the reader: "x... | x..." is stored as
                // "x...x...".
                for (char c : rest(1))
                    if (c != ' ' && c != '|') pattern += c;
                if (pattern.empty()) return fail(key + " needs a pattern");
                if (auto bad = BadStep(key, pattern))
                    return fail(std::string("'") + bad + "' is not a " + key + " step");
                // A part given on several lines reads as one pattern, so each bar can have its own line.
                current->steps[key] += pattern;
                continue;
            }
            if (kTokenParts.contains(key)) {
                std::vector<std::string> tokens;
                for (size_t i = 1; i < w.size(); ++i)
                    if (w[i] != "|") tokens.push_back(w[i]);
                if (tokens.empty()) return fail(key + " needs tokens");
                for (auto& t : tokens)
                    if (!GoodToken(key, t)) return fail("'" + t + "' is not a " + key + " token");
                auto& all = current->tokens[key];
                all.insert(all.end(), tokens.begin(), tokens.end());
                continue;
            }
        }

        // Header keys.
        auto number = [&](double& out) { return needs(1) && ToNumber(w[1], out); };
        auto integer = [&](int& out) { return needs(1) && ToInt(w[1], out); };
        auto word = [&](std::string& out) {
            if (!needs(1)) return false;
            out = w[1];
            return true;
        };
        auto text = [&](std::string& out) {
            if (!needs(1)) return false;
            out = rest(1);
            return true;
        };
        bool ok = true;
        if (key == "song")
            ok = word(s.song);
        else if (key == "title")
            ok = text(s.title);
        else if (key == "author")
            ok = text(s.author);
        else if (key == "id")
            ok = integer(s.id);
        else if (key == "sort")
            ok = integer(s.sort);
        else if (key == "level")
            ok = integer(s.level);
        else if (key == "hard")
            ok = integer(s.hard);
        else if (key == "unlock")
            ok = integer(s.unlockType) && needs(2) && ToInt(w[2], s.unlockNum);
        else if (key == "preview")
            ok = word(s.previewSection);
        else if (key == "bpm")
            ok = number(s.bpm) && s.bpm >= 30 && s.bpm <= 300;
        else if (key == "meter")
            ok = integer(s.meter) && s.meter >= 2 && s.meter <= 8;
        else if (key == "steps")
            ok = integer(s.stepsPerBeat) && s.stepsPerBeat >= 1 && s.stepsPerBeat <= 8;
        else if (key == "tail")
            ok = number(s.tail) && s.tail >= 0;
        else if (key == "seed") {
            int seed = 0;
            ok = integer(seed);
            s.seed = static_cast<std::uint32_t>(seed);
        } else if (key == "colors")
            ok = integer(s.colors) && s.colors >= 1;
        else if (key == "width")
            ok = number(s.width) && s.width > 0;
        else if (key == "lanes")
            ok = integer(s.laneRange) && needs(3) && ToNumber(w[2], s.laneChance) && ToInt(w[3], s.laneGapMs);
        else if (key == "heights")
            ok = integer(s.heightRange) && needs(3) && ToNumber(w[2], s.heightChance) &&
                 ToInt(w[3], s.heightGapMs);
        else if (key == "key") {
            ok =
                needs(2) && !w[1].empty() && PitchClass(w[1][0]) >= 0 && (w[2] == "major" || w[2] == "minor");
            if (ok) {
                // The letter and its accidental set the tonic: "key F# minor" gives 5 + 1 = 6.
                int pc = PitchClass(w[1][0]);
                if (w[1].size() > 1) pc += w[1][1] == '#' ? 1 : w[1][1] == 'b' ? -1 : 0;
                s.tonic = (pc + 12) % 12;
                s.minor = w[2] == "minor";
            }
        } else if (key == "sound") {
            // The kind is checked here, so a misspelt one stops with its line number. A later line
            // for the same part replaces the earlier one.
            ok = needs(2) && Instrument::IsKnown(w[2]);
            if (ok) s.sounds[w[1]] = w[2];
        } else if (key == "gain") {
            double g = 0;
            ok = needs(2) && ToNumber(w[2], g) && g >= 0;
            if (ok) s.gains[w[1]] = g;
        } else {
            return fail("unknown key " + key + (current ? " in section " + current->name : ""));
        }
        if (!ok) return fail("bad value for " + key);
    }
    lineNo = 0;
    if (s.song.empty()) return fail("the score has no song name");
    if (s.form.empty()) return fail("the score has no form");
    // Ensures every form entry names a real section and has a usable count, so Bars yields at
    // least one bar for a parsed score.
    for (auto& entry : s.form) {
        auto [name, bars] = FormEntry(entry);
        if (!s.FindSection(name) || bars == 0) return fail("form entry " + entry + " names no section");
    }
    if (!s.previewSection.empty() && !s.FindSection(s.previewSection))
        return fail("preview names unknown section " + s.previewSection);
    for (auto& sec : s.sections) {
        if (!sec.chords.empty()) continue;
        // No progression: the tonic chord throughout.
        ChordSpan tonic = *ParseChord(s.minor ? "Cm" : "C");
        // The chord is parsed on C for its intervals, then moved to the song's tonic; its symbol
        // stays "C" or "Cm". Lasting one bar, it repeats through the section. ChordAt in the synth
        // needs at least one chord in every section.
        tonic.root = s.tonic;
        tonic.beats = s.meter;
        sec.chords.push_back(tonic);
    }
    return s;
}

const Section* Score::FindSection(std::string_view name) const {
    for (auto& sec : sections)
        if (sec.name == name) return &sec;
    return nullptr;
}

std::vector<BarRef> Score::Bars() const {
    std::vector<BarRef> bars;
    for (size_t f = 0; f < form.size(); ++f) {
        auto [name, count] = FormEntry(form[f]);
        const Section* sec = FindSection(name);
        if (!sec) continue;
        // A count above the section's own length is allowed: "B:6" on a four-bar section yields
        // bars 0 to 5, and patterns wrap. With "A B:2" and a four-bar A there are six entries, the
        // last being bar 1 of B at form index 1.
        for (int b = 0; b < (count > 0 ? count : sec->bars); ++b)
            bars.push_back({sec, static_cast<int>(f), b});
    }
    return bars;
}

// For example, 32 bars of 4/4 at 120 bpm last 32 * 2 = 64 seconds, and a tail of 2 makes 66.
double Score::LengthSeconds() const {
    return static_cast<double>(Bars().size()) * BarSeconds() + tail;
}

std::int64_t Score::LengthFrames(int rate) const {
    return std::llround(LengthSeconds() * rate);
}

std::string Score::Sound(const std::string& part, const std::string& fallback) const {
    auto it = sounds.find(part);
    return it == sounds.end() ? fallback : it->second;
}

double Score::Gain(const std::string& part, double fallback) const {
    auto it = gains.find(part);
    return it == gains.end() ? fallback : it->second;
}

} // namespace songgen
