/*
 * Moves an imported song's record between memory and the preference store, one key per field. The
 * name is hashed to an id and that id ends each key, so loading and saving meet on the same keys.
 */
#include "game/data/DIYData.h"

#include "engine/prefs/PreferenceStore.h"
#include "game/shell/GlobalFunc.h"

namespace TernGames {

int DIYData::SongIdOf(std::string_view name) { return TernGames::GlobalFunc::GetDIYSongId(name); }

void DIYData::GetFromPresis(const std::string& name) {
    songName = name;
    songId = SongIdOf(name);
    const std::string id = std::to_string(songId);
    engine::PreferenceStore& prefs = engine::Prefs();
    // A missing audio path clears the field, while the fields below fall back to what the record
    // already holds.
    audioPath = prefs.GetString("DIYaudioPath" + id, "");
    noteName = prefs.GetString("DIYnoteName" + id, noteName);
    speed = prefs.GetInt("DIYspeed" + id, speed);
    type = prefs.GetInt("DIYtype" + id, type);
    videoId = prefs.GetString("DIYvideoId" + id, videoId);
    title = prefs.GetString("DIYtitle" + id, title);
    artist = prefs.GetString("DIYartist" + id, artist);
}

// Keys come from songId alone, so it must be set first; id -42 puts the speed under "DIYspeed-42".
void DIYData::WriteToPresis() const {
    const std::string id = std::to_string(songId);
    engine::PreferenceStore& prefs = engine::Prefs();
    prefs.SetString("DIYaudioPath" + id, audioPath);
    prefs.SetString("DIYnoteName" + id, noteName);
    prefs.SetInt("DIYspeed" + id, speed);
    prefs.SetInt("DIYtype" + id, type);
    prefs.SetString("DIYvideoId" + id, videoId);
    prefs.SetString("DIYtitle" + id, title);
    prefs.SetString("DIYartist" + id, artist);
}

} // namespace TernGames
