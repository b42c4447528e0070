/*
 * Prints a stored profile either as one line of JSON or as readable text. The preferences are a
 * flat set of keys, which RunProfile sorts by suffix into coins, stars, unlocks and settings. Both
 * output forms are made from the same JSON object, so they cannot disagree on the content. Results
 * go to stdout and problems to stderr, with exit code 1.
 */
#include "app/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/prefs/PreferenceFile.h"
#include "game/data/DataManager.h"

namespace {

// The strict comparison means a key that is nothing but the suffix does not match, so the id cut
// from a matching key is never empty.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Keeps the stored type, so a float setting stays a float in the output. The last line relies on
// string being the only other alternative; std::get would throw otherwise.
nlohmann::json ToJson(const engine::PreferenceValue& v) {
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const float* f = std::get_if<float>(&v)) return *f;
    return std::get<std::string>(v);
}

// Accepts counts stored as floats: 2.6 gives 3. Strings, NaN and infinities give 0.
int AsInt(const engine::PreferenceValue& v) {
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const float* f = std::get_if<float>(&v); f && std::isfinite(*f))
        return static_cast<int>(std::clamp(std::round(*f), -2147483648.f, 2147483520.f));
    return 0;
}

} // namespace

int RunProfile(const std::string& dataDir, bool json) {
    const std::filesystem::path file = std::filesystem::path(dataDir) / "prefs.db";
    std::error_code ec;
    // symlink_status does not follow a link, so a dangling one counts as present and is left to
    // the reader to report. The error code overload keeps this from throwing.
    if (dataDir.empty() || !std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        std::fprintf(stderr, "tempotrail profile: no profile in %s\n", dataDir.empty() ? "(no --data-dir)" : dataDir.c_str());
        return 1;
    }
    // Read only: a damaged store is reported as it is, never moved, restored or written.
    std::unordered_map<std::string, engine::PreferenceValue> values;
    std::string error;
    switch (engine::PreferenceFile::ReadOnly(file.string(), values, error)) {
    case engine::PreferenceFile::ReadResult::Ok:
        break;
    case engine::PreferenceFile::ReadResult::Missing:
        std::fprintf(stderr, "tempotrail profile: no profile in %s\n", dataDir.c_str());
        return 1;
    case engine::PreferenceFile::ReadResult::Damaged:
        std::fprintf(stderr,
                     "tempotrail profile: %s is damaged (%s); the game moves it aside and restores its last good "
                     "copy when it next starts\n",
                     file.string().c_str(), error.c_str());
        return 1;
    case engine::PreferenceFile::ReadResult::CannotRead:
        std::fprintf(stderr, "tempotrail profile: cannot read %s (%s)\n", file.string().c_str(), error.c_str());
        return 1;
    }

    // Sorted, so the output is the same for the same profile.
    const std::map<std::string, engine::PreferenceValue> sorted(values.begin(), values.end());
    // Every section exists from the start, so an empty profile still prints all of them.
    nlohmann::json out = {{"coins", 0},
                          {"stars", nlohmann::json::object()},
                          {"unlocks", {{"songs", nlohmann::json::array()}, {"characters", nlohmann::json::array()}}},
                          {"settings", nlohmann::json::object()}};
    for (const auto& [key, value] : sorted) {
        if (key == TernGames::DataManager::kCoinCount) {
            out["coins"] = AsInt(value);
        } else if (EndsWith(key, "_StarNum")) {
            out["stars"][key.substr(0, key.size() - 8)] = AsInt(value);
        } else if (EndsWith(key, "_Actor_IsUnLock")) {
            if (AsInt(value) == 1) out["unlocks"]["characters"].push_back(key.substr(0, key.size() - 15));
        } else if (EndsWith(key, "_IsUnLock")) {
            // An unlock key whose value is not 1 is dropped; it does not fall through to the
            // settings.
            if (AsInt(value) == 1) out["unlocks"]["songs"].push_back(key.substr(0, key.size() - 9));
        } else {
            out["settings"][key] = ToJson(value);
        }
    }

    if (json) {
        std::printf("%s\n", out.dump().c_str());
        return 0;
    }
    std::printf("coins: %d\n", out["coins"].get<int>());
    std::printf("stars:\n");
    for (const auto& [song, stars] : out["stars"].items())
        std::printf("  song %s: %d\n", song.c_str(), stars.get<int>());
    for (const char* kind : {"songs", "characters"}) {
        std::string list;
        for (const auto& id : out["unlocks"][kind]) {
            if (!list.empty()) list += ' ';
            list += id.get<std::string>();
        }
        std::printf("unlocked %s: %s\n", kind, list.empty() ? "none" : list.c_str());
    }
    std::printf("settings:\n");
    // Strings are printed bare, because dump would put quotes and escapes around them.
    for (const auto& [key, value] : out["settings"].items())
        std::printf("  %s: %s\n", key.c_str(), value.is_string() ? value.get<std::string>().c_str() : value.dump().c_str());
    return 0;
}
