// songgen: the demo songs, their note charts, the song table rows and the sound effects, from the scores.
//   songgen song <score> <out dir>        <out>/Sounds/Songs/<song>.mp3 and <out>/Notes/<song>.txt
//   songgen effects <out dir>             <out>/Sounds/SoundFX/<name>.mp3
//   songgen table <out file> <score>...   the song table rows
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/songgen/ChartBuilder.h"
#include "tools/songgen/Mp3Encoder.h"
#include "tools/songgen/Score.h"
#include "tools/songgen/SongSynth.h"
#include "tools/songgen/SongTable.h"
#include "tools/songgen/SoundEffects.h"

namespace fs = std::filesystem;
using namespace songgen;

namespace {

// Used for both rendering and encoding; the sample buffers carry no rate of their own, so the two
// must agree or pitch and speed would shift.
constexpr int kRate = 44100;
constexpr int kSongKbps = 128;
constexpr int kEffectKbps = 128;

bool ReadScore(const std::string& path, Score& score) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "songgen: cannot read %s\n", path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto parsed = Score::Parse(text.str(), error);
    if (!parsed) {
        std::fprintf(stderr, "songgen: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // Reached only after a successful parse, so on failure the caller's score is left as it was.
    score = std::move(*parsed);
    return true;
}

// Written beside the target and renamed over it, so the build never sees half a file.
template <typename Bytes> bool WriteFile(const fs::path& path, const Bytes& bytes) {
    std::error_code ec;
    // The error code is not tested here: if the directory is missing, opening the temporary file
    // fails and the flush check below reports it. It also lets a bare file name, which has no
    // parent, pass.
    fs::create_directories(path.parent_path(), ec);
    fs::path temp = path;
    // Appends to the name, so a.mp3 becomes a.mp3.tmp in the same directory and the rename stays
    // within one file system.
    temp += ".tmp";
    {
        // The enclosing block closes the stream before the rename, which some platforms refuse for
        // an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Catches a failed open or write as well, since the stream keeps its error state.
        if (!out.flush()) {
            std::fprintf(stderr, "songgen: cannot write %s\n", temp.string().c_str());
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        std::fprintf(stderr, "songgen: cannot rename %s: %s\n", temp.string().c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool WriteMp3(const fs::path& path, const std::vector<float>& pcm, int kbps) {
    auto mp3 = Mp3Encoder::Encode(pcm, 2, kRate, kbps);
    // An empty result is the encoder's failure signal, so no file is written for it.
    if (mp3.empty()) {
        std::fprintf(stderr, "songgen: encoding %s failed\n", path.string().c_str());
        return false;
    }
    return WriteFile(path, mp3);
}

int Song(const std::string& scorePath, const fs::path& out) {
    Score score;
    if (!ReadScore(scorePath, score)) return 1;
    // The chart comes first because the synth places the landing sounds on its notes; the same
    // chart is then saved, keeping notes and audio in step.
    auto chart = ChartBuilder::Build(score);
    auto pcm = SongSynth::Render(score, chart, kRate);
    if (!WriteFile(out / "Notes" / (score.song + ".txt"), ChartBuilder::ToText(chart))) return 1;
    if (!WriteMp3(out / "Sounds" / "Songs" / (score.song + ".mp3"), pcm, kSongKbps)) return 1;
    return 0;
}

int Effects(const fs::path& out) {
    // Stops at the first failure; effects already written stay in place.
    for (const auto& e : SoundEffects::Render(kRate))
        if (!WriteMp3(out / "Sounds" / "SoundFX" / (e.name + ".mp3"), e.pcm, kEffectKbps)) return 1;
    return 0;
}

int Table(const fs::path& out, const std::vector<std::string>& scorePaths) {
    std::vector<Score> scores;
    for (const auto& p : scorePaths) {
        Score s;
        // Every score is read before anything is written, so one bad score leaves the existing
        // table untouched.
        if (!ReadScore(p, s)) return 1;
        scores.push_back(std::move(s));
    }
    // Scores with equal sort values have no guaranteed order between them.
    std::sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) { return a.sort < b.sort; });
    return WriteFile(out, SongTable::ToText(scores)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Drops the program name, so the sizes below count the subcommand itself.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "song") return Song(args[1], args[2]);
    if (args.size() == 2 && args[0] == "effects") return Effects(args[1]);
    if (args.size() >= 3 && args[0] == "table") return Table(args[1], {args.begin() + 2, args.end()});
    std::fprintf(stderr,
                 "usage: songgen song <score> <out dir> | effects <out dir> | table <out file> <score>...\n");
    // 2 means wrong usage, while 1 means the work itself failed.
    return 2;
}
