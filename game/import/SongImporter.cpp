#include "game/import/SongImporter.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/DIYData.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/import/AudioFileReader.h"
#include "game/import/BeatTracker.h"
#include "game/import/SongAnalysis.h"

namespace TernGames {
namespace {
// Below this the envelope's beat is no stronger than noise's chance peaks.
constexpr double kMinPeriodicity = 0.12;
constexpr int kMaxRelaxRounds = 8;

SongImporter::Result Refuse(SongImporter::Result r, const char* key, const std::string& detail) {
    r.ok = false;
    r.refusal = key;
    engine::Log::Warn("import: refused " + r.name + ": " + key + (detail.empty() ? "" : " (" + detail + ")"));
    return r;
}

std::filesystem::path ChartFolder() { return engine::Paths::DataFolder() / "DIYNotes"; }
} // namespace

SongImporter::Result SongImporter::Analyze(const std::string& audioPath, ImportDifficulty difficulty,
                                           const PlayCheck& check, const Progress& progress,
                                           const std::atomic<bool>* cancel) {
    Result r;
    r.name = std::filesystem::path(audioPath).stem().string();
    r.songId = DIYData::SongIdOf(r.name);
    r.difficulty = difficulty;
    auto report = [&](float v) {
        if (progress) progress(v);
    };
    auto cancelled = [&] { return cancel && cancel->load(); };

    MonoAudio audio;
    std::string error;
    std::error_code missing;
    if (!std::filesystem::is_regular_file(audioPath, missing)) return Refuse(r, kNotFound, audioPath);
    if (!AudioFileReader::IsAudioFile(audioPath)) return Refuse(r, kCannotDecode, "not an audio file name");
    if (!AudioFileReader::Read(audioPath, audio, error)) return Refuse(r, kCannotDecode, error);
    r.seconds = audio.Seconds();
    if (r.seconds < kMinSeconds) return Refuse(r, kTooShort, std::to_string(r.seconds) + " s");
    report(0.3f);
    if (cancelled()) return Refuse(r, kCancelled, "");

    const SongFeatures features = SongAnalysis::Analyze(audio);
    audio.samples = {};
    if (features.onset.empty()) return Refuse(r, kCannotDecode, "no analysis frames");
    const std::vector<float> env = BeatTracker::Normalise(features.onset, features.frameRate);
    const BeatTracker::Tempo tempo = BeatTracker::EstimateTempo(env, features.frameRate);
    if (tempo.periodFrames <= 0 || tempo.strength < kMinPeriodicity)
        return Refuse(r, kNoBeat, "periodicity " + std::to_string(tempo.strength));
    const std::vector<double> beats = BeatTracker::TrackBeats(env, tempo.periodFrames);
    r.bpm = BeatTracker::FitBpm(beats, features.frameRate);
    if (!(r.bpm > 0)) return Refuse(r, kNoBeat, "no beats");
    report(0.6f);
    if (cancelled()) return Refuse(r, kCancelled, "");

    r.chart = ChartGenerator::Generate(features, env, beats, difficulty);
    if (r.chart.size() < 8) return Refuse(r, kNoBeat, std::to_string(r.chart.size()) + " notes");
    report(0.7f);

    if (check) {
        bool finished = false;
        for (int round = 0; !finished; ++round) {
            if (cancelled()) return Refuse(r, kCancelled, "");
            std::vector<int> hits;
            finished = check(ChartGenerator::ToText(r.chart), static_cast<float>(r.bpm), hits);
            if (finished && hits.empty()) break;
            finished = false;
            ++r.relaxRounds;
            if (round == kMaxRelaxRounds) {
                ChartGenerator::Flatten(r.chart);
            } else if (round > kMaxRelaxRounds || !ChartGenerator::Relax(r.chart, hits)) {
                if (round > kMaxRelaxRounds) return Refuse(r, kUnplayable, "still hit after flattening");
                ChartGenerator::Flatten(r.chart);
                round = kMaxRelaxRounds;
            }
            report(0.7f + 0.3f * std::min(1.f, static_cast<float>(round + 1) / kMaxRelaxRounds));
        }
    }
    r.chartText = ChartGenerator::ToText(r.chart);
    r.notes = static_cast<int>(r.chart.size());
    r.ok = true;
    report(1.f);
    return r;
}

bool SongImporter::Store(const std::string& audioPath, Result& result) {
    if (!result.ok) return false;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(audioPath, ec);
    const std::string stored = ec ? audioPath : absolute.lexically_normal().string();
    // Another file of the same name is another song: it takes the next free "Name (2)", so the first keeps
    // its chart and records. The same file imported again stays the song it was.
    const std::string base = result.name;
    for (int n = 2;; ++n) {
        DIYData existing;
        existing.GetFromPresis(result.name);
        if (existing.audioPath.empty() || existing.audioPath == stored) break;
        result.name = base + " (" + std::to_string(n) + ")";
        result.songId = DIYData::SongIdOf(result.name);
    }
    // The name is the player's file name: it must stay a single file inside the chart folder.
    auto safe = engine::SafeJoin(ChartFolder(), result.name + ".txt");
    if (!safe) {
        result = Refuse(result, kCannotStore, "unusable name");
        return false;
    }
    if (!engine::WriteFileAtomic(*safe, result.chartText)) {
        result = Refuse(result, kCannotStore, safe->string());
        return false;
    }
    DIYData diy;
    diy.songName = result.name;
    diy.songId = result.songId;
    diy.audioPath = stored;
    diy.noteName = result.name;
    diy.speed = 0;
    diy.type = static_cast<int>(result.difficulty); // which chart the player asked for
    diy.WriteToPresis();
    engine::Prefs().SetFloat("DIYbpm" + std::to_string(result.songId), static_cast<float>(result.bpm));
    // Imported again after the player deleted it: the music scan may offer it from now on.
    engine::Prefs().DeleteKey("DIYremoved" + std::to_string(result.songId));
    SongData song;
    song.SongId = result.songId;
    song.SetIsDIY(true);
    // The audio is the player's own file: nothing to download before a preview or a run.
    song.SetDownLoaded(true);
    result.chartPath = safe->string();
    engine::Log::Info("import: " + result.name + " stored at " + result.chartPath);
    return true;
}

void SongImporter::Remove(const std::string& name) {
    SongDataManager::RemoveDIYSong(name, DIYData::SongIdOf(name));
    engine::Log::Info("import: removed " + name);
}

float SongImporter::StoredBpm(int songId) {
    return engine::Prefs().GetFloat("DIYbpm" + std::to_string(songId), 0.f);
}

} // namespace TernGames
