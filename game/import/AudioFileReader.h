#pragma once
#include <string>
#include <vector>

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
    // Whether the file's extension is one this reader decodes (".mp3", ".ogg", ".oga", ".flac", ".wav").
    static bool IsAudioFile(const std::string& path);
};

} // namespace TernGames
