/*
 * Reads and writes the player's settings and progress in the preference store, giving each value
 * its type, default and, for some, a range. Most getters go through ReadInt or ReadFloat, which
 * accept a number stored as another kind and warn about it once per key. Flags are kept as the
 * integers 1 and 0. Setters hand the value to the store without committing it. Two pieces of state
 * live per world beside the profile: the cached first-game answer and the set of keys already
 * warned about.
 */
#include "game/data/DataManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/WorldState.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/DataHooks.h"

namespace TernGames {
namespace {

// Empty means the profile has not been asked yet, which differs from a cached false.
std::optional<bool>& noFirstGame() {
    // Read from the world's profile, so it goes with the world.
    static engine::WorldLocal<std::optional<bool>> cached;
    return *cached;
}

// Only 1 counts as true: a stored 2 reads as false, while 1.4 rounds to 1 and reads as true.
bool ReadFlag(const char* key, int def) {
    return DataManager::ReadInt(key, def) == 1;
}

// Keys whose stored value was converted or clamped and said so in this world (its profile).
std::set<std::string>& reported() {
    static engine::WorldLocal<std::set<std::string>> keys;
    return *keys;
}
// The key alone decides, not the message, so a getter called every frame logs one line, and a
// second kind of problem with the same key stays silent.
void ReportOnce(const std::string& key, const std::string& what) {
    if (reported().insert(key).second) engine::Log::Warn("profile: " + key + " " + what);
}
std::string Shown(double v) {
    char text[40];
    // Seventeen significant digits tell any two doubles apart, so 0.1 shows as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}
void WriteFlag(const char* key, bool value) {
    engine::Prefs().SetInt(key, value ? 1 : 0);
}

} // namespace

// Falls back to def only when the store yields no number; def itself is not checked against lo and
// hi. The stored value is left as it was, only the result is rounded and clamped.
int DataManager::ReadInt(const std::string& key, int def, int lo, int hi) {
    engine::PreferenceStore& prefs = engine::Prefs();
    const std::optional<double> stored = prefs.GetNumber(key);
    if (!stored) return def;
    // Asks twice with different defaults: the answers agree only if the store returned the stored
    // integer rather than the default.
    const bool isInt = prefs.GetInt(key, 0) == prefs.GetInt(key, 1);
    double v = *stored;
    if (!isInt) {
        // Halves round away from zero, so a stored 2.5 reads as 3 and -2.5 as -3.
        v = std::round(v);
        ReportOnce(key, "is stored as " + Shown(*stored) + ", not a whole number of its kind; read as " +
                            Shown(std::clamp(v, double(lo), double(hi))));
    }
    if (v < lo || v > hi) {
        const double clamped = std::clamp(v, double(lo), double(hi));
        // A converted value was already reported above with its clamped result, so only true
        // integers are reported here.
        if (isInt) ReportOnce(key, "holds " + Shown(v) + ", outside " + Shown(lo) + " to " + Shown(hi) + "; read as " +
                                       Shown(clamped));
        v = clamped;
    }
    // The clamp has to come before this cast, because converting a double outside int's range is
    // undefined.
    return static_cast<int>(v);
}

float DataManager::ReadFloat(const std::string& key, float def) {
    engine::PreferenceStore& prefs = engine::Prefs();
    const std::optional<double> stored = prefs.GetNumber(key);
    if (!stored) return def;
    // The same two-default test as in ReadInt, here for floats; an integer 16 still reads as 16.0,
    // with one warning.
    const bool isFloat = prefs.GetFloat(key, 0.f) == prefs.GetFloat(key, 1.f);
    if (!isFloat) ReportOnce(key, "is stored as " + Shown(*stored) + " of another kind; read as a number");
    return static_cast<float>(*stored);
}

int DataManager::SaturatingAdd(int a, int b, int lo, int hi) {
    // Widening first keeps the sum from overflowing: 2147483647 + 1 becomes 2147483648 and is then
    // cut to hi.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, lo, hi));
}

bool DataManager::IsFirstStart() {
    return ReadInt(kIsFirstStart, 1) > 0;
}
void DataManager::SetIsFirstStart(bool value) {
    WriteFlag(kIsFirstStart, value);
}

int DataManager::GameDayofYear() {
    return ReadInt(kGameDayofYear, 0);
}
void DataManager::SetGameDayofYear(int value) {
    engine::Prefs().SetInt(kGameDayofYear, value);
}

bool DataManager::IsVIP() {
    return ReadFlag(kIsVIP, 0);
}
void DataManager::SetIsVIP(bool value) {
    // The flag is stored before the message goes out, so a listener that calls IsVIP already sees
    // true. Turning VIP off sends nothing.
    WriteFlag(kIsVIP, value);
    if (!value) return;
    if (engine::World* world = engine::World::Current())
        world->Bus().Send("VIPRefresh");
    else
        engine::Log::Warn("VIPRefresh not sent: no world is running");
}

bool DataManager::UnlockAllSongs() {
    return ReadFlag(kUnlockAllSongs, 0);
}
void DataManager::SetUnlockAllSongs(bool value) {
    WriteFlag(kUnlockAllSongs, value);
}

bool DataManager::UnlockAllSkins() {
    return ReadFlag(kUnlockAllSkins, 0);
}
void DataManager::SetUnlockAllSkins(bool value) {
    WriteFlag(kUnlockAllSkins, value);
}

float DataManager::DragSensitive() {
    return ReadFloat(kDragSensitive, 16.0f);
}
void DataManager::SetDragSensitive(float value) {
    engine::Prefs().SetFloat(kDragSensitive, value);
}

float DataManager::AudioOffsetMs() {
    return ReadFloat(kAudioOffsetMs, 0.0f);
}
void DataManager::SetAudioOffsetMs(float value) {
    engine::Prefs().SetFloat(kAudioOffsetMs, value);
}

float DataManager::VisualOffsetMs() {
    return ReadFloat(kVisualOffsetMs, 0.0f);
}
void DataManager::SetVisualOffsetMs(float value) {
    engine::Prefs().SetFloat(kVisualOffsetMs, value);
}

float DataManager::CameraXDelay() {
    return ReadFloat(kCameraXDelay, 0.9f);
}
void DataManager::SetCameraXDelay(float value) {
    engine::Prefs().SetFloat(kCameraXDelay, value);
}

float DataManager::ReviveTimes() {
    return ReadFloat(kReviveTimes, 9.0f);
}
void DataManager::SetReviveTimes(float value) {
    engine::Prefs().SetFloat(kReviveTimes, value);
}

bool DataManager::IsFreeRevive() {
    return ReadFlag(kIsFreeRevive, 1);
}
void DataManager::SetIsFreeRevive(bool value) {
    WriteFlag(kIsFreeRevive, value);
}

bool DataManager::AutoRun() {
    return ReadFlag(kAutoRun, 0);
}
void DataManager::SetAutoRun(bool value) {
    WriteFlag(kAutoRun, value);
}

int DataManager::ATTResult() {
    return ReadInt(kATTResult, 0);
}
void DataManager::SetATTResult(int value) {
    engine::Prefs().SetInt(kATTResult, value);
}

int DataManager::CoinCount() {
    return ReadInt(kCoinCount, 0, 0, MaxCoins);
}
// Clamped on writing as well as on reading, so this setter cannot store a count outside 0 to
// MaxCoins.
void DataManager::SetCoinCount(int value) {
    engine::Prefs().SetInt(kCoinCount, std::clamp(value, 0, MaxCoins));
}
// A negative amount spends coins but stops at 0: adding -50 to 30 leaves 0, so a caller must check
// the balance before a purchase.
void DataManager::AddCoins(int amount) {
    SetCoinCount(SaturatingAdd(CoinCount(), amount, 0, MaxCoins));
}

TernGameLibs::EDebugLevel DataManager::DebugLevel() {
    // The range runs from Debug to Exception, so an out-of-range stored number becomes the nearer
    // end before the cast to the enum.
    return static_cast<TernGameLibs::EDebugLevel>(
        ReadInt(kDebugLevel, static_cast<int>(TernGameLibs::EDebugLevel::Error),
                static_cast<int>(TernGameLibs::EDebugLevel::Debug),
                static_cast<int>(TernGameLibs::EDebugLevel::Exception)));
}
void DataManager::SetDebugLevel(TernGameLibs::EDebugLevel value) {
    engine::Prefs().SetInt(kDebugLevel, static_cast<int>(value));
}

std::string DataManager::OtherChannel() {
    return DataHooks::Channel();
}
void DataManager::SetChannel(const std::string& channel) {
    engine::Prefs().SetString(kOtherChannel, channel);
}

// The first call in a world answers from the profile and then marks it as played.
bool DataManager::IsNoFirstGame() {
    std::optional<bool>& cached = noFirstGame();
    if (!cached) {
        cached = engine::Prefs().GetInt(kIsNoFirstGame, 0) > 0;
        // Any day number above 0 makes later worlds answer true; the cache keeps this one on the
        // answer read before the mark.
        engine::Prefs().SetInt(kIsNoFirstGame, engine::Device::LocalNow().DayOfYear());
    }
    return *cached;
}

// The profile keeps its mark, so the next IsNoFirstGame reads the day number written earlier, and
// keys already warned about can warn again.
void DataManager::ForgetProcessState() {
    noFirstGame().reset();
    reported().clear();
}

} // namespace TernGames
