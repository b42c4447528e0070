/*
 * Renders a score and its chart to stereo samples. Arranger expands the form into bars and answers
 * which time, chord and pitch a step has; the drum, line, pad and landing passes turn steps into
 * NoteEvents with it. The play helper adds the part's gain, send and pan, fetches a rendering from
 * a cache and puts it on the MasterBus. The passes only add to the bus, so their order hardly
 * matters, but Finish must come last.
 */
#include "tools/songgen/SongSynth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "tools/songgen/Instrument.h"
#include "tools/songgen/MasterBus.h"

namespace songgen {
namespace {

constexpr int kMajor[] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[] = {0, 2, 3, 5, 7, 8, 10};

struct Part {
    const char* name;
    const char* sound;
    double gain;
    float send;
    float pan;
};

constexpr Part kParts[] = {
    {"kick", "kick", 0.7, 0.0f, 0.0f},   {"snare", "snare", 0.6, 0.15f, 0.05f},
    {"clap", "clap", 0.6, 0.2f, -0.05f}, {"hat", "hat", 0.35, 0.05f, 0.3f},
    {"bass", "round", 0.36, 0.0f, 0.0f}, {"pad", "warm", 0.3, 0.35f, 0.0f},
    {"arp", "pluck", 0.22, 0.3f, -0.3f}, {"melody", "bell", 0.45, 0.3f, 0.1f},
    {"land", "pluck", 0.5, 0.15f, 0.0f},
};

const Part& PartNamed(const std::string& name) {
    for (const auto& p : kParts)
        if (name == p.name) return p;
    return kParts[0];
}

// A pitch class moved into the octave that starts at `low`.
int InOctave(int pitchClass, int low) {
    // The remainder is made non-negative, as % keeps the sign in C++: pitch class 0 from 53 gives
    // -5, then 7, so 60.
    return low + ((pitchClass - low) % 12 + 12) % 12;
}

int OctaveMarks(const std::string& token, size_t from) {
    int shift = 0;
    for (size_t i = from; i < token.size(); ++i)
        shift += token[i] == '\'' ? 12 : token[i] == ',' ? -12 : 0;
    return shift;
}

class Arranger {
public:
    explicit Arranger(const Score& score) : m_score(score), m_bars(score.Bars()) {}

    const std::vector<BarRef>& Bars() const { return m_bars; }
    // Counted from the song's start rather than summed, so rounding does not build up. At 120 bpm
    // in 4/4 with 4 steps a beat, bar 2 step 4 is 36 * 0.125 = 4.5 seconds.
    double StepTime(size_t bar, int step) const {
        return (static_cast<double>(bar) * m_score.StepsPerBar() + step) * m_score.StepSeconds();
    }

    const ChordSpan& ChordAt(const BarRef& bar, int step) const {
        const Section& sec = *bar.section;
        double total = 0;
        for (auto& c : sec.chords)
            total += c.beats;
        // The progression loops within the section: with two chords of 4 beats, bar 3 in 4/4 is
        // beat 12, or 4 after the remainder, which is the second chord. The small tolerance below
        // sends a step that rounding left just short of a boundary to the next chord.
        double at = std::fmod(
            bar.barInSection * m_score.meter + static_cast<double>(step) / m_score.stepsPerBeat, total);
        for (auto& c : sec.chords) {
            if (at < c.beats - 1e-9) return c;
            at -= c.beats;
        }
        return sec.chords.back();
    }

    // "r" or "1", "3", "5", "7", "9", "o" (octave), with ' and , for octaves, over the chord's root placed
    // in the octave from `low`.
    static int ChordTone(const ChordSpan& chord, const std::string& token, int low) {
        int root = InOctave(chord.root, low);
        // A triad has no fourth interval, so '7' on it falls back to 12, the octave. '3' is the
        // chord's second interval whatever it is, 5 on a sus4.
        auto interval = [&](size_t i, int fallback) {
            return i < chord.intervals.size() ? chord.intervals[i] : fallback;
        };
        int up = 0;
        switch (token[0]) {
        case '3':
            up = interval(1, 4);
            break;
        case '5':
            up = interval(2, 7);
            break;
        case '7':
            up = interval(3, 12);
            break;
        case '9':
            up = 14;
            break;
        case 'o':
            up = 12;
            break;
        default:
            up = 0;
            break;
        }
        return root + up + OctaveMarks(token, 1);
    }

    int MelodyPitch(const std::string& token) const {
        size_t i = 0;
        int accidental = 0;
        if (token[0] == '#' || token[0] == 'b') accidental = token[i++] == '#' ? 1 : -1;
        // In A minor the tonic lies at 69, so "3" gives 72 and "#4," gives 69 + 5 + 1 - 12 = 63.
        int degree = token[i] - '1';
        const int* scale = m_score.minor ? kMinor : kMajor;
        return InOctave(m_score.tonic, 60) + scale[degree] + accidental + OctaveMarks(token, i + 1);
    }

private:
    const Score& m_score;
    std::vector<BarRef> m_bars;
};

} // namespace

std::vector<float> SongSynth::Render(const Score& score, const std::vector<ChartNote>& chart, int rate) {
    MasterBus bus(score.LengthFrames(rate), rate);
    Arranger arr(score);
    const auto& bars = arr.Bars();
    const int perBar = score.StepsPerBar();
    const double stepSec = score.StepSeconds();

    // Songs repeat themselves: every distinct note is rendered once at full velocity and scaled on the bus.
    std::map<std::tuple<std::string, double, std::int64_t>, std::vector<float>> rendered;
    auto render = [&](const std::string& kind, const NoteEvent& note) -> const std::vector<float>& {
        // Velocity is not in the key, so the rendering is made at 1 and the bus scales it.
        // Durations are compared in whole frames. References to map entries stay valid as others
        // are added, which lets this return one.
        auto key = std::make_tuple(kind, note.pitch, std::llround(note.duration * rate));
        auto it = rendered.find(key);
        if (it == rendered.end()) {
            NoteEvent unit = note;
            unit.velocity = 1;
            it = rendered.emplace(key, Instrument(kind).Render(unit, rate)).first;
        }
        return it->second;
    };
    auto play = [&](const std::string& partName, NoteEvent note) {
        const Part& part = PartNamed(partName);
        note.velocity *= static_cast<float>(score.Gain(partName, part.gain));
        // Zero means not set here, so a note cannot ask for exactly zero when the part has its own
        // default.
        if (note.send == 0) note.send = part.send;
        if (note.pan == 0) note.pan = part.pan;
        bus.Add(render(score.Sound(partName, part.sound), note), note);
    };

    // Drums: one hit a marked step.
    for (const char* drum : {"kick", "snare", "clap", "hat"}) {
        for (size_t b = 0; b < bars.size(); ++b) {
            auto it = bars[b].section->steps.find(drum);
            if (it == bars[b].section->steps.end()) continue;
            for (int s = 0; s < perBar; ++s) {
                // Patterns wrap by steps since the section's start: with 16 steps a bar and a
                // 32-step pattern, bar 3 starts at 48 % 32 = 16.
                char c =
                    it->second[static_cast<size_t>(bars[b].barInSection * perBar + s) % it->second.size()];
                if (c == '.') continue;
                NoteEvent n;
                n.start = arr.StepTime(b, s);
                n.duration = stepSec;
                n.velocity = c == 'X' ? 1.0f : 0.75f;
                // Only hat patterns may hold 'o'. It needs another sound than play would choose,
                // so the hat's gain, send and pan are applied by hand.
                if (c == 'o') {
                    n.velocity = 0.8f * static_cast<float>(score.Gain("hat", PartNamed("hat").gain));
                    n.send = PartNamed("hat").send;
                    n.pan = PartNamed("hat").pan;
                    bus.Add(render("openhat", n), n);
                } else {
                    play(drum, n);
                }
            }
        }
    }

    // Melodic lines: a token a step, "-" holds, "." rests; a new section starts the line over.
    struct Held {
        bool on = false;
        double start = 0;
        int pitch = 0;
    };
    // Holds one note at a time and plays it only when it ends, as its length is unknown before.
    // The legato factor is the share of that length that sounds: a bass note held 0.5 seconds
    // plays for 0.46.
    auto line = [&](const std::string& partName, double legato, auto pitchOf) {
        Held held;
        auto close = [&](double at) {
            if (!held.on) return;
            NoteEvent n;
            n.start = held.start;
            n.duration = (at - held.start) * legato;
            n.pitch = held.pitch;
            play(partName, n);
            held.on = false;
        };
        for (size_t b = 0; b < bars.size(); ++b) {
            if (bars[b].barInSection == 0) close(arr.StepTime(b, 0));
            auto it = bars[b].section->tokens.find(partName);
            if (it == bars[b].section->tokens.end()) continue;
            const auto& tokens = it->second;
            for (int s = 0; s < perBar; ++s) {
                const std::string& tok =
                    tokens[static_cast<size_t>(bars[b].barInSection * perBar + s) % tokens.size()];
                double t = arr.StepTime(b, s);
                // A hold extends the open note, or the silence if none is open; any other token
                // first closes it.
                if (tok == "-") continue;
                close(t);
                if (tok == ".") continue;
                held = {true, t, pitchOf(bars[b], s, tok)};
            }
        }
        close(arr.StepTime(bars.size(), 0));
    };
    line("bass", 0.92, [&](const BarRef& bar, int s, const std::string& tok) {
        return Arranger::ChordTone(arr.ChordAt(bar, s), tok, 36);
    });
    line("arp", 0.9, [&](const BarRef& bar, int s, const std::string& tok) {
        return Arranger::ChordTone(arr.ChordAt(bar, s), tok, 60);
    });
    line("melody", 0.96, [&](const BarRef&, int, const std::string& tok) { return arr.MelodyPitch(tok); });

    // Chords: struck by the pad pattern ("x" strikes, "-" holds, "." lets go) or, without one, on every
    // chord change; a held chord is struck again when the harmony moves.
    {
        const ChordSpan* current = nullptr;
        double since = 0;
        auto release = [&](double at) {
            if (!current) return;
            int spread = 0;
            for (int interval : current->intervals) {
                NoteEvent n;
                n.start = since;
                n.duration = at - since;
                // Folds all chord tones into 53 to 64, so chord changes move in small steps: C
                // major sounds as 60, 64 and 55.
                n.pitch = InOctave(current->root + interval, 53);
                n.velocity = 0.8f;
                n.pan = static_cast<float>(
                    -0.5 + spread++ * (1.0 / std::max<size_t>(1, current->intervals.size() - 1)));
                // play would replace a pan of exactly zero with the part's default.
                if (n.pan == 0) n.pan = 0.01f;
                play("pad", n);
            }
            current = nullptr;
        };
        for (size_t b = 0; b < bars.size(); ++b) {
            const Section& sec = *bars[b].section;
            auto it = sec.steps.find("pad");
            for (int s = 0; s < perBar; ++s) {
                double t = arr.StepTime(b, s);
                const ChordSpan& chord = arr.ChordAt(bars[b], s);
                char c = it == sec.steps.end()
                             ? '-'
                             : it->second[static_cast<size_t>(bars[b].barInSection * perBar + s) %
                                          it->second.size()];
                // Chords are compared by address, so two neighbouring entries with the same symbol
                // strike twice, while a single looping chord holds on within its section. With a
                // pattern, '-' restrikes on a chord change only while a chord sounds; after '.' it
                // stays silent until 'x'.
                bool sectionStart = bars[b].barInSection == 0 && s == 0;
                if (c == '.') {
                    release(t);
                } else if (c == 'x' || (it == sec.steps.end() && (sectionStart || &chord != current)) ||
                           (current && &chord != current)) {
                    release(t);
                    current = &chord;
                    since = t;
                }
            }
        }
        release(arr.StepTime(bars.size(), 0) + score.tail * 0.3);
    }

    // The landing sound: on the chart's own millisecond, a chord tone that moves with the notes.
    for (size_t i = 0; i < chart.size(); ++i) {
        const double t = chart[i].startMs / 1000.0;
        auto stepIndex = static_cast<size_t>(std::llround(chart[i].start / stepSec));
        // Notes past the last bar take their chord from it; the subtraction needs at least one
        // bar, which a parsed score has.
        size_t b = std::min(stepIndex / static_cast<size_t>(perBar), bars.size() - 1);
        const ChordSpan& chord =
            arr.ChordAt(bars[b], static_cast<int>(stepIndex % static_cast<size_t>(perBar)));
        // Four tones in turn by chart index: over C major 72, 79, 84 and 88.
        static const char* const kTones[] = {"r", "5", "o", "3'"};
        NoteEvent n;
        n.start = t;
        n.duration = chart[i].endMs > 0 ? (chart[i].endMs - chart[i].startMs) / 1000.0 : stepSec * 2;
        n.pitch = Arranger::ChordTone(chord, kTones[i % 4], 72);
        n.velocity = 0.8f;
        play("land", n);
    }

    return bus.Finish(score.tail);
}

} // namespace songgen
