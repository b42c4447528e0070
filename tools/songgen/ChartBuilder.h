#pragma once
#include <string>
#include <vector>

#include "tools/songgen/Score.h"

namespace songgen {

// One note chart record, with the exact grid times it was made from.
struct ChartNote {
    int line = 256;
    double width = 1;
    int height = 10;
    int extend = 0;
    int startMs = 0;
    int endMs = 0;
    std::string action;
    int color = 1;
    double start = 0; // seconds, on the beat grid
    double end = 0;   // seconds, held notes only
};

// Turns a score's note patterns into the level's note chart: lanes and heights wander deterministically from
// the score's seed within its limits, three flags mark the star thresholds, and colours follow the sections.
class ChartBuilder {
public:
    static std::vector<ChartNote> Build(const Score& score);
    // The chart as a table text: descriptions, field names, one record a line.
    static std::string ToText(const std::vector<ChartNote>& notes);
};

} // namespace songgen
