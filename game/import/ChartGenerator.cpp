#include "game/import/ChartGenerator.h"

#include <algorithm>
#include <cmath>

namespace TernGames {
namespace {

struct Rules {
    int subdivisions;  // grid points per beat
    double offBeat;    // strength an off-beat point needs, relative to a typical beat
    double onBeat;     // strength a beat needs
    int minGapMs;      // closest two tiles may be
    int laneGapMs;     // gap a lane change needs
    int laneRange;     // lanes either side of the centre
    int heightRange;   // height levels either side of the base
    int heightGapMs;   // gap a height change needs
    double holdBeats;  // gap (in beats) that a held tile needs
};

Rules RulesFor(ImportDifficulty d) {
    switch (d) {
    // Easy: strong beats only, never closer than 0.65 s, a lane either side of the centre and no heights.
    // Normal: the beats and the strong off-beats, two lanes either side, heights. Hard: down to quarter
    // beats, quick lane and height changes, shorter holds.
    case ImportDifficulty::Easy: return {1, 9.0, 0.3, 650, 900, 1, 0, 100000, 3.0};
    case ImportDifficulty::Hard: return {4, 0.12, 0.15, 140, 250, 2, 1, 250, 1.5};
    case ImportDifficulty::Normal:
    default: return {2, 0.45, 0.2, 240, 480, 2, 1, 520, 2.0};
    }
}

constexpr int kColors = 6;
constexpr int kBeatsPerColor = 32;
constexpr int kBoxEveryBeats = 16;

struct Peak {
    double frame = 0;
    float value = 0;
};

// The strongest onset within reach of a grid point, refined between frames.
Peak PeakNear(const std::vector<float>& env, double frame, int reach) {
    Peak p;
    const int n = static_cast<int>(env.size());
    const int c = static_cast<int>(std::lround(frame));
    int at = -1;
    // The search stops one frame short of either end, so the parabola has both neighbours. With no
    // frame in range the peak keeps the value 0, which Generate rejects.
    for (int i = std::max(1, c - reach); i <= std::min(n - 2, c + reach); ++i)
        if (at < 0 || env[static_cast<size_t>(i)] > env[static_cast<size_t>(at)]) at = i;
    if (at < 0) return p;
    p.value = env[static_cast<size_t>(at)];
    p.frame = at;
    const double y0 = env[static_cast<size_t>(at - 1)], y1 = p.value, y2 = env[static_cast<size_t>(at + 1)];
    const double den = y0 - 2 * y1 + y2;
    if (den < -1e-9) p.frame = at + std::clamp(0.5 * (y0 - y2) / den, -0.5, 0.5);
    return p;
}

double Percentile(std::vector<float> v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1)));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// Covers whole frames up to but not including the end, clipped to the data. An empty span gives 0,
// which the hold test takes as silence.
double MeanOver(const std::vector<float>& v, double from, double to) {
    const int a = std::max(0, static_cast<int>(from));
    const int b = std::min(static_cast<int>(v.size()), static_cast<int>(to));
    if (b <= a) return 0;
    double s = 0;
    for (int i = a; i < b; ++i)
        s += v[static_cast<size_t>(i)];
    return s / (b - a);
}

struct Candidate {
    double frame;
    double beat; // position in beats from the first beat
    float value;
};

} // namespace

// Matching is case-sensitive, and out keeps its value when the text is unknown.
bool ParseImportDifficulty(const std::string& text, ImportDifficulty& out) {
    if (text == "easy") out = ImportDifficulty::Easy;
    else if (text == "normal") out = ImportDifficulty::Normal;
    else if (text == "hard") out = ImportDifficulty::Hard;
    else return false;
    return true;
}

// The spellings are those ParseImportDifficulty accepts, so a name can be read back.
const char* ImportDifficultyName(ImportDifficulty d) {
    switch (d) {
    case ImportDifficulty::Easy: return "easy";
    case ImportDifficulty::Hard: return "hard";
    default: return "normal";
    }
}

std::vector<GeneratedNote> ChartGenerator::Generate(const SongFeatures& f, const std::vector<float>& env,
                                                    const std::vector<double>& beats, ImportDifficulty difficulty) {
    std::vector<GeneratedNote> notes;
    if (beats.size() < 4 || f.frameRate <= 0) return notes;
    const Rules rules = RulesFor(difficulty);
    // 35 ms in frames, which is 4 at 100 frames a second, and at least 2.
    const int reach = std::max(2, static_cast<int>(std::lround(f.frameRate * 0.035)));

    // A typical beat's strength sets the bar for what counts as a strong onset.
    std::vector<float> beatValues;
    for (double b : beats)
        beatValues.push_back(PeakNear(env, b, reach).value);
    // The 75th percentile keeps a few weak beats from lowering the bar; the floor keeps it above
    // zero in a silent song.
    const double typical = std::max(1e-6, Percentile(beatValues, 0.75));

    std::vector<Candidate> picked;
    // Each beat opens a span up to the next one, so the last beat gets no tile of its own.
    for (size_t k = 0; k + 1 < beats.size(); ++k) {
        const double span = beats[k + 1] - beats[k];
        for (int j = 0; j < rules.subdivisions; ++j) {
            const double grid = beats[k] + span * j / rules.subdivisions;
            // At most half a grid step, so neighbouring points do not claim the same onset: a
            // 20-frame beat in four parts has points 5 frames apart and a reach of 2.
            const int subReach = std::min(reach, std::max(1, static_cast<int>(span / rules.subdivisions / 2)));
            Peak p = PeakNear(env, grid, subReach);
            const double need = (j == 0 ? rules.onBeat : rules.offBeat) * typical;
            if (p.value < need || p.value <= 0) continue;
            const Candidate c{p.frame, static_cast<double>(k) + static_cast<double>(j) / rules.subdivisions, p.value};
            if (!picked.empty()) {
                const double gapMs = (f.FrameTime(c.frame) - f.FrameTime(picked.back().frame)) * 1000.0;
                // At Normal the limit is 240 ms: after a tile of strength 1.0 at 1000 ms, an onset
                // at 1200 ms replaces it with strength 1.6 and is dropped with 1.4.
                if (gapMs < rules.minGapMs) {
                    // Too close: the earlier stays unless the later is clearly stronger.
                    if (c.value > 1.5f * picked.back().value) picked.back() = c;
                    continue;
                }
            }
            picked.push_back(c);
        }
    }
    // Tiles before the song's time zero cannot be laid.
    picked.erase(std::remove_if(picked.begin(), picked.end(),
                                [&](const Candidate& c) { return f.FrameTime(c.frame) < 0.05; }),
                 picked.end());
    if (picked.size() < 2) return notes;

    // Mean spacing over the whole song, so one uneven beat hardly moves the hold threshold.
    const double beatFrames = (beats.back() - beats.front()) / static_cast<double>(beats.size() - 1);
    const double beatMs = beatFrames / f.frameRate * 1000.0;
    std::vector<float> loud;
    for (const auto& c : picked)
        loud.push_back(static_cast<float>(MeanOver(f.energy, c.frame, c.frame + reach + 1)));
    const double loudMedian = std::max(1e-6, Percentile(loud, 0.5));

    int lane = 256, height = 10, dir = 1;
    double lastPitch = 0;
    for (size_t i = 0; i < picked.size(); ++i) {
        const Candidate& c = picked[i];
        GeneratedNote n;
        n.startMs = static_cast<int>(std::lround(f.FrameTime(c.frame) * 1000.0));
        // The colour changes every 32 beats and wraps after six: beat 70 gives 1 + 2 = 3, and beat
        // 192 is back at 1.
        n.color = 1 + (static_cast<int>(c.beat) / kBeatsPerColor) % kColors;
        const int pi = std::clamp(static_cast<int>(std::lround(c.frame)) + reach, 0,
                                  static_cast<int>(f.pitch.size()) - 1);
        const double pitch = f.pitch.empty() ? 0.0 : f.pitch[static_cast<size_t>(pi)];
        if (i > 0) {
            const GeneratedNote& prev = notes.back();
            const int gapMs = n.startMs - (prev.endMs > 0 ? prev.endMs : prev.startMs);
            if (prev.extend == 0 && rules.laneRange > 0 && gapMs >= rules.laneGapMs) {
                // Rising pitch steps right, falling steps left; without a pitch the loudness decides.
                int want = 0;
                // A change counts above one semitone, a twelfth of an octave: 440 to 494 Hz is
                // about 0.17 octave and steps right. Smaller changes fall through to the loudness
                // tests.
                if (pitch > 0 && lastPitch > 0 && std::abs(std::log2(pitch / lastPitch)) > 1.0 / 12.0)
                    want = pitch > lastPitch ? 1 : -1;
                else if (loud[i] > 1.3 * loud[i - 1])
                    want = dir;
                else if (loud[i] < 0.75 * loud[i - 1])
                    want = -dir;
                if (want != 0) {
                    int next = lane + want;
                    // A step past the outer lane turns back: with a range of 2, lane 258 and want
                    // 1 aim at 259 and land on 257. dir then holds the step really taken, which
                    // the next loudness-led move follows or reverses.
                    if (std::abs(next - 256) > rules.laneRange) next = lane - want;
                    dir = next - lane;
                    lane = next;
                }
            }
            if (rules.heightRange > 0 && gapMs >= rules.heightGapMs) {
                // Four decibels make one level, counted from the base and not from the last
                // height: 1.5 times the median is 3.5 dB, which rounds to one level up. The floor
                // keeps the logarithm off zero.
                const double db = 20.0 * std::log10(std::max(1e-6, loud[i] / loudMedian));
                height = 10 + std::clamp(static_cast<int>(std::lround(db / 4.0)), -rules.heightRange,
                                         rules.heightRange);
            }
        }
        // Tiles without a pitch leave lastPitch alone, so the next pitched one is compared across
        // them.
        if (pitch > 0) lastPitch = pitch;
        n.line = lane;
        n.height = height;
        notes.push_back(n);
    }

    // Sustained sound over a long gap: the tile is held, or stretched when the next one lies in line.
    for (size_t i = 0; i + 1 < notes.size(); ++i) {
        const double from = picked[i].frame, to = picked[i + 1].frame;
        const double gapMs = notes[i + 1].startMs - notes[i].startMs;
        // At 120 BPM a beat is 500 ms, so Normal needs a gap of 1000 ms and Hard one of 750 ms.
        if (gapMs < rules.holdBeats * beatMs) continue;
        const double start = MeanOver(f.energy, from, from + reach + 1);
        // Starts 100 ms after this onset and stops 150 ms before the next, so that neither attack
        // props up the average. The sound must keep half its opening energy to count as sustained.
        const double body = MeanOver(f.energy, from + f.frameRate * 0.1, to - f.frameRate * 0.15);
        if (start <= 1e-6 || body < 0.5 * start) continue;
        if (notes[i + 1].line == notes[i].line && notes[i + 1].height == notes[i].height) {
            notes[i].extend = 1;
        } else {
            // The jump off a held tile still leaves the time its lane or height change was given.
            double room = std::max(300.0, beatMs);
            if (notes[i + 1].line != notes[i].line) room = std::max(room, static_cast<double>(rules.laneGapMs));
            if (notes[i + 1].height != notes[i].height) room = std::max(room, static_cast<double>(rules.heightGapMs));
            const int end = notes[i + 1].startMs - static_cast<int>(room);
            // On Normal at 120 BPM, tiles at 10000 and 11200 ms with a height change between them
            // need 700 ms of room, so the hold ends at 10500. A hold shorter than 300 ms is not
            // made.
            if (end - notes[i].startMs >= 300) notes[i].endMs = end;
        }
    }
    notes.back().extend = 0;
    notes.back().endMs = 0;

    // Boxes every few bars, flags a third and two thirds of the way and on the last note but one.
    double nextBox = kBoxEveryBeats / 2.0;
    for (size_t i = 0; i < notes.size(); ++i) {
        // The next box is counted from the tile that got this one, not from a fixed grid: a box at
        // beat 8.5 puts the next at beat 24.5 or later.
        if (picked[i].beat >= nextBox) {
            notes[i].box = true;
            nextBox = picked[i].beat + kBoxEveryBeats;
        }
    }
    if (notes.size() >= 4) {
        const double last = notes.back().startMs;
        for (double fraction : {1.0 / 3.0, 2.0 / 3.0}) {
            size_t best = 0;
            // The tile nearest in time wins, the earlier one on a tie. With the last tile at 90000
            // ms the targets are 30000 and 60000.
            for (size_t i = 0; i < notes.size(); ++i)
                if (std::abs(notes[i].startMs - fraction * last) < std::abs(notes[best].startMs - fraction * last))
                    best = i;
            notes[best].flag = true;
        }
        notes[notes.size() - 2].flag = true;
    }
    return notes;
}

int ChartGenerator::Relax(std::vector<GeneratedNote>& notes, const std::vector<int>& hitRecords) {
    int changed = 0;
    for (int record : hitRecords) {
        // Record 1 is the start record; note i is record i + 2.
        const int at = record - 2;
        for (int i = std::max(0, at - 1); i <= std::min(static_cast<int>(notes.size()) - 1, at + 1); ++i) {
            GeneratedNote& n = notes[static_cast<size_t>(i)];
            const int line = i > 0 ? notes[static_cast<size_t>(i - 1)].line : 256;
            const int height = i > 0 ? notes[static_cast<size_t>(i - 1)].height : 10;
            if (n.line != line || n.height != height || n.extend != 0 || n.endMs != 0) ++changed;
            n.line = line;
            n.height = height;
            n.extend = 0;
            n.endMs = 0;
        }
    }
    return changed;
}

// Times, colours, boxes and flags survive, so the same rhythm remains in one lane at one height.
void ChartGenerator::Flatten(std::vector<GeneratedNote>& notes) {
    for (auto& n : notes) {
        n.line = 256;
        n.height = 10;
        n.extend = 0;
        n.endMs = 0;
    }
}

std::string ChartGenerator::ToText(const std::vector<GeneratedNote>& notes) {
    // Two heading rows, descriptions and then column names, precede the data. Their order must
    // match the order in which the values are appended below.
    std::string out =
        "lane (256 centre)\twidth factor\theight level (10 base)\tstretch to next note\t"
        "start ms\tend ms (held)\tsound effect\tvolume\titem\tcondition\titems\troad material\n"
        "Line\tWidth\tHeight\tExtend\tStartTime\tEndTime\tSoundEffect\tVolume\tItem\tCondition\t"
        "Action\tColor\n";
    for (const auto& n : notes) {
        std::string action = n.box ? "box" : "";
        // Two items are joined as "box|flag", the list form that TableUtil::StringArray splits.
        if (n.flag) action += action.empty() ? "flag" : "|flag";
        out += std::to_string(n.line) + "\t1\t" + std::to_string(n.height) + "\t" + std::to_string(n.extend) +
               "\t" + std::to_string(n.startMs) + "\t" + std::to_string(n.endMs) + "\t0\t0\t0\t0\t" + action +
               "\t" + std::to_string(n.color) + "\n";
    }
    return out;
}

} // namespace TernGames
