/*
 * Pushes made-up window and application events into SDL's queue and checks how they change the
 * world's paused state. Each step sends one event, runs one frame so that the app takes it in, and
 * compares the state, while a listener records the notifications. The steps share one app, so each
 * starts from what the earlier ones left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/core/World.h"
#include "engine/sdl/SdlApp.h"

using namespace engine;

namespace {

// The window's events reach the world as one pause notification: paused while minimised, in the
// background or without focus, resumed only when none of these holds.
TEST(SdlAppPauseTest, MinimiseFocusLossAndTheBackgroundPauseUntilAllAreOver) {
    World world;
    SdlAppOptions o;
    o.offscreen = true;
    o.pace = false;
    o.width = o.height = 32;
    auto app = SdlApp::Create(world, o);
    if (!app) GTEST_SKIP() << "no OpenGL 3.3 context can be made here";
    std::vector<bool> heard;
    world.onApplicationPause.Add([&](bool paused) { heard.push_back(paused); });
    auto window = [&](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        // Carries the app's own window id, so the event is about this window.
        e.window.windowID = SDL_GetWindowID(app->Window());
        SDL_PushEvent(&e);
    };
    auto app_event = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    };
    struct Step {
        std::function<void()> send;
        bool paused;
    };
    // The order matters: each step builds on the reasons to pause that are still open. A focus
    // gain ends the pause in step 5 but not in step 7, where the app is still in the background.
    const std::vector<Step> steps = {
        {[&] { window(SDL_WINDOWEVENT_FOCUS_LOST); }, true},
        {[&] { window(SDL_WINDOWEVENT_FOCUS_GAINED); }, false},
        {[&] { window(SDL_WINDOWEVENT_MINIMIZED); }, true},
        {[&] { window(SDL_WINDOWEVENT_FOCUS_LOST); }, true},
        {[&] { window(SDL_WINDOWEVENT_RESTORED); }, true}, // still without focus
        {[&] { window(SDL_WINDOWEVENT_FOCUS_GAINED); }, false},
        {[&] { app_event(SDL_APP_WILLENTERBACKGROUND); }, true},
        {[&] { window(SDL_WINDOWEVENT_FOCUS_GAINED); }, true},
        {[&] { app_event(SDL_APP_DIDENTERFOREGROUND); }, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        steps[i].send();
        ASSERT_TRUE(app->RunFrames(1));
        EXPECT_EQ(world.IsApplicationPaused(), steps[i].paused);
    }
    // Nine steps give six notices, because steps 3, 4 and 7, counted from zero, leave the state as
    // it was.
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false, true, false}))
        << "one notice per change of state";
}

} // namespace
