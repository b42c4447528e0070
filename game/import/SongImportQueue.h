#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/import/SongImporter.h"
#include "game/shell/Singleton.h"

namespace TernGames {

// Imports in the background, one file at a time: decode, analysis and the chart check run on a worker
// thread; storing the song (preference store, chart folder) happens on the main thread in Poll, so game
// code needs no locks and the frame loop never waits for an import.
class SongImportQueue : public TernGameLibs::Singleton<SongImportQueue> {
public:
    struct Finished {
        std::string path;
        bool dropped = false; // the player dropped the file; a refusal is worth telling them
        bool rechart = false; // an imported song charted again at another difficulty (path is its name)
        SongImporter::Result result;
    };

    ~SongImportQueue();

    // The check the worker runs on each chart; it must be safe off the main thread.
    void SetCheck(SongImporter::PlayCheck check) { m_check = std::move(check); }
    void SetDifficulty(ImportDifficulty d) { m_difficulty = d; }
    // The player's pick on a song's card, by the song's name (its file name without folder and extension):
    // a file waiting is charted at it; one already under way takes it when it finishes, by charting again.
    void SetDifficultyFor(const std::string& name, ImportDifficulty d);
    ImportDifficulty DifficultyFor(const std::string& name) const;
    // A pick not yet charted; nothing when there is none.
    std::optional<ImportDifficulty> PickFor(const std::string& name) const;
    // Charts an imported song again from its stored analysis; a later pick for the same song replaces
    // one still waiting. False for an empty name.
    bool Rechart(const std::string& name, ImportDifficulty d);
    // False when the file is queued or under way already, or was imported or refused this session.
    bool Enqueue(const std::string& path, bool dropped);
    // Main thread, once a frame: stores what the worker finished and starts the next file.
    std::vector<Finished> Poll();
    // 0..1 for the file under way, -1 for any other.
    float Progress(const std::string& path) const;
    bool Busy() const { return m_worker.joinable() || !m_waiting.empty(); }
    // The files not in yet, the one under way first, with their progress (0 for those waiting).
    std::vector<std::pair<std::string, float>> Pending() const;
    // Stops the worker at its next step and waits for it.
    void Shutdown();

private:
    struct Job {
        std::string path;
        bool dropped = false;
        bool rechart = false;
        ImportDifficulty difficulty = ImportDifficulty::Normal;
        std::atomic<float> progress{0.f};
        std::atomic<bool> done{false};
        std::atomic<bool> cancel{false};
        SongImporter::Result result;
    };
    void StartNext();

    SongImporter::PlayCheck m_check;
    ImportDifficulty m_difficulty = ImportDifficulty::Normal;
    struct Waiting {
        std::string path; // the file, or the song's name for a re-chart
        bool dropped = false;
        bool rechart = false;
    };
    std::vector<Waiting> m_waiting;
    std::map<std::string, ImportDifficulty> m_difficultyFor;
    std::set<std::string> m_seen;
    std::shared_ptr<Job> m_job;
    std::thread m_worker;
};

} // namespace TernGames
