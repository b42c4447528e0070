#include "engine/core/WorldState.h"
#include "game/data/DataManager.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/DataHooks.h"

namespace TernGames {
namespace {

std::optional<bool>& noFirstGame() {
    // Read from the world's profile, so it goes with the world.
    static engine::WorldLocal<std::optional<bool>> cached;
    return *cached;
}

bool ReadFlag(const char* key, int def) {
    return engine::Prefs().GetInt(key, def) == 1;
}
void WriteFlag(const char* key, bool value) {
    engine::Prefs().SetInt(key, value ? 1 : 0);
}

} // namespace

bool DataManager::IsFirstStart() {
    return engine::Prefs().GetInt(kIsFirstStart, 1) > 0;
}
void DataManager::SetIsFirstStart(bool value) {
    WriteFlag(kIsFirstStart, value);
}

int DataManager::GameDayofYear() {
    return engine::Prefs().GetInt(kGameDayofYear, 0);
}
void DataManager::SetGameDayofYear(int value) {
    engine::Prefs().SetInt(kGameDayofYear, value);
}

bool DataManager::IsVIP() {
    return ReadFlag(kIsVIP, 0);
}
void DataManager::SetIsVIP(bool value) {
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
    return engine::Prefs().GetFloat(kDragSensitive, 16.0f);
}
void DataManager::SetDragSensitive(float value) {
    engine::Prefs().SetFloat(kDragSensitive, value);
}

float DataManager::AudioOffsetMs() {
    return engine::Prefs().GetFloat(kAudioOffsetMs, 0.0f);
}
void DataManager::SetAudioOffsetMs(float value) {
    engine::Prefs().SetFloat(kAudioOffsetMs, value);
}

float DataManager::VisualOffsetMs() {
    return engine::Prefs().GetFloat(kVisualOffsetMs, 0.0f);
}
void DataManager::SetVisualOffsetMs(float value) {
    engine::Prefs().SetFloat(kVisualOffsetMs, value);
}

float DataManager::CameraXDelay() {
    return engine::Prefs().GetFloat(kCameraXDelay, 0.9f);
}
void DataManager::SetCameraXDelay(float value) {
    engine::Prefs().SetFloat(kCameraXDelay, value);
}

float DataManager::ReviveTimes() {
    return engine::Prefs().GetFloat(kReviveTimes, 9.0f);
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
    return engine::Prefs().GetInt(kATTResult, 0);
}
void DataManager::SetATTResult(int value) {
    engine::Prefs().SetInt(kATTResult, value);
}

int DataManager::CoinCount() {
    return engine::Prefs().GetInt(kCoinCount, 0);
}
void DataManager::SetCoinCount(int value) {
    engine::Prefs().SetInt(kCoinCount, value);
}

TernGameLibs::EDebugLevel DataManager::DebugLevel() {
    return static_cast<TernGameLibs::EDebugLevel>(
        engine::Prefs().GetInt(kDebugLevel, static_cast<int>(TernGameLibs::EDebugLevel::Error)));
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

bool DataManager::IsNoFirstGame() {
    std::optional<bool>& cached = noFirstGame();
    if (!cached) {
        cached = engine::Prefs().GetInt(kIsNoFirstGame, 0) > 0;
        engine::Prefs().SetInt(kIsNoFirstGame, engine::Device::LocalNow().DayOfYear());
    }
    return *cached;
}

void DataManager::ForgetProcessState() {
    noFirstGame().reset();
}

} // namespace TernGames
