/*
 * Runs imports one by one: Enqueue appends a path, StartNext moves the front one into a Job with
 * its own thread, and Poll collects the result and starts the next. The thread and the queue share
 * the Job, and its result belongs to the worker until done is set.
 */
#include "game/import/SongImportQueue.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace TernGames {

SongImportQueue::~SongImportQueue() { Shutdown(); }

bool SongImportQueue::Enqueue(const std::string& path, bool dropped) {
    if (path.empty() || !m_seen.insert(path).second) return false;
    m_waiting.emplace_back(path, dropped);
    // A finished worker stays joinable until Poll joins it, so a file added in between waits for
    // that Poll.
    if (!m_worker.joinable()) StartNext();
    return true;
}

void SongImportQueue::StartNext() {
    if (m_waiting.empty()) return;
    auto job = std::make_shared<Job>();
    job->path = m_waiting.front().first;
    job->dropped = m_waiting.front().second;
    m_waiting.erase(m_waiting.begin());
    m_job = job;
    const SongImporter::PlayCheck check = m_check;
    const ImportDifficulty difficulty = m_difficulty;
    engine::Log::Info("import: started " + job->path);
    m_worker = std::thread([job, check, difficulty] {
        job->result = SongImporter::Analyze(
            job->path, difficulty, check, [job](float p) { job->progress = p; }, &job->cancel);
        job->done = true;
    });
}

std::vector<SongImportQueue::Finished> SongImportQueue::Poll() {
    std::vector<Finished> finished;
    if (m_job && m_job->done) {
        // Joined before StartNext assigns a new thread, since assigning over a joinable
        // std::thread ends the program.
        m_worker.join();
        Finished f{m_job->path, m_job->dropped, std::move(m_job->result)};
        m_job.reset();
        // Store turns the result into a refusal when the chart cannot be written, so the caller
        // still learns of it through f.
        if (f.result.ok) SongImporter::Store(f.path, f.result);
        finished.push_back(std::move(f));
        StartNext();
    }
    return finished;
}

float SongImportQueue::Progress(const std::string& path) const {
    return m_job && m_job->path == path ? m_job->progress.load() : -1.f;
}

std::vector<std::pair<std::string, float>> SongImportQueue::Pending() const {
    std::vector<std::pair<std::string, float>> pending;
    if (m_job) pending.emplace_back(m_job->path, m_job->progress.load());
    for (const auto& [path, dropped] : m_waiting)
        pending.emplace_back(path, 0.f);
    return pending;
}

void SongImportQueue::Shutdown() {
    m_waiting.clear();
    if (m_job) m_job->cancel = true;
    if (m_worker.joinable()) m_worker.join();
    m_job.reset();
}

} // namespace TernGames
