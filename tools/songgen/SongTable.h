#pragma once
#include <string>
#include <vector>

#include "tools/songgen/Score.h"

namespace songgen {

// The song table rows for the generated songs, in the table text format with every song field.
class SongTable {
public:
    static std::string ToText(const std::vector<Score>& scores);
    // The preview span: from the first bar of the score's preview section, whole bars for about 20 s.
    static void PreviewSpan(const Score& score, double& start, double& end);
};

} // namespace songgen
