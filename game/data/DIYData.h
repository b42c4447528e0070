#pragma once
#include <string>
#include <string_view>

namespace TernGames {

// A song the player imported, kept in the preference store under keys made of a field prefix and the
// song's (negative) id.
class DIYData {
public:
    std::string songName;
    int songId = 0;
    std::string audioPath;
    std::string noteName;
    int speed = 0;
    int type = 0;
    std::string videoId;
    // From the file's own tags; empty when it has none.
    std::string title;
    std::string artist;

    // Fills the record for the song of that name from the store.
    void GetFromPresis(const std::string& name);
    void WriteToPresis() const;

    // The id of an imported song: a 32-bit FNV-1a hash of the name's bytes made non-positive, so it never
    // meets a table song and stays the same from run to run (it forms preference keys).
    static int SongIdOf(std::string_view name);
};

} // namespace TernGames
