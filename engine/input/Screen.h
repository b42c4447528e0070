#pragma once
#include <glm/glm.hpp>

namespace engine {

// The drawable's size in pixels as the game sees it. The window backend sets it on start and on every
// resize; headless runs keep the device's default (1080x1920). The values live in Device, so device
// queries and the screen always agree.
class Screen {
public:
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
};

} // namespace engine
