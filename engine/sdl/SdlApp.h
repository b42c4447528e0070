#pragma once
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/core/Delegate.h"
#include "engine/render/Image.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class World;
class GlBackend;
class RenderSystem;

struct SdlAppOptions {
    int width = 540; // window size in screen points; portrait by default
    int height = 960;
    std::string title; // the application names its window
    // SDL's offscreen video driver: nothing appears on screen (screenshots, machines without a display).
    // Chosen anyway when neither DISPLAY nor WAYLAND_DISPLAY is set.
    bool offscreen = false;
    bool vsync = true;
    int targetFps = 60; // frame time of a manual clock, and the pace kept even without vsync
    bool pace = true;   // off: frames run back to back (screenshots, benchmarks)
    int msaa = 4;       // samples; falls back to none when the driver refuses
    // Called with the window's size in screen points after the player resized it (not in full screen),
    // so the next start can open at that size.
    std::function<void(int width, int height)> onWindowResized;
};

// The window, its OpenGL context and the frame loop on the real clock. Each frame of the world pumps
// SDL events at its start (world.onInput: mouse and touch into engine::Input, resizes into Screen,
// minimise, focus loss and the background into World::SetApplicationPaused) and renders and swaps in
// world.onRender.
//
// Pointer positions reach the game in drawable pixels with the origin at the bottom-left, so on a HiDPI
// screen they match the rendered pixels, not the window's points.
// Must be destroyed before its world.
class SdlApp {
public:
    // Null, with a log line, when no window or GL 3.3 context can be made.
    static std::unique_ptr<SdlApp> Create(World& world, const SdlAppOptions& options = {});
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Frames until the window is closed or Quit() is called; returns the exit code (0).
    int Run();
    // n frames; false when the window was closed meanwhile. A world on a manual clock advances by one
    // frame time (1 / targetFps) before each frame, so screenshots are the same every run.
    bool RunFrames(int n);
    void Quit() { m_quit = true; }
    // Full screen on the window's display (F11), or back to the window.
    void ToggleFullScreen();
    bool FullScreen() const { return m_fullScreen; }
    bool QuitRequested() const { return m_quit; }

    // The next rendered frame is read back before it is shown.
    void CaptureNextFrame() { m_capture = true; }
    const std::optional<Image>& CapturedFrame() const { return m_captured; }
    bool SaveCapturedFrame(const std::string& path) const;

    RenderSystem& Renderer() { return *m_render; }
    GlBackend& Backend() { return *m_backend; }
    glm::ivec2 DrawableSize() const { return m_drawable; }
    // The window has no pixels (resized or minimised to zero): frames run without rendering.
    bool ZeroSized() const { return m_zeroSized; }
    SDL_Window* Window() const { return m_window; }
    // Where in the drawable the game shows (x, y, width, height; origin bottom-left): all of it, or a
    // portrait frame in the middle of a window wider than the screens are laid out for.
    glm::ivec4 Frame() const { return m_frame; }

    // A window of the wanted size made to fit a display's usable area (title bar and frame allowed for),
    // keeping its shape; one that fits stays as it is.
    static glm::ivec2 FitWindow(glm::ivec2 wanted, glm::ivec2 usable);
    static constexpr glm::ivec2 kWindowFrame{16, 64};

private:
    SdlApp(World& world, const SdlAppOptions& options);
    bool Init();
    void Pump();
    void HandleEvent(const SDL_Event& e);
    void UpdateScreen();
    void UpdatePaused();
    void RenderFrame();
    void Pace(double frameStart);
    glm::vec2 FromWindow(float x, float y) const;
    int FingerSlot(long long fingerId, bool create);

    World& m_world;
    SdlAppOptions m_options;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    std::unique_ptr<GlBackend> m_backend;
    std::unique_ptr<RenderSystem> m_render;
    Action m_renderHook;
    glm::ivec2 m_windowSize{1};
    glm::ivec2 m_drawable{1};
    glm::ivec4 m_frame{0, 0, 1, 1};
    bool m_quit = false;
    bool m_minimised = false;
    bool m_unfocused = false;  // paused while any of these three holds
    bool m_background = false;
    bool m_zeroSized = false;
    bool m_fullScreen = false;
    bool m_capture = false;
    bool m_videoStarted = false;
    std::optional<Image> m_captured;
    std::unordered_map<long long, int> m_fingers;
};

} // namespace engine
