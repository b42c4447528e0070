#pragma once
#include <string>
#include <vector>

#include "game/import/SongAnalysis.h"

namespace TernGames {

enum class ImportDifficulty { Easy = 0, Normal = 1, Hard = 2 };

// "easy", "normal", "hard"; false for anything else.
bool ParseImportDifficulty(const std::string& text, ImportDifficulty& out);
const char* ImportDifficultyName(ImportDifficulty d);

// One record of a generated chart.
struct GeneratedNote {
    int line = 256;
    int height = 10;
    int extend = 0;
    int startMs = 0;
    int endMs = 0;
    bool box = false;
    bool flag = false;
    int color = 1;
};

// Lays a chart over tracked beats: a tile on each strong onset of the beat grid (beats only on easy,
// half beats on normal, quarter beats on hard), lanes that follow the pitch and heights that follow the
// loudness where the gap leaves time to steer, held tiles over sustained sound, boxes and three flags
// spread over the song. The road builder puts obstacle strips beside every tile, so a lane change is
// where they bite.
class ChartGenerator {
public:
    static std::vector<GeneratedNote> Generate(const SongFeatures& features, const std::vector<float>& env,
                                               const std::vector<double>& beats, ImportDifficulty difficulty);
    // Makes the chart easier around the records the runner hit (record numbers count the start record
    // as 1): those notes keep the lane and height of the note before them and lose holds and stretches.
    // Returns how many notes changed; 0 when there was nothing left to relax.
    static int Relax(std::vector<GeneratedNote>& notes, const std::vector<int>& hitRecords);
    // Everything on the centre lane at the base height, no holds: the last resort.
    static void Flatten(std::vector<GeneratedNote>& notes);
    // The chart in the table text format the level reads.
    static std::string ToText(const std::vector<GeneratedNote>& notes);
};

} // namespace TernGames
