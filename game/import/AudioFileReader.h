#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace TernGames {

// A player's audio file as one mono channel at about 22 kHz, which is all the chart analysis needs.
// MP3 through libmpg123 (decoded mono at half rate, the cheapest path), OGG Vorbis, FLAC and WAV
// through libsndfile.
struct MonoAudio {
    std::vector<float> samples;
    int rate = 0;
    double Seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0; }
};

class AudioFileReader {
public:
    // False with a reason when the file cannot be read or holds no decodable audio.
    static bool Read(const std::string& path, MonoAudio& out, std::string& error);
    // The file at full quality for playback (channels kept, converted to `frequency`); null and a log line
    // when it cannot be decoded. Safe on a worker thread.
    static std::shared_ptr<engine::AudioClip> ReadClip(const std::string& path, int frequency);
    // Whether the file's extension is one this reader decodes (".mp3", ".ogg", ".oga", ".flac", ".wav").
    static bool IsAudioFile(const std::string& path);
};

} // namespace TernGames
