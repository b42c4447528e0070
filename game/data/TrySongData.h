#pragma once
#include <string>

namespace TernGames {

// A preview request: which song and which audio.
struct TrySongData {
    int SongId = 0;
    std::string File;
};

} // namespace TernGames
