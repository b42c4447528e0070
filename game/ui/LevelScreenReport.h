#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace TernGames {

// The song facts the level screens report with: the current song's id, name and reached fraction.
class LevelScreenReport {
public:
    // {"song_id", "song_name", "process"} of the current song (zero and empty without one).
    static nlohmann::json SongParams();
    static int SongId();
    // A page view of the current song.
    static void PageShow(const std::string& pageName);
};

} // namespace TernGames
