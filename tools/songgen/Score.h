#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace songgen {

// One chord of a section's progression: a root pitch class, the chord's intervals above it, and how many
// beats it lasts.
struct ChordSpan {
    std::string symbol;
    int root = 0;
    std::vector<int> intervals;
    double beats = 0;
};

// A named run of bars with its own patterns. Step patterns (drums, chart notes, chord rhythm) are strings of
// one character a grid step; token patterns (melody, bass, arpeggio) are one token a step. Both repeat
// through the section.
struct Section {
    std::string name;
    int bars = 0;
    int color = 0; // 0: chosen from the section's place in the form
    std::vector<ChordSpan> chords;
    std::map<std::string, std::string> steps;
    std::map<std::string, std::vector<std::string>> tokens;
};

// Where a bar of the song comes from.
struct BarRef {
    const Section* section = nullptr;
    int formIndex = 0;
    int barInSection = 0;
};

// A song's score: the text a composer writes, parsed. See content/songs/README.md for the format.
struct Score {
    // Identity and song-table data.
    std::string song;
    std::string title;
    std::string author;
    int id = 0;
    int sort = 0;
    int level = 1;
    int hard = 0;
    int unlockType = 0;
    int unlockNum = 0;
    std::string previewSection;

    // Music.
    double bpm = 120;
    int meter = 4;
    int stepsPerBeat = 4;
    int tonic = 0; // pitch class, C = 0
    bool minor = false;
    double tail = 2.0;
    std::map<std::string, std::string> sounds;
    std::map<std::string, double> gains;

    // Chart shaping.
    std::uint32_t seed = 1;
    int colors = 4;
    double width = 1.0;
    int laneRange = 1;
    double laneChance = 0.3;
    int laneGapMs = 300;
    int heightRange = 0;
    double heightChance = 0;
    int heightGapMs = 400;

    std::vector<Section> sections;
    std::vector<std::string> form;

    // Nothing and a message naming the line when the text is not a valid score.
    static std::optional<Score> Parse(std::string_view text, std::string& error);

    const Section* FindSection(std::string_view name) const;
    std::vector<BarRef> Bars() const;
    int StepsPerBar() const { return meter * stepsPerBeat; }
    double StepSeconds() const { return 60.0 / bpm / stepsPerBeat; }
    double BarSeconds() const { return 60.0 / bpm * meter; }
    // Bars plus the ring-out tail.
    double LengthSeconds() const;
    std::int64_t LengthFrames(int rate) const;
    std::string Sound(const std::string& part, const std::string& fallback) const;
    double Gain(const std::string& part, double fallback) const;
};

// A chord symbol ("Am", "F#m7", "Gsus4", "Bbmaj7") to root and intervals.
std::optional<ChordSpan> ParseChord(std::string_view symbol);

} // namespace songgen
