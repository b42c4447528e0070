/*
 * Answers size and density queries from Device and keeps only the safe area insets itself, which
 * SafeArea fits to the current size on each call.
 */
#include "engine/input/Screen.h"

#include <algorithm>

#include "engine/device/Device.h"

namespace engine {
namespace {
glm::ivec2 g_insets{0, 0}; // top, bottom
}

int Screen::Width() {
    return Device::ScreenWidth();
}

int Screen::Height() {
    return Device::ScreenHeight();
}

float Screen::Dpi() {
    return Device::ScreenDpi();
}

void Screen::Set(int width, int height, float dpi) {
    Device::SetScreen(width, height, dpi);
}

glm::vec4 Screen::SafeArea() {
    const int w = std::max(0, Width());
    const int h = std::max(0, Height());
    // The bottom inset is served first and the top gets what is left. With insets 100 and 60, a
    // height of 1920 leaves 1760, while a height of 50 gives bottom 50, top 0 and an empty area.
    const int bottom = std::min(g_insets.y, h);
    const int top = std::min(g_insets.x, h - bottom);
    return {0.f, static_cast<float>(bottom), static_cast<float>(w), static_cast<float>(h - bottom - top)};
}

void Screen::SetSafeAreaInsets(int top, int bottom) {
    g_insets = {std::max(0, top), std::max(0, bottom)};
}

glm::ivec2 Screen::SafeAreaInsets() {
    return g_insets;
}

} // namespace engine
