#pragma once
#include <glm/glm.hpp>

namespace engine {

// The drawable's size in pixels as the game sees it. The screen is a service of the current world: the
// window backend sets it on start and on every resize, and a new world starts from the device's own
// screen (1080x1920 headless, no insets) plus whatever was set while no world existed (the command line's
// insets). Device queries read the same values, so they always agree.
class Screen {
public:
    struct State {
        int width = 1080;
        int height = 1920;
        float dpi = 440.f;
        glm::ivec2 insets{0, 0}; // top, bottom
    };

    static int Width();
    static int Height();
    static float Dpi();
    static void Set(int width, int height, float dpi);
    // The part of the screen free of notches and rounded corners: the whole screen on a desktop unless
    // insets are set. (x, y, width, height), origin bottom-left; never larger than the screen and never
    // negative, so a zero-sized screen gives an empty area.
    static glm::vec4 SafeArea();
    // Pixels taken off the top (a notch) and the bottom (a home bar), kept across resizes. A desktop has
    // none; the command line sets them to show how a notched phone fits.
    static void SetSafeAreaInsets(int top, int bottom);
    static glm::ivec2 SafeAreaInsets();

    // The widest shape (width / height) the screens are laid out for: a tablet's.
    static constexpr float kWidestAspect = 3.f / 4.f;
    // Where a window of this size shows the game: all of it when it is no wider than kWidestAspect; else a
    // frame of that shape at the window's full height in its middle, the sides left to a backdrop.
    // (x, y, width, height) in the window's pixels, origin bottom-left.
    static glm::ivec4 FrameIn(glm::ivec2 window);
};

} // namespace engine
