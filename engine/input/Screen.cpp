#include "engine/input/Screen.h"

#include "engine/device/Device.h"

namespace engine {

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
    return {0.f, 0.f, static_cast<float>(Width()), static_cast<float>(Height())};
}

} // namespace engine
