/*
 * Turns an audio file into a checked chart and stores the song. Analyze decodes the file, extracts
 * features, finds the beat and passes them to Chart; Rechart loads the same features from the file
 * WriteAnalysis left and joins the path there. Both only return a Result, which Store or
 * StoreChart then writes out, so a new difficulty for a song depends on Store having kept its
 * analysis. A step that gives up returns through Refuse, and the caller reads the outcome from ok
 * and refusal.
 */
#include "game/import/SongImporter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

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
#include "game/import/SongTags.h"
#include "engine/render/PngWriter.h"
#include "game/resources/SpriteManager.h"

namespace TernGames {
namespace {
// Below this the envelope's beat is no stronger than noise's chance peaks.
constexpr double kMinPeriodicity = 0.12;
// Rounds 0 to 7 of the loop in Chart may ease notes; a chart still hit in round 8 is flattened
// instead.
constexpr int kMaxRelaxRounds = 8;

// Whatever was gathered before the refusal, such as the name, tags or tempo, stays in the result.
// The key goes to the caller, the detail only to the log.
SongImporter::Result Refuse(SongImporter::Result r, const char* key, const std::string& detail) {
    r.ok = false;
    r.refusal = key;
    engine::Log::Warn("import: refused " + r.name + ": " + key + (detail.empty() ? "" : " (" + detail + ")"));
    return r;
}

std::filesystem::path ChartFolder() { return engine::Paths::DataFolder() / "DIYNotes"; }

// The analysis a song's charts are laid from, so a new difficulty needs no second decode: a tag, the
// frame timing and tempo, the beats, then the per-frame onset, loudness and pitch, all in this machine's
// byte order (the file never leaves it).
constexpr char kAnalysisTag[8] = {'T', 'T', 'A', 'N', 'A', 'L', '0', '1'};
constexpr uint32_t kMaxAnalysisItems = 1u << 24; // about 54 hours of frames: anything more is damage

// Gives no path when SafeJoin turns the name down, so callers test it before use.
std::optional<std::filesystem::path> AnalysisPath(const std::string& name) {
    return engine::SafeJoin(engine::Paths::DataFolder() / "DIYAnalysis", name + ".bin");
}

// Copies the raw bytes of the value, so T must be trivially copyable, and the reader must ask for
// the same types in the same order.
template <typename T>
void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Writes a 32-bit count and then the elements: three doubles take 4 + 24 = 28 bytes.
template <typename T>
void PutArray(std::string& out, const std::vector<T>& v) {
    Put(out, static_cast<uint32_t>(v.size()));
    out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

// A cursor over the bytes of a stored analysis. It holds a reference, so the vector must outlive
// it. The position never passes the end, which keeps the unsigned subtraction of it from the size
// from wrapping.
struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    template <typename T>
    bool Get(T& v) {
        if (bytes.size() - at < sizeof v) return false;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        at += sizeof v;
        return true;
    }
    template <typename T>
    bool GetArray(std::vector<T>& v) {
        // Dividing the bytes left by the element size avoids a product that could overflow, and
        // shows that the data is there before resize allocates for it. With 10 bytes left and
        // 4-byte elements, 10 / 4 = 2, so a count of 3 is refused.
        uint32_t n = 0;
        if (!Get(n) || n > kMaxAnalysisItems || (bytes.size() - at) / sizeof(T) < n) return false;
        v.resize(n);
        std::memcpy(v.data(), bytes.data() + at, n * sizeof(T));
        at += n * sizeof(T);
        return true;
    }
};
} // namespace

// Progress stands at 0.3 after decoding and 0.6 once the beat is found; Chart reports the rest.
// Cancel is read only between stages, so a decode or analysis that has begun runs to its end.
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
    // With the error_code overload a path that cannot be examined counts as not found instead of
    // throwing, which would end the program if it escaped the worker thread.
    if (!std::filesystem::is_regular_file(audioPath, missing)) return Refuse(r, kNotFound, audioPath);
    if (!AudioFileReader::IsAudioFile(audioPath)) return Refuse(r, kCannotDecode, "not an audio file name");
    if (!AudioFileReader::Read(audioPath, audio, error)) return Refuse(r, kCannotDecode, error);
    r.seconds = audio.Seconds();
    {
        // Read before the length check, so a song refused as too short still carries its title,
        // artist and cover.
        SongTags tags = SongTags::Read(audioPath);
        r.title = std::move(tags.title);
        r.artist = std::move(tags.artist);
        r.cover = std::move(tags.cover);
    }
    if (r.seconds < kMinSeconds) return Refuse(r, kTooShort, std::to_string(r.seconds) + " s");
    report(0.3f);
    if (cancelled()) return Refuse(r, kCancelled, "");

    const SongFeatures features = SongAnalysis::Analyze(audio);
    audio.samples = {};
    if (features.onset.empty()) return Refuse(r, kCannotDecode, "no analysis frames");
    const std::vector<float> env = BeatTracker::Normalise(features.onset, features.frameRate);
    const BeatTracker::Metre metre =
        BeatTracker::ChooseMetre(env, BeatTracker::Normalise(features.low, features.frameRate),
                                 BeatTracker::Normalise(features.mid, features.frameRate), features.frameRate);
    // The comparison is strict: a strength of 0.10 is refused, while exactly 0.12 passes.
    if (metre.tempo.periodFrames <= 0 || metre.tempo.strength < kMinPeriodicity)
        return Refuse(r, kNoBeat, "periodicity " + std::to_string(metre.tempo.strength));
    const std::vector<double>& beats = metre.beats;
    r.bpm = metre.tempo.bpm;
    // FrameTime takes off the analysis latency, so a beat in the first frame would come out below
    // zero. At 44100 Hz the hop is 512 samples and the latency 512 / 44100, about 0.012 s: frame 0
    // is clamped to 0 and frame 100 gives about 1.149 s.
    r.phase = std::max(0.0, features.FrameTime(beats.front()));
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(r.bpm > 0)) return Refuse(r, kNoBeat, "no beats");
    report(0.6f);
    if (cancelled()) return Refuse(r, kCancelled, "");

    // The low and mid bands served only to choose the metre and are not kept in the stored
    // analysis. Emptying them gives Generate the same set of fields for a new import as for a
    // re-chart.
    r.features = features;
    r.features.low = {};
    r.features.mid = {};
    r.beats = beats;
    return Chart(std::move(r), env, check, report, cancelled);
}

// Shared by Analyze and Rechart. Expects the features, beats, tempo and difficulty in r, and env
// normalised from r's own onsets. Without a check the first chart is accepted as generated.
SongImporter::Result SongImporter::Chart(Result r, const std::vector<float>& env, const PlayCheck& check,
                                         const std::function<void(float)>& report,
                                         const std::function<bool()>& cancelled) {
    const SongFeatures& features = r.features;
    const std::vector<double>& beats = r.beats;
    const ImportDifficulty difficulty = r.difficulty;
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
            // A chart passes only when check returns true and reports no hits. A true that comes
            // with hits is reset, or the loop would end on a chart the runner still hits.
            finished = false;
            ++r.relaxRounds;
            int eased = 0;
            // Eased stays 0 when the rounds are used up or when Relax finds nothing left to
            // change, so flattening can also come before round 8.
            if (round < kMaxRelaxRounds) eased = ChartGenerator::Relax(r.chart, hits);
            if (eased > 0) {
                r.eased += eased;
            } else {
                // Easing around the hits did not help: the last resort is one straight lane.
                if (r.flattened) return Refuse(r, kUnplayable, "still hit after flattening");
                ChartGenerator::Flatten(r.chart);
                r.flattened = true;
                // Replaces the sum of the earlier rounds, as flattening applies to the whole
                // chart.
                r.eased = static_cast<int>(r.chart.size());
                // The loop's increment makes this 9, so the flattened chart gets one more check
                // and no more easing; if that fails, the song is refused.
                round = kMaxRelaxRounds;
            }
            // Round 0 reports 0.7 + 0.3 * 1/8 = 0.7375 and round 3 reports 0.85. After flattening
            // the fraction would be 9/8, so it is capped at 1.
            report(0.7f + 0.3f * std::min(1.f, static_cast<float>(round + 1) / kMaxRelaxRounds));
        }
    }
    r.chartText = ChartGenerator::ToText(r.chart);
    r.notes = static_cast<int>(r.chart.size());
    r.ok = true;
    report(1.f);
    return r;
}

// The order and types of the fields must match ReadAnalysis. A change of layout needs a new tag as
// well, so that files written before it are refused rather than misread.
bool SongImporter::WriteAnalysis(const Result& r) {
    auto path = AnalysisPath(r.name);
    if (!path || r.features.onset.empty()) return false;
    std::string out(kAnalysisTag, sizeof kAnalysisTag);
    Put(out, r.features.frameRate);
    Put(out, r.features.seconds);
    Put(out, r.features.latency);
    Put(out, r.bpm);
    Put(out, r.phase);
    PutArray(out, r.beats);
    PutArray(out, r.features.onset);
    PutArray(out, r.features.energy);
    PutArray(out, r.features.pitch);
    return engine::CreateDirectories(path->parent_path()) && engine::WriteFileAtomic(*path, out);
}

// A missing file returns false without a log entry; a damaged one is logged, and its features and
// beats are cleared so that no half-read data stays in r.
bool SongImporter::ReadAnalysis(const std::string& name, Result& r) {
    auto path = AnalysisPath(name);
    auto bytes = path ? engine::ReadFileBytes(*path) : std::nullopt;
    if (!bytes) return false;
    Reader in{*bytes};
    char tag[sizeof kAnalysisTag];
    SongFeatures& f = r.features;
    // The chain stops at the first failed read. The cursor must end exactly at the last byte, so a
    // file with extra data fails too, and energy and pitch need one value for each onset, since
    // the three share a frame index.
    const bool ok = in.Get(tag) && std::memcmp(tag, kAnalysisTag, sizeof tag) == 0 && in.Get(f.frameRate) &&
                    in.Get(f.seconds) && in.Get(f.latency) && in.Get(r.bpm) && in.Get(r.phase) &&
                    in.GetArray(r.beats) && in.GetArray(f.onset) && in.GetArray(f.energy) && in.GetArray(f.pitch) &&
                    in.at == bytes->size() && f.energy.size() == f.onset.size() && f.pitch.size() == f.onset.size() &&
                    std::isfinite(f.frameRate) && f.frameRate > 0 && f.frameRate < 10000 && std::isfinite(r.bpm) &&
                    r.bpm > 0 && !r.beats.empty();
    if (!ok) {
        engine::Log::Warn("import: the stored analysis of " + name + " is damaged: " + path->string());
        r.features = {};
        r.beats.clear();
        return false;
    }
    // Beats stay inside the frames they index.
    const double last = static_cast<double>(f.onset.size());
    // Finiteness is tested first because a NaN would pass through std::clamp unchanged. NaN and
    // infinity become 0, as does a beat at -3.
    for (double& b : r.beats)
        b = std::isfinite(b) ? std::clamp(b, 0.0, last) : 0.0;
    r.seconds = f.seconds;
    return true;
}

// Replaces the chart of a song already stored, under the name it has: only the text file and the
// difficulty preference change.
bool SongImporter::StoreChart(Result& result) {
    if (!result.ok) return false;
    auto safe = engine::SafeJoin(ChartFolder(), result.name + ".txt");
    if (!safe || !engine::WriteFileAtomic(*safe, result.chartText)) {
        result = Refuse(result, kCannotStore, safe ? safe->string() : "unusable name");
        return false;
    }
    // Set after the chart is written, so a failed write leaves the preference at the difficulty it
    // had.
    engine::Prefs().SetInt("DIYtype" + std::to_string(result.songId), static_cast<int>(result.difficulty));
    result.chartPath = safe->string();
    engine::Log::Info(std::string("import: ") + result.name + " charted again at " +
                      ImportDifficultyName(result.difficulty));
    return true;
}

ImportDifficulty SongImporter::StoredDifficulty(int songId) {
    const int type = engine::Prefs().GetInt("DIYtype" + std::to_string(songId), 1);
    // Any value other than 0 or 2 reads as Normal, as does a song with no entry, through the
    // default of 1.
    return type == 0 ? ImportDifficulty::Easy : type == 2 ? ImportDifficulty::Hard : ImportDifficulty::Normal;
}

// Works from the stored analysis alone, so the audio file is not opened. The envelope is not
// stored but normalised again from the onsets, as in Analyze. Title, artist and cover stay empty,
// and StoreChart does not use them.
SongImporter::Result SongImporter::Rechart(const std::string& name, ImportDifficulty difficulty, const PlayCheck& check,
                                           const std::atomic<bool>* cancel) {
    Result r;
    r.name = name;
    r.songId = DIYData::SongIdOf(name);
    r.difficulty = difficulty;
    if (!ReadAnalysis(name, r)) return Refuse(r, kCannotDecode, "no stored analysis");
    const std::vector<float> env = BeatTracker::Normalise(r.features.onset, r.features.frameRate);
    return Chart(std::move(r), env, check, [](float) {}, [cancel] { return cancel && cancel->load(); });
}

// May change the name and id in the result, so callers must read them afterwards. The chart file
// is written before the song's preferences, so a failed write leaves no new entry without a chart.
bool SongImporter::Store(const std::string& audioPath, Result& result) {
    if (!result.ok) return false;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(audioPath, ec);
    // Made absolute and normalised so that the same file reached by another spelling compares
    // equal below: in /music, "a/../b.ogg" becomes "/music/b.ogg".
    const std::string stored = ec ? audioPath : absolute.lexically_normal().string();
    // Another file of the same name is another song: it takes the next free "Name (2)", so the first keeps
    // its chart and records. The same file imported again stays the song it was.
    const std::string base = result.name;
    // An empty audio path means the name is free. The number is added to base, not to the last
    // try, so "Song" goes on to "Song (2)" and "Song (3)", and the id follows each new name.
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
    diy.title = result.title;
    diy.artist = result.artist;
    // The file's own cover beside the chart; without one the card paints a cover from the name.
    if (!result.cover.Empty()) {
        // A cover that cannot be written does not fail the import; it is loaded only after the
        // write succeeded.
        const std::filesystem::path cover = TernGameRes::SpriteManager::OwnCoverPath(result.name);
        if (!cover.empty() && engine::CreateDirectories(cover.parent_path()) &&
            engine::PngWriter::Write(cover.string(), result.cover))
            TernGameRes::SpriteManager::LoadOwnCover(result.name);
    } else if (auto stale = TernGameRes::SpriteManager::OwnCoverPath(result.name);
               !stale.empty() && engine::FileExists(stale)) {
        engine::RemoveFile(stale); // imported again from a file that has no cover now
    }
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
    // Without it a later difficulty change has to import the file again; the song itself is in.
    if (!WriteAnalysis(result)) engine::Log::Warn("import: the analysis of " + result.name + " was not kept");
    engine::Log::Info("import: " + result.name + " stored at " + result.chartPath);
    return true;
}

// Needs the name as stored, with any number Store added, because the id is derived from it.
void SongImporter::Remove(const std::string& name) {
    SongDataManager::RemoveDIYSong(name, DIYData::SongIdOf(name));
    engine::Log::Info("import: removed " + name);
}

// Gives 0 for a song with no stored tempo.
float SongImporter::StoredBpm(int songId) {
    return engine::Prefs().GetFloat("DIYbpm" + std::to_string(songId), 0.f);
}

} // namespace TernGames
