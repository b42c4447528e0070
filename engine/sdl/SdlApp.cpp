/*
 * Runs a world in an SDL window with an OpenGL 3.3 core context, or offscreen when there is no
 * display. Init brings up video, window, context, backend and render system in that order, then
 * registers two callbacks: Pump, through which SDL events become engine input, and RenderFrame,
 * which draws and swaps. RunFrames steps the world and paces it. Window events keep the sizes and
 * the portrait frame current, and the pointer conversions depend on these. The destructor undoes
 * whatever part of Init succeeded, in reverse order.
 */
#include "engine/sdl/SdlApp.h"

#include <algorithm>
#include <cstdlib>

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#include <string_view>
#endif

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/GlBackend.h"
#include "engine/input/Input.h"
#include "engine/device/Screen.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The GL driver keeps allocations for the life of the process and is unloaded at shutdown, which leaves
// the leak checker with frames of no known library, so nothing can tell them from ours. Pinned, the
// driver's libraries stay mapped and its leaks carry their names, which the suppressions list.
void PinGlDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            for (std::string_view part : {"libEGL", "libGL", "libgallium", "_dri.so", "libglapi", "libLLVM"}) {
                if (name.find(part) == std::string_view::npos) continue;
                // RTLD_NOLOAD only finds a library that is already mapped, and RTLD_NODELETE then
                // keeps it mapped for good. This works only once a context exists, because
                // creating it is what loads the driver.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                break;
            }
            return 0;
        },
        nullptr);
}
#else
void PinGlDriver() {}
#endif

} // namespace

namespace {

// A variable that is set but empty counts as no display, so either X11 or Wayland must actually
// name one.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Left, right and middle become 0, 1 and 2, which is not SDL's own order (it numbers middle before
// right). Other buttons give -1, and HandleEvent drops them.
int MouseButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// Keys without an entry give nothing and are not injected; typed characters arrive separately as
// SDL_TEXTINPUT. Both Enter keys share one value, and the Android back button acts as Escape.
std::optional<Key> KeyOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return Key::Escape;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_F1:
        return Key::F1;
    default:
        return std::nullopt;
    }
}

} // namespace

SdlApp::SdlApp(World& world, const SdlAppOptions& options) : m_world(world), m_options(options) {}

glm::ivec2 SdlApp::FitWindow(glm::ivec2 wanted, glm::ivec2 usable) {
    // Room for the title bar and frame, which the usable area still counts.
    const glm::ivec2 room(usable.x - kWindowFrame.x, usable.y - kWindowFrame.y);
    // With a size that makes no sense on either side there is nothing to scale by, so the wanted
    // size is returned unchanged.
    if (wanted.x <= 0 || wanted.y <= 0 || room.x <= 0 || room.y <= 0) return wanted;
    if (wanted.x <= room.x && wanted.y <= room.y) return wanted;
    // The tighter axis sets one scale for both, which keeps the proportions. Wanting 1000 x 2000
    // with room for 1500 x 1000 gives min(1.5, 0.5) = 0.5, so 500 x 1000. A window that already
    // fits is never enlarged.
    const double scale = std::min(static_cast<double>(room.x) / wanted.x, static_cast<double>(room.y) / wanted.y);
    return {std::max(1, static_cast<int>(wanted.x * scale)), std::max(1, static_cast<int>(wanted.y * scale))};
}

std::unique_ptr<SdlApp> SdlApp::Create(World& world, const SdlAppOptions& options) {
    std::unique_ptr<SdlApp> app(new SdlApp(world, options));
    // A failed Init may leave SDL, a window or a context behind; dropping the app here runs the
    // destructor, which releases just those that exist.
    if (!app->Init()) return nullptr;
    return app;
}

bool SdlApp::Init() {
    if (!m_options.offscreen && !HasDisplay()) {
        Log::Info("no display: rendering offscreen");
        m_options.offscreen = true;
    }
    // SDL picks its video driver while the subsystem starts, so the hints have to be set before
    // SDL_InitSubSystem.
    if (m_options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Touch arrives as touch; engine::Input makes the mouse from the first finger itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("cannot start the video system: ") + SDL_GetError());
        return false;
    }
    m_videoStarted = true;

    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (m_options.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (!m_options.offscreen) {
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            const glm::ivec2 fit = FitWindow({m_options.width, m_options.height}, {usable.w, usable.h});
            m_options.width = fit.x;
            m_options.height = fit.y;
        }
    }
    // Tries the wanted multisampling first, then none. GL attributes are read when the window is
    // created, so each attempt sets them afresh and a window that got no context is destroyed
    // rather than reused. With msaa 0 the first failure already ends the loop.
    for (int samples : {m_options.msaa, 0}) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, std::max(0, samples));
        m_window = SDL_CreateWindow(m_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(1, m_options.width), std::max(1, m_options.height), flags);
        if (m_window) m_context = SDL_GL_CreateContext(m_window);
        if (m_context) break;
        if (m_window) SDL_DestroyWindow(m_window);
        m_window = nullptr;
        if (samples == 0) break;
    }
    if (!m_context) {
        Log::Error(std::string("cannot create an OpenGL 3.3 window: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    PinGlDriver();
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    if (SDL_GL_SetSwapInterval(m_options.vsync ? 1 : 0) != 0 && m_options.vsync)
        Log::Info("vsync is not available; frames are paced by the clock");
    m_backend = GlBackend::Create();
    if (!m_backend) return false;
    m_render = std::make_unique<RenderSystem>(m_world, *m_backend);
    UpdateScreen();

    Input::Attach(m_world, [this] { Pump(); });
    // Kept as a member so the destructor can remove this same action. It is set after everything
    // that can fail, so a non-empty hook also tells the destructor that Input was attached.
    m_renderHook = Action([this] { RenderFrame(); });
    m_world.onRender.Add(m_renderHook);
    return true;
}

SdlApp::~SdlApp() {
    if (m_renderHook) {
        m_world.onRender.Remove(m_renderHook);
        Input::Detach();
        Input::Reset();
    }
    // The render system holds a reference to the backend, so it goes first. The backend goes while
    // the GL context still lives, then the context before its window, and SDL's video last.
    m_render.reset();
    m_backend.reset();
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlApp::UpdateScreen() {
    glm::ivec2 window{0}, drawable{0};
    SDL_GetWindowSize(m_window, &window.x, &window.y);
    SDL_GL_GetDrawableSize(m_window, &drawable.x, &drawable.y);
    // A window shrunk or minimised to nothing has no pixels to lay out or draw: frames go on unrendered
    // and the screen keeps its last real size, so nothing divides by a zero width.
    m_zeroSized = drawable.x <= 0 || drawable.y <= 0 || window.x <= 0 || window.y <= 0;
    if (m_zeroSized) return;
    m_windowSize = window;
    m_drawable = drawable;
    float dpi = 96.f;
    const int display = SDL_GetWindowDisplayIndex(m_window);
    float ddpi = 0.f;
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.f) dpi = ddpi;
    // SDL reports density per display, while layout happens in drawable pixels. On a high-DPI
    // window of 400 units backed by 800 pixels, 96 dpi becomes 192. The 96 also stands in when SDL
    // cannot tell.
    dpi *= static_cast<float>(m_drawable.x) / static_cast<float>(m_windowSize.x);
    // A window wider than the screens are laid out for shows the game in a portrait frame in its middle.
    m_frame = Screen::FrameIn(m_drawable);
    if (m_backend) m_backend->SetFrame(m_frame, m_drawable);
    Screen::Set(m_frame.z, m_frame.w, dpi);
}

// Converts window units with y down into pixels with y up, measured from the frame's bottom-left
// corner. In a 400 x 800 window with an 800 x 1600 drawable and the frame at x 100, y 0, the point
// (100, 200) becomes (200, 1200) and then (100, 1200). Points outside the frame are not clamped
// and can be negative.
glm::vec2 SdlApp::FromWindow(float x, float y) const {
    const float sx = static_cast<float>(m_drawable.x) / static_cast<float>(m_windowSize.x);
    const float sy = static_cast<float>(m_drawable.y) / static_cast<float>(m_windowSize.y);
    return glm::vec2(x * sx, static_cast<float>(m_drawable.y) - y * sy) - glm::vec2(m_frame.x, m_frame.y);
}

// Maps SDL's arbitrary finger ids to small slot numbers that stay fixed while the finger is down.
// A new finger takes the lowest free slot: with 0 and 1 in use, lifting the first finger frees 0
// for the next one. Without `create`, an unknown finger gives -1.
int SdlApp::FingerSlot(long long fingerId, bool create) {
    auto it = m_fingers.find(fingerId);
    if (it != m_fingers.end()) return it->second;
    if (!create) return -1;
    int slot = 0;
    for (bool taken = true; taken; ++slot) {
        taken = false;
        for (auto& [id, s] : m_fingers)
            if (s == slot) taken = true;
        if (!taken) break;
    }
    m_fingers[fingerId] = slot;
    return slot;
}

void SdlApp::Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(e);
}

void SdlApp::HandleEvent(const SDL_Event& e) {
    using Kind = PointerEvent::Kind;
    switch (e.type) {
    case SDL_QUIT:
        m_quit = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateScreen();
            break;
        case SDL_WINDOWEVENT_RESIZED:
            UpdateScreen();
            // The callback gets window units, not pixels, and is skipped in full screen so that it
            // hears only of windowed sizes.
            if (m_options.onWindowResized && !m_fullScreen && e.window.data1 > 0 && e.window.data2 > 0)
                m_options.onWindowResized(e.window.data1, e.window.data2);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimised = true;
            UpdatePaused();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            m_minimised = false;
            UpdatePaused();
            UpdateScreen();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_unfocused = true;
            UpdatePaused();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_unfocused = false;
            UpdatePaused();
            break;
        default:
            break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        m_background = true;
        UpdatePaused();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        m_background = false;
        UpdatePaused();
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Mouse events that SDL makes up from touches are dropped, since the finger cases below
        // already inject them and a tap would count twice.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const int b = MouseButtonOf(e.button.button);
        if (b < 0) break;
        Input::InjectPointer(e.type == SDL_MOUSEBUTTONDOWN ? Kind::Down : Kind::Up, b,
                             FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
    }
    case SDL_MOUSEWHEEL: {
        // With a flipped wheel SDL reports the opposite sign, so multiplying by -1 gives the same
        // direction on every setup.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
        Input::InjectScroll(glm::vec2(e.wheel.preciseX, e.wheel.preciseY) * flip);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Key repeat is ignored here, otherwise holding F11 would keep switching back and forth.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullScreen();
        if (auto k = KeyOf(e.key.keysym.sym)) Input::InjectKey(*k, e.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        Input::InjectText(e.text.text);
        break;
    case SDL_DROPFILE:
        if (e.drop.file) {
            Input::InjectDroppedFile(e.drop.file);
            // SDL hands over ownership of the path, so it is freed with SDL's own function, after
            // the injection has used it.
            SDL_free(e.drop.file);
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::InjectPointer(Kind::Move, 0,
                             FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Only a touch-down may claim a slot; a motion or lift from a finger whose start was not
        // seen is ignored.
        const int slot = FingerSlot(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
        if (slot < 0) break;
        // Finger positions are fractions of the window.
        const glm::vec2 p = glm::vec2(e.tfinger.x * static_cast<float>(m_drawable.x),
                                      (1.f - e.tfinger.y) * static_cast<float>(m_drawable.y)) -
                            glm::vec2(m_frame.x, m_frame.y);
        const Kind kind = e.type == SDL_FINGERDOWN ? Kind::Down
                          : e.type == SDL_FINGERUP ? Kind::Up
                                                   : Kind::Move;
        Input::InjectPointer(kind, Input::kTouchBase + slot, p);
        // The slot is released after the Up event has been injected with it, so the next finger
        // can reuse the number.
        if (e.type == SDL_FINGERUP) m_fingers.erase(static_cast<long long>(e.tfinger.fingerId));
        break;
    }
    default:
        break;
    }
}

// The three causes are tracked apart because they overlap: a window that was minimised and lost
// focus stays paused until both have ended.
void SdlApp::UpdatePaused() {
    m_world.SetApplicationPaused(m_minimised || m_unfocused || m_background);
}

void SdlApp::RenderFrame() {
    // A requested capture is still drawn while minimised, but not at zero size.
    if (m_zeroSized || (m_minimised && !m_capture)) return;
    m_render->Render();
    if (m_capture) {
        // Read before the swap, because the back buffer's contents are undefined afterwards. The
        // request covers one frame and is then cleared.
        m_captured = m_backend->ReadPixels();
        m_capture = false;
    }
    SDL_GL_SwapWindow(m_window);
}

// The world's own target rate, when positive, overrides the option. At 60 fps with 5 ms spent,
// 16.67 - 5 - 1 leaves 10.67, so it sleeps 10 ms. A frame that overran does not sleep at all.
void SdlApp::Pace(double frameStart) {
    const int fps = m_world.TargetFrameRate() > 0 ? m_world.TargetFrameRate() : m_options.targetFps;
    if (!m_options.pace || fps <= 0) return;
    const double target = 1.0 / fps;
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency() - frameStart;
    // Whole milliseconds, a little short: vsync (when present) settles the rest.
    const double wait = target - spent - 0.001;
    if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
}

void SdlApp::ToggleFullScreen() {
    if (!m_window) return;
    const bool want = !m_fullScreen;
    if (SDL_SetWindowFullscreen(m_window, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warn(std::string("full screen: ") + SDL_GetError());
        return;
    }
    // Changed only once SDL has agreed, so a refused switch leaves the flag matching the real
    // window.
    m_fullScreen = want;
    UpdateScreen();
}

// Runs up to n frames and returns false once quitting. A quit noticed during a frame lets that
// frame finish; one requested by the world is picked up before the next begins.
bool SdlApp::RunFrames(int n) {
    const double step = 1.0 / (m_options.targetFps > 0 ? m_options.targetFps : 60);
    for (int i = 0; i < n && !m_quit; ++i) {
        if (m_world.QuitRequested()) {
            m_quit = true;
            break;
        }
        const double start = static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency();
        // A world on a manual clock advances by a fixed step, 1/60 s when no target rate is set,
        // however long the frame really took.
        if (ManualClock* manual = m_world.Manual()) manual->Advance(step);
        m_world.Frame();
        Pace(start);
    }
    return !m_quit;
}

int SdlApp::Run() {
    while (!m_quit)
        RunFrames(1);
    return 0;
}

bool SdlApp::SaveCapturedFrame(const std::string& path) const {
    if (!m_captured) {
        Log::Error("screenshot " + path + ": no frame was captured");
        return false;
    }
    return PngWriter::Write(path, *m_captured);
}

} // namespace engine
