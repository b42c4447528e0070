#pragma once
#include <memory>
#include <string>

namespace engine {

// Typed values (int, float, text) by key. Reads come from an in-memory copy loaded at open; writes go
// to that copy and are made durable by Commit, one transaction for everything written since the last
// one, so a crash loses at most the current frame. A key read as another type gives the default.
class PreferenceStore {
public:
    virtual ~PreferenceStore(); // commits what is pending

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.f) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetInt(const std::string& key, int v);
    void SetFloat(const std::string& key, float v);
    void SetString(const std::string& key, const std::string& v);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // From now on every set and delete is dropped (logged once): for a store that was just wiped on the
    // way out, so nothing written while the game shuts down brings keys back.
    void Lock();
    bool Locked() const;
    // Writes everything set since the last commit in one transaction; the frame loop calls it at the end
    // of every frame that wrote. Cheap when nothing changed. A failed commit is logged and retried by
    // the next one.
    void Commit();
    // How many commits have written so far: a platform that must copy the file on (the browser's
    // IndexedDB) does so when it moves.
    unsigned long CommitCount() const;

    // An SQLite file. A file that is not a readable store is moved aside to "<file>.corrupt-<time>" and
    // a fresh one starts; if no file can be opened at all the store keeps its values in memory only.
    static std::unique_ptr<PreferenceStore> OpenFile(const std::string& path); // never null
    static std::unique_ptr<PreferenceStore> InMemory();

private:
    struct Impl;
    explicit PreferenceStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The current world's store (its service), else the one set for the process, else an in-memory one.
PreferenceStore& Prefs();
// The store for code that runs without a world (not owned); nullptr returns to the in-memory default.
// Hands back the one it replaces.
PreferenceStore* SetPrefs(PreferenceStore* store);

} // namespace engine
