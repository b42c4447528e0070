/*
 * Builds the chart in passes over one list of notes. The patterns first fix times, holds and
 * colours; then lanes and heights are walked, which needs the finished hold ends to measure gaps;
 * last come the flags. ToText prints the finished records as a tab-separated table.
 */
#include "tools/songgen/ChartBuilder.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/songgen/Noise.h"

namespace songgen {
namespace {

int SectionColor(const Score& score, const Section& section) {
    // A colour set on the section wins but is capped at the score's number of colours.
    if (section.color > 0) return std::min(section.color, score.colors);
    // Repeats of a section share its colour.
    int index = static_cast<int>(&section - score.sections.data());
    return 1 + index % score.colors;
}

void AddAction(ChartNote& note, const std::string& word) {
    note.action = note.action.empty() ? word : note.action + "|" + word;
}

// Stream output writes 1 as "1" where std::to_string would write "1.000000".
std::string FormatNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

} // namespace

std::vector<ChartNote> ChartBuilder::Build(const Score& score) {
    std::vector<ChartNote> notes;
    const auto bars = score.Bars();
    const int perBar = score.StepsPerBar();
    const double step = score.StepSeconds();
    // Lives across bars, so a hold may run on into the next bar when that bar begins with '='. A
    // bar without notes breaks it.
    bool holding = false;
    for (size_t b = 0; b < bars.size(); ++b) {
        const Section& sec = *bars[b].section;
        auto it = sec.steps.find("notes");
        if (it == sec.steps.end()) {
            holding = false;
            continue;
        }
        const std::string& pattern = it->second;
        for (int s = 0; s < perBar; ++s) {
            // A pattern shorter than its section repeats: with 8 steps a bar and 8 characters,
            // step 3 of the second bar reads index 11 % 8 = 3.
            char c = pattern[static_cast<size_t>(bars[b].barInSection * perBar + s) % pattern.size()];
            // Taken from the step count each time and not summed up, so rounding to milliseconds
            // never accumulates.
            double t = (static_cast<double>(b) * perBar + s) * step;
            if (c == '=') {
                if (holding) {
                    // The hold ends where the latest '=' begins: "h==" at 0.125 s a step, started
                    // at 0, ends at 0.25 s.
                    notes.back().end = t;
                    notes.back().endMs = static_cast<int>(std::llround(t * 1000));
                }
                continue;
            }
            holding = false;
            if (c == '.') continue;
            ChartNote n;
            n.start = t;
            n.startMs = static_cast<int>(std::llround(t * 1000));
            n.width = score.width;
            n.color = SectionColor(score, sec);
            if (c == 'b') AddAction(n, "box");
            if (c == 's') n.extend = 1;
            if (c == 'h') holding = true;
            notes.push_back(n);
        }
    }
    // A hold needs at least one step: an 'h' with no '=' is an ordinary note.
    for (auto& n : notes) {
        if (n.endMs > n.startMs) continue;
        n.endMs = 0;
        n.end = 0;
    }
    // The code below calls back() and needs at least one note.
    if (notes.empty()) return notes;
    // The last record ends the level; it neither stretches nor holds.
    notes.back().extend = 0;

    // Lanes and heights: a walk from the centre, changing only where the gap leaves time to steer.
    Noise rng(score.seed * 2654435761u + 17);
    int lane = 256, height = 10, dir = 1;
    // The first note keeps the defaults, lane 256 and height 10.
    for (size_t i = 1; i < notes.size(); ++i) {
        const ChartNote& prev = notes[i - 1];
        const bool jump = prev.extend == 0;
        // Counts from the end of a hold: held from 1000 to 1500 ms with the next note at 1800, the
        // gap is 300.
        const int gapMs = notes[i].startMs - (prev.endMs > 0 ? prev.endMs : prev.startMs);
        if (jump && score.laneRange > 0 && gapMs >= score.laneGapMs && rng.Unit() < score.laneChance) {
            if (rng.Unit() < 0.35) dir = -dir;
            int stride = gapMs >= 2 * score.laneGapMs && rng.Unit() < 0.3 ? 2 : 1;
            int next = lane + dir * stride;
            if (std::abs(next - 256) > score.laneRange) {
                dir = -dir;
                next = lane + dir * stride;
            }
            // Catches a double stride in a narrow range: from 256 with range 1, 258 turns into 254
            // and is clamped to 255.
            lane = std::clamp(next, 256 - score.laneRange, 256 + score.laneRange);
        }
        if (score.heightRange > 0 && gapMs >= score.heightGapMs && rng.Unit() < score.heightChance) {
            int next = height + (rng.Unit() < 0.5 ? -1 : 1);
            if (std::abs(next - 10) > score.heightRange) next = height + (next > height ? -1 : 1);
            height = std::clamp(next, 10 - score.heightRange, 10 + score.heightRange);
        }
        notes[i].line = lane;
        notes[i].height = height;
    }

    // Stars: flags a third and two thirds of the way through and on the last note but one.
    if (notes.size() >= 4) {
        const double last = notes.back().startMs;
        std::vector<size_t> flagged;
        for (double fraction : {1.0 / 3.0, 2.0 / 3.0}) {
            size_t best = 0;
            for (size_t i = 0; i < notes.size(); ++i)
                if (std::abs(notes[i].startMs - fraction * last) <
                    std::abs(notes[best].startMs - fraction * last))
                    best = i;
            flagged.push_back(best);
        }
        flagged.push_back(notes.size() - 2);
        std::sort(flagged.begin(), flagged.end());
        // Short charts can pick a note twice. Notes at 0, 1000, 2000 and 3000 ms give indices 1, 2
        // and 2, so only two flags remain.
        flagged.erase(std::unique(flagged.begin(), flagged.end()), flagged.end());
        for (size_t i : flagged)
            AddAction(notes[i], "flag");
    }
    return notes;
}

std::string ChartBuilder::ToText(const std::vector<ChartNote>& notes) {
    std::string out =
        "lane (256 centre)\twidth factor\theight level (10 base)\tstretch to next note\t"
        "start ms\tend ms (held)\tsound effect\tvolume\titem\tcondition\titems\troad material\n"
        "Line\tWidth\tHeight\tExtend\tStartTime\tEndTime\tSoundEffect\tVolume\tItem\tCondition\t"
        "Action\tColor\n";
    // The twelve values must stay in the order of the field names above.
    for (const auto& n : notes) {
        out += std::to_string(n.line) + "\t" + FormatNumber(n.width) + "\t" + std::to_string(n.height) +
               "\t" + std::to_string(n.extend) + "\t" + std::to_string(n.startMs) + "\t" +
               std::to_string(n.endMs) + "\t0\t0\t0\t0\t" + n.action + "\t" + std::to_string(n.color) + "\n";
    }
    return out;
}

} // namespace songgen
