#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "game/import/ChartGenerator.h"
#include "game/import/SongAnalysis.h"

namespace TernGames {

// Turns a player's audio file into an imported song: decode, analyse, lay a chart, check that the chart
// can be played and relax it until it can, then store it like the other imported songs (the chart in
// "DIYNotes", its DIYData and flags in the preference store).
class SongImporter {
public:
    // Plays a chart under automatic steering; true when the run finished, with the records where the runner
    // hit an obstacle (start record = 1). Unset, charts are not checked.
    using PlayCheck = std::function<bool(const std::string& chartText, float bpm, std::vector<int>& hits)>;
    using Progress = std::function<void(float)>;

    static constexpr double kMinSeconds = 20.0;

    struct Result {
        bool ok = false;
        std::string refusal; // a localisation key saying why the file was refused; empty when ok
        std::string name;    // the song's key: the file name without folder and extension
        std::string title;   // from the file's tags; empty when it has none (the card shows the name)
        std::string artist;
        engine::Image cover; // the file's own cover; empty when it has none (the card paints one)
        int songId = 0;
        double bpm = 0;
        double phase = 0; // seconds from the start of the audio to the first beat
        double seconds = 0;
        ImportDifficulty difficulty = ImportDifficulty::Normal;
        int notes = 0;
        int relaxRounds = 0; // how many times the check sent the chart back
        int eased = 0;       // notes whose lane, height or hold the check made plainer
        bool flattened = false; // the last resort: every note on the centre lane
        std::string chartText;
        std::string chartPath; // set by Store
        std::vector<GeneratedNote> chart;
        // What the chart was laid from, kept beside it (Store) for charting again at another difficulty.
        SongFeatures features;
        std::vector<double> beats;
    };

    // The whole analysis, safe on a worker thread (the check decides where it runs). cancel, when set and
    // raised, stops the work early with a refusal.
    static Result Analyze(const std::string& audioPath, ImportDifficulty difficulty, const PlayCheck& check,
                          const Progress& progress = {}, const std::atomic<bool>* cancel = nullptr);
    // Main thread: writes the chart (atomically) and the song's records. False, leaving nothing behind,
    // when the chart cannot be written.
    static bool Store(const std::string& audioPath, Result& result);
    // Charts an imported song again at another difficulty from its stored analysis, without decoding the
    // audio; safe on a worker thread. Refused with kCannotDecode when the analysis is missing or damaged.
    static Result Rechart(const std::string& name, ImportDifficulty difficulty, const PlayCheck& check,
                          const std::atomic<bool>* cancel = nullptr);
    // Main thread: replaces the song's chart with a re-charted one and records its difficulty.
    static bool StoreChart(Result& result);
    // The difficulty an imported song's chart was laid at ("DIYtype" + id); Normal when unknown.
    static ImportDifficulty StoredDifficulty(int songId);
    // Main thread: removes an imported song's chart and every record the import wrote.
    static void Remove(const std::string& name);
    // The tempo an imported song was charted at ("DIYbpm" + id); 0 when unknown.
    static float StoredBpm(int songId);

    // The refusal keys.
    static constexpr const char* kCannotDecode = "this_file_could_not_be_decoded_try_an_mp3_ogg_or_flac_file";
    static constexpr const char* kNotFound = "this_file_could_not_be_found";
    static constexpr const char* kTooShort = "songs_must_be_at_least_20_seconds_long";
    static constexpr const char* kNoBeat = "no_steady_beat_was_found_in_this_song";
    static constexpr const char* kUnplayable = "no_playable_chart_could_be_made_for_this_song";
    static constexpr const char* kCancelled = "import_cancelled";
    static constexpr const char* kCannotStore = "the_chart_could_not_be_saved";

private:
    static Result Chart(Result r, const std::vector<float>& env, const PlayCheck& check,
                        const std::function<void(float)>& report, const std::function<bool()>& cancelled);
    static bool WriteAnalysis(const Result& r);
    static bool ReadAnalysis(const std::string& name, Result& r);
};

} // namespace TernGames
