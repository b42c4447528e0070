/*
 * Runs song imports and re-charts on a worker thread and stores the results on the thread that
 * calls Poll. The worker uses only its Job, which both sides hold by shared_ptr, and a copy of the
 * check. Progress, done and cancel are the atomics that cross between the threads, and the result
 * may be read only once done is true. Picks are kept by song name and read when a job starts, not
 * when it is queued, so a change made while a song waits still counts.
 */
#include "game/import/SongImportQueue.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"

namespace TernGames {

// A std::thread destroyed while joinable ends the program, so the worker has to be joined first.
SongImportQueue::~SongImportQueue() { Shutdown(); }

bool SongImportQueue::Enqueue(const std::string& path, bool dropped) {
    if (path.empty() || !m_seen.insert(path).second) return false;
    m_waiting.push_back({path, dropped, false});
    if (!m_worker.joinable()) StartNext();
    return true;
}

namespace {
std::string NameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }
} // namespace

void SongImportQueue::SetDifficultyFor(const std::string& name, ImportDifficulty d) { m_difficultyFor[name] = d; }

ImportDifficulty SongImportQueue::DifficultyFor(const std::string& name) const {
    return PickFor(name).value_or(m_difficulty);
}

std::optional<ImportDifficulty> SongImportQueue::PickFor(const std::string& name) const {
    auto it = m_difficultyFor.find(name);
    if (it == m_difficultyFor.end()) return std::nullopt;
    return it->second;
}

bool SongImportQueue::Rechart(const std::string& name, ImportDifficulty d) {
    if (name.empty()) return false;
    m_difficultyFor[name] = d;
    // One waiting entry per song is enough, because StartNext reads the difficulty from the map: a
    // pick of Easy and then Hard while the song waits gives a single re-chart, at Hard. A re-chart
    // already under way is not in the list, so a new pick queues another.
    const bool waiting = std::any_of(m_waiting.begin(), m_waiting.end(),
                                     [&](const Waiting& w) { return w.rechart && w.path == name; });
    if (!waiting) m_waiting.push_back({name, false, true});
    if (!m_worker.joinable()) StartNext();
    return true;
}

// Needs a worker that is not joinable, since assigning over a joinable std::thread ends the
// program.
void SongImportQueue::StartNext() {
    if (m_waiting.empty()) return;
    auto job = std::make_shared<Job>();
    job->path = m_waiting.front().path;
    job->dropped = m_waiting.front().dropped;
    job->rechart = m_waiting.front().rechart;
    job->difficulty = DifficultyFor(job->rechart ? job->path : NameOf(job->path));
    m_waiting.erase(m_waiting.begin());
    m_job = job;
    const SongImporter::PlayCheck check = m_check;
    engine::Log::Info(std::string(job->rechart ? "import: charting again " : "import: started ") + job->path);
    m_worker = std::thread([job, check] {
        if (job->rechart)
            job->result = SongImporter::Rechart(job->path, job->difficulty, check, &job->cancel);
        else
            job->result = SongImporter::Analyze(
                job->path, job->difficulty, check, [job](float p) { job->progress = p; }, &job->cancel);
        // Set last, because Poll moves the result out once it sees this flag.
        job->done = true;
    });
}

std::vector<SongImportQueue::Finished> SongImportQueue::Poll() {
    std::vector<Finished> finished;
    if (m_job && m_job->done) {
        m_worker.join();
        Finished f{m_job->path, m_job->dropped, m_job->rechart, std::move(m_job->result)};
        const ImportDifficulty asked = m_job->difficulty;
        m_job.reset();
        if (f.result.ok) {
            if (f.rechart) SongImporter::StoreChart(f.result);
            else SongImporter::Store(f.path, f.result);
        }
        // The player picked another difficulty on the card while the file was under way.
        const std::string name = f.rechart ? f.path : NameOf(f.path);
        if (!f.rechart && f.result.ok && DifficultyFor(name) != asked) Rechart(name, DifficultyFor(name));
        // A re-chart's path is already the song's name, while a file's path has to be cut down to
        // it before comparing.
        const bool more = std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Waiting& w) {
            return (w.rechart ? w.path : NameOf(w.path)) == name;
        });
        if (!more) m_difficultyFor.erase(name);
        finished.push_back(std::move(f));
        StartNext();
    }
    return finished;
}

// A re-chart is looked up by its song's name and stays at 0, since SongImporter::Rechart takes no
// progress callback.
float SongImportQueue::Progress(const std::string& path) const {
    return m_job && m_job->path == path ? m_job->progress.load() : -1.f;
}

std::vector<std::pair<std::string, float>> SongImportQueue::Pending() const {
    std::vector<std::pair<std::string, float>> pending;
    // A song charted again has its card already; only files still on their way are pending.
    if (m_job && !m_job->rechart) pending.emplace_back(m_job->path, m_job->progress.load());
    for (const auto& w : m_waiting)
        if (!w.rechart) pending.emplace_back(w.path, 0.f);
    return pending;
}

// The job's result is dropped without being stored, even if the worker had finished. The join can
// take as long as the stage under way, as cancel is read only between stages.
void SongImportQueue::Shutdown() {
    m_waiting.clear();
    if (m_job) m_job->cancel = true;
    if (m_worker.joinable()) m_worker.join();
    m_job.reset();
}

} // namespace TernGames
