/*
 * Passes questions from game data to functions that other subsystems install, and answers with a
 * built-in default while a slot is empty. The slots sit in one struct per world: setters move a
 * function in, and readers test the slot on each call, so a new hook counts from the next read.
 */
#include "game/data/DataHooks.h"

#include <utility>

#include "engine/core/WorldState.h"
#include "game/data/ChannelDataManager.h"
#include "game/data/LanguagesManager.h"

namespace TernGames {
namespace {

struct Hooks {
    std::function<float()> bpmRatio;
    std::function<std::string()> language;
    std::function<std::string()> channel;
    std::function<void()> addSongTotal;
    DataHooks::MusicBridge music;
};

Hooks& hooks() {
    // Installed hooks reach into the world that installed them, so they go with it.
    static engine::WorldLocal<Hooks> h;
    return *h;
}

Hooks& installed() {
    return hooks();
}

} // namespace

float DataHooks::BpmRatio() {
    return hooks().bpmRatio ? hooks().bpmRatio() : 1.0f;
}
void DataHooks::SetBpmRatio(std::function<float()> hook) {
    installed().bpmRatio = std::move(hook);
}

std::string DataHooks::Language() {
    if (hooks().language) return hooks().language();
    return LanguagesManager::Instance().Language();
}
void DataHooks::SetLanguage(std::function<std::string()> hook) {
    installed().language = std::move(hook);
}

// With a hook installed GetChannel is not reached, so this path neither draws nor stores a
// channel.
std::string DataHooks::Channel() {
    return hooks().channel ? hooks().channel() : ChannelDataManager::Instance().GetChannel();
}
void DataHooks::SetChannel(std::function<std::string()> hook) {
    installed().channel = std::move(hook);
}

void DataHooks::AddSongTotal() {
    if (hooks().addSongTotal) hooks().addSongTotal();
}
void DataHooks::SetAddSongTotal(std::function<void()> hook) {
    installed().addSongTotal = std::move(hook);
}

bool DataHooks::GetPermission1() {
    return hooks().music.GetPermission1 ? hooks().music.GetPermission1() : true;
}
void DataHooks::NewClip() {
    if (hooks().music.newclip) hooks().music.newclip();
}
int DataHooks::ListCount() {
    return hooks().music.listcount ? hooks().music.listcount() : 0;
}
std::string DataHooks::GetMusic(int index) {
    return hooks().music.getMusic ? hooks().music.getMusic(index) : std::string();
}
// Replaces all four functions together; a member left empty in the new bridge goes back to its
// default instead of keeping the earlier function.
void DataHooks::SetMusicBridge(MusicBridge bridge) {
    installed().music = std::move(bridge);
}

// Clears the current world's hooks only.
void DataHooks::Reset() {
    hooks() = Hooks{};
}

} // namespace TernGames
