/*
 * Holds the screen's size, dpi and insets and works out the areas the game may draw in. Reads and
 * writes go through state(), which picks the current world's copy or, with no world, the device's
 * own. FrameIn depends on its argument alone.
 */
#include "engine/device/Screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"

namespace engine {
namespace {
// The device's own screen, read and written while no world exists.
Screen::State& DeviceScreen() {
    static Screen::State s;
    return s;
}

struct WorldScreen : Screen::State {
    // Copied once, so later changes to the device's screen do not reach this world.
    WorldScreen() : Screen::State(DeviceScreen()) {}
};

Screen::State& state() {
    if (World* w = World::Current()) return w->Service<WorldScreen>();
    return DeviceScreen();
}
} // namespace

int Screen::Width() {
    return state().width;
}

int Screen::Height() {
    return state().height;
}

float Screen::Dpi() {
    return state().dpi;
}

void Screen::Set(int width, int height, float dpi) {
    State& s = state();
    s.width = width;
    s.height = height;
    s.dpi = dpi;
}

glm::vec4 Screen::SafeArea() {
    const State& s = state();
    const int w = std::max(0, s.width);
    const int h = std::max(0, s.height);
    // The bottom inset is met first: height 100 with insets 80 and 50 leaves top 50 and an area of
    // height 0.
    const int bottom = std::min(s.insets.y, h);
    const int top = std::min(s.insets.x, h - bottom);
    return {0.f, static_cast<float>(bottom), static_cast<float>(w), static_cast<float>(h - bottom - top)};
}

void Screen::SetSafeAreaInsets(int top, int bottom) {
    state().insets = {std::max(0, top), std::max(0, bottom)};
}

glm::ivec2 Screen::SafeAreaInsets() {
    return state().insets;
}

glm::ivec4 Screen::FrameIn(glm::ivec2 window) {
    const int w = std::max(0, window.x), h = std::max(0, window.y);
    const int widest = static_cast<int>(std::lround(static_cast<float>(h) * kWidestAspect));
    if (w <= widest) return {0, 0, w, h};
    // A 1920x1080 window gives widest 810 and x 555.
    return {(w - widest) / 2, 0, widest, h};
}

} // namespace engine
