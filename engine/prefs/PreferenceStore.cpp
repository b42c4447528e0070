/*
 * Keeps typed key/value settings in a map in memory and writes changes to a SQLite file in
 * batches. Getters and setters touch only the map; setters also note which keys changed, and a
 * commit turns those keys into one transaction. A store without a file behaves the same but tracks
 * no changes and commits nothing. Code elsewhere reaches a store through Prefs(), which picks the
 * current world's store, then the installed one, then a fallback made on demand.
 */
#include "engine/prefs/PreferenceStore.h"

#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/core/WorldState.h"
#include "engine/prefs/PreferenceFile.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <unordered_set>

namespace engine {

struct PreferenceStore::Impl {
    std::unordered_map<std::string, PreferenceValue> values;
    std::unique_ptr<PreferenceFile> file; // null: in memory only
    // Keys only: the value is looked up at write time, so a key set three times between commits is
    // written once, with its last value. A key in here but absent from values means a deletion.
    std::unordered_set<std::string> pending;
    // Applied before the pending changes in the same transaction, so DeleteAll followed by
    // SetInt("a", 1) leaves just "a" in the file.
    bool clearAll = false;
    bool failing = false; // logs a failing commit once, not every frame
    unsigned long commits = 0;
    bool locked = false;
    bool lockReported = false;
    PreferenceOpenReport report;
    bool delayed = false; // the file is held by another program; changes wait in memory
    std::chrono::steady_clock::time_point nextTry{};
    std::optional<std::chrono::steady_clock::time_point> lastBackup;
    bool committedSinceBackup = false;

    bool Write(bool wait);
    void BackUp();

    // Stops changes once the store is locked; reads and commits of earlier changes go on. Only the
    // first dropped change is logged.
    bool Refused(const std::string& key) {
        if (!locked) return false;
        if (!lockReported) Log::Info("prefs: the store is locked until the game quits; dropped " + key);
        lockReported = true;
        return true;
    }

    template <typename T> T Get(const std::string& key, const T& def) const {
        auto it = values.find(key);
        if (it == values.end()) return def;
        // No conversion between types: after SetFloat("x", 1.5f), GetInt("x", 7) gives 7, as if
        // the key were absent.
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : def;
    }

    void Set(const std::string& key, PreferenceValue v) {
        if (Refused(key)) return;
        values.insert_or_assign(key, std::move(v));
        // Without a file no commit would ever empty the set, so nothing is noted.
        if (file) pending.insert(key);
    }
};

namespace {

std::atomic<PreferenceStore*> g_current{nullptr};

} // namespace

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PreferenceStore::~PreferenceStore() {
    CommitAndBackUp();
    // A failed exchange overwrites its first argument, so it needs a local copy. The pointer is
    // cleared only if it still names this store; another one installed since is left alone.
    PreferenceStore* self = this;
    g_current.compare_exchange_strong(self, nullptr); // never leave Prefs() pointing at a dead store
}

int PreferenceStore::GetInt(const std::string& key, int def) const {
    return m_impl->Get<int>(key, def);
}

float PreferenceStore::GetFloat(const std::string& key, float def) const {
    return m_impl->Get<float>(key, def);
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) const {
    return m_impl->Get<std::string>(key, def);
}

void PreferenceStore::SetInt(const std::string& key, int v) {
    m_impl->Set(key, v);
}

void PreferenceStore::SetFloat(const std::string& key, float v) {
    m_impl->Set(key, v);
}

void PreferenceStore::SetString(const std::string& key, const std::string& v) {
    m_impl->Set(key, v);
}

std::optional<double> PreferenceStore::GetNumber(const std::string& key) const {
    auto it = m_impl->values.find(key);
    if (it == m_impl->values.end()) return std::nullopt;
    if (const int* i = std::get_if<int>(&it->second)) return *i;
    if (const float* f = std::get_if<float>(&it->second)) {
        if (!std::isfinite(*f)) return std::nullopt;
        return *f;
    }
    const std::string& text = std::get<std::string>(it->second);
    double d = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    // The whole text must be a finite number: "12.5" gives 12.5, while "12px", " 12", "" and "inf"
    // give nothing.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return m_impl->values.count(key) > 0;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    if (m_impl->Refused(key)) return;
    if (m_impl->values.erase(key) > 0 && m_impl->file) m_impl->pending.insert(key);
}

void PreferenceStore::DeleteAll() {
    if (m_impl->Refused("every key")) return;
    m_impl->values.clear();
    // Earlier changes are covered by the clear, so they need not be written.
    m_impl->pending.clear();
    if (m_impl->file) m_impl->clearAll = true;
}

void PreferenceStore::Lock() {
    m_impl->locked = true;
}

unsigned long PreferenceStore::CommitCount() const {
    return m_impl->commits;
}

bool PreferenceStore::Locked() const {
    return m_impl->locked;
}

// Returns true when nothing is left to write, including when there was nothing to start with, and
// false when the changes had to stay pending.
bool PreferenceStore::Impl::Write(bool wait) {
    if (!file || (pending.empty() && !clearAll)) return true;
    std::vector<PreferenceFile::Change> changes;
    changes.reserve(pending.size());
    for (const std::string& key : pending) {
        auto it = values.find(key);
        // The change points at the key in pending and the value in values, so neither container
        // may be altered until file->Write returns.
        changes.emplace_back(&key, it == values.end() ? nullptr : &it->second);
    }
    std::string error;
    bool busy = false;
    if (!file->Write(clearAll, changes, error, wait, &busy)) {
        // Pending changes stay and go with a later commit.
        if (busy) {
            if (!delayed)
                Log::Error("prefs: saving is delayed: " + file->Path() +
                           " is locked by another program; changes are kept and saved once it is free");
            delayed = true;
            nextTry = std::chrono::steady_clock::now() + RetryInterval;
            return false;
        }
        if (!failing) Log::Error("prefs: cannot commit to " + file->Path() + ": " + error);
        failing = true;
        return false;
    }
    if (failing || delayed) Log::Info("prefs: commits to " + file->Path() + " work again");
    failing = false;
    delayed = false;
    committedSinceBackup = true;
    pending.clear();
    ++commits;
    clearAll = false;
    return true;
}

// Needs a file; both callers check first. On failure lastBackup and committedSinceBackup stay as
// they were, so a later commit tries the copy again.
void PreferenceStore::Impl::BackUp() {
    std::string error;
    if (file->Backup(error)) {
        lastBackup = std::chrono::steady_clock::now();
        committedSinceBackup = false;
    } else {
        Log::Warn("prefs: cannot copy " + file->Path() + " to its last-good copy: " + error);
    }
}

void PreferenceStore::Commit() {
    Impl& d = *m_impl;
    if (!d.file || (d.pending.empty() && !d.clearAll)) return;
    const auto now = std::chrono::steady_clock::now();
    // While another program holds the file, attempts are spaced by RetryInterval instead of being
    // made on every call.
    if (d.delayed && now < d.nextTry) return;
    if (!d.Write(false)) return;
    // The first successful commit of a session makes a copy at once, since lastBackup is still
    // empty; later ones wait until BackupInterval has passed.
    if (!d.lastBackup || now - *d.lastBackup >= BackupInterval) d.BackUp();
}

// Unlike Commit, this waits for another program's lock, ignores nextTry and BackupInterval, and
// copies even with nothing pending if an earlier commit has not been copied yet.
void PreferenceStore::CommitAndBackUp() {
    Impl& d = *m_impl;
    if (!d.file) return;
    if (!d.Write(true)) return;
    if (d.committedSinceBackup) d.BackUp();
}

bool PreferenceStore::SaveDelayed() const {
    return m_impl->delayed;
}

const PreferenceOpenReport& PreferenceStore::OpenReport() const {
    return m_impl->report;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    // Open returns null when no file can be used; the store then works in memory.
    impl->file = PreferenceFile::Open(path, impl->values, &impl->report);
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
}

// The file is only read and impl->file stays null, so later changes never reach it.
std::unique_ptr<PreferenceStore> PreferenceStore::InMemoryCopyOf(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    std::string error;
    impl->report.outcome = PreferenceOpenReport::Outcome::InMemory;
    if (PreferenceFile::ReadOnly(path, impl->values, error) == PreferenceFile::ReadResult::Damaged) {
        impl->report.reason = error;
        Log::Error("prefs: " + path + " is not a readable store (" + error + "); starting from an empty profile");
    }
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::make_unique<Impl>()));
}

namespace {
std::unique_ptr<PreferenceStore>& Fallback() {
    static WorldLocal<std::unique_ptr<PreferenceStore>> fallback;
    return *fallback;
}
} // namespace

PreferenceStore& Prefs() {
    if (World* w = World::Current())
        if (PreferenceStore* own = w->FindService<PreferenceStore>()) return *own;
    if (PreferenceStore* current = g_current.load()) return *current;
    // What is written with no store installed stays with the game state (the world's, or the detached one).
    std::unique_ptr<PreferenceStore>& fallback = Fallback();
    if (!fallback) fallback = PreferenceStore::InMemory();
    return *fallback;
}

PreferenceStore* SetPrefs(PreferenceStore* store) {
    // The store is not owned here, so the caller keeps it alive. The previous pointer is returned
    // so that it can be put back; null sends Prefs() to the fallback.
    return g_current.exchange(store);
}

} // namespace engine
