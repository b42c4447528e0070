#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/PreferenceFile.h"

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
    // The stored value as a number whatever its kind (an int, a float, or text that is a number), for a
    // reader that knows its key's kind and converts; nothing when absent or not a number.
    std::optional<double> GetNumber(const std::string& key) const;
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
    // the next one. It never waits: a file another program holds locked defers the changes, which stay
    // in memory, and they are tried again at most every RetryInterval (said once). After a clean commit,
    // at most every BackupInterval, the store is copied to its last-good copy.
    void Commit();
    // The commit at quit: waits a while for a lock, and takes a last-good copy.
    void CommitAndBackUp();
    // Changes are waiting for a file another program holds locked.
    bool SaveDelayed() const;
    // What opening the file came to (damage restored or started afresh, read-only, in memory).
    const PreferenceOpenReport& OpenReport() const;

    static constexpr std::chrono::seconds BackupInterval{180};
    static constexpr std::chrono::milliseconds RetryInterval{500};

    // An SQLite file. A file that is not a readable store is moved aside to "<file>.corrupt-<time>" and
    // replaced by its newest sound last-good copy ("<file>.lastgood", then "<file>.lastgood.1"), else a
    // fresh one starts; if no file can be opened at all the store keeps its values in memory only.
    static std::unique_ptr<PreferenceStore> OpenFile(const std::string& path); // never null
    // The stored values of a file, in memory: nothing is ever written to it (a second copy of the game
    // on a data folder that is in use).
    static std::unique_ptr<PreferenceStore> InMemoryCopyOf(const std::string& path);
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
