/*
 * Answers the activity calls with an empty song list, whatever index is asked for, and with a
 * notch taken from the screen's insets.
 */
#include "game/shell/NativeActivityWeb.h"

#include "engine/core/Log.h"
#include "engine/device/Screen.h"

namespace TernGames {

int NativeActivityWeb::GetPermission() {
    return 1;
}

void NativeActivityWeb::myRequestPersmission() {}

bool NativeActivityWeb::GetPermission1() {
    return false;
}

void NativeActivityWeb::newclip() {}

int NativeActivityWeb::listcount() {
    return 0;
}

std::string NativeActivityWeb::getMusic(int index) {
    engine::Log::Error("getMusic: index " + std::to_string(index) + " out of range (0 files)");
    return {};
}

bool NativeActivityWeb::HasNotch() {
    // Derived from the height so the two cannot disagree: 0 means no notch.
    return GetNotchHeight() > 0;
}

int NativeActivityWeb::GetNotchHeight() {
    return engine::Screen::SafeAreaInsets().x;
}

} // namespace TernGames
