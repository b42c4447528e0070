#pragma once
#include <cstdint>

namespace TernGames {

// A window's style flags. Only ShowResources, CullingMask and InRootLayer change anything.
class WindowStyle {
public:
    static constexpr int32_t KeepOriginal = 1;
    static constexpr int32_t ShowResources = 2;
    static constexpr int32_t Background = 4;
    static constexpr int32_t Return = 8;
    static constexpr int32_t MainMenu = 16;
    static constexpr int32_t CullingMask = 32;
    static constexpr int32_t HideResources = 64;
    static constexpr int32_t InRootLayer = 128;
    static constexpr int32_t BackgroundBlur = 256;
    static constexpr int32_t HideProfile = 512;
    static constexpr int32_t IgnoreBlur = 1024;

    WindowStyle() = default;
    explicit WindowStyle(int32_t initial) : option(initial) {}

    bool Contains(int32_t flag) const { return (flag & option) != 0; }
    bool IsEmpty() const { return option == 0; }
    void Clear() { option = 0; }

    friend WindowStyle operator+(const WindowStyle& s, int32_t v) { return WindowStyle(s.option | v); }
    // Masks with 0x0FFFFFFF minus the value: for flags below bit 28 this removes exactly those flags.
    friend WindowStyle operator-(const WindowStyle& s, int32_t v) {
        return WindowStyle(s.option & (0x0FFFFFFF - v));
    }

    int32_t option = 0;
};

} // namespace TernGames
