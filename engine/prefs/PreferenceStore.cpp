#include "engine/core/WorldState.h"
#include "engine/prefs/PreferenceStore.h"

#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceFile.h"

#include <atomic>
#include <unordered_set>

namespace engine {

struct PreferenceStore::Impl {
    std::unordered_map<std::string, PreferenceValue> values;
    std::unique_ptr<PreferenceFile> file; // null: in memory only
    std::unordered_set<std::string> pending;
    bool clearAll = false;
    bool failing = false; // logs a failing commit once, not every frame
    bool locked = false;
    bool lockReported = false;

    bool Refused(const std::string& key) {
        if (!locked) return false;
        if (!lockReported) Log::Info("prefs: the store is locked until the game quits; dropped " + key);
        lockReported = true;
        return true;
    }

    template <typename T> T Get(const std::string& key, const T& def) const {
        auto it = values.find(key);
        if (it == values.end()) return def;
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : def;
    }

    void Set(const std::string& key, PreferenceValue v) {
        if (Refused(key)) return;
        values.insert_or_assign(key, std::move(v));
        if (file) pending.insert(key);
    }
};

namespace {

std::atomic<PreferenceStore*> g_current{nullptr};

} // namespace

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PreferenceStore::~PreferenceStore() {
    Commit();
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
    m_impl->pending.clear();
    if (m_impl->file) m_impl->clearAll = true;
}

void PreferenceStore::Lock() {
    m_impl->locked = true;
}

bool PreferenceStore::Locked() const {
    return m_impl->locked;
}

void PreferenceStore::Commit() {
    Impl& d = *m_impl;
    if (!d.file || (d.pending.empty() && !d.clearAll)) return;

    std::vector<PreferenceFile::Change> changes;
    changes.reserve(d.pending.size());
    for (const std::string& key : d.pending) {
        auto it = d.values.find(key);
        changes.emplace_back(&key, it == d.values.end() ? nullptr : &it->second);
    }
    std::string error;
    if (!d.file->Write(d.clearAll, changes, error)) {
        // Pending changes stay and go with the next commit.
        if (!d.failing) Log::Error("prefs: cannot commit to " + d.file->Path() + ": " + error);
        d.failing = true;
        return;
    }
    if (d.failing) Log::Info("prefs: commits to " + d.file->Path() + " work again");
    d.failing = false;
    d.pending.clear();
    d.clearAll = false;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    impl->file = PreferenceFile::Open(path, impl->values);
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
    return g_current.exchange(store);
}

} // namespace engine
