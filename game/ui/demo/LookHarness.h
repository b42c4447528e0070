#pragma once
// Look tools: each *Look.cpp here builds one program that sets up a screen over a plain backdrop and
// shows it in a window, or writes it to a PNG:  <tool> [--screenshot FILE] [--size WxH] [--frames N]
// [--case NAME]. The case name lets one tool show several states of its screens.
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/TtfTextBackend.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScopedTextBackend.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "game/boot/GameBoot.h"
#include "game/ui/WindowManager.h"

namespace look {

struct Run {
    engine::World& world;
    std::string caseName;
};

// A plain shape of a backdrop (sky, glows, stand-in tiles): anchored at one point, not hit by pointers.
inline engine::GameObject* Rect(engine::World& world, engine::GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                                glm::vec2 size, glm::vec4 color, engine::ui::Image::Shape shape,
                                float radius = 0.f, const char* sprite = nullptr) {
    engine::GameObject* go = world.CreateObject("Backdrop", &parent->GetTransform());
    auto* rt = engine::ui::RectTransform::Of(go);
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    auto* img = go->AddComponent<engine::ui::Image>();
    img->color = color;
    img->shape = shape;
    img->cornerRadius = radius;
    img->raycastTarget = false;
    if (sprite) img->sprite = sprite;
    return go;
}

// setup runs once the world, UI and preference store exist; step (optional) runs after each frame.
inline int RunLook(int argc, char** argv, const std::function<void(Run&)>& setup) {
    std::string shot, caseName;
    int frames = 30;
    engine::SdlAppOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--screenshot" && i + 1 < argc) {
            shot = argv[++i];
        } else if (a == "--case" && i + 1 < argc) {
            caseName = argv[++i];
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) return 2;
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", a.c_str());
            return 2;
        }
    }
    engine::World world(shot.empty() ? std::make_unique<engine::RealClock>() : nullptr);
    // Every demo song, the served ones too: the looks show the screens, not the downloads.
    GameBoot boot(world, {.resourceRoots = {TT_ASSETS_DIR, TT_GENERATED_DIR, TT_SONGS_DIR}});
    if (!shot.empty()) {
        options.offscreen = true;
        options.vsync = false;
        options.pace = false;
    }
    auto app = engine::SdlApp::Create(world, options);
    if (!app) return 1;
    auto text = engine::TtfTextBackend::Create();
    std::optional<engine::ui::ScopedTextBackend> useText;
    if (text) useText.emplace(*text);
    engine::ui::UIRenderer ui(world, app->Renderer().Backend());
    ui.Attach(app->Renderer());
    Run run{world, caseName};
    setup(run);
    int rc = 0;
    if (shot.empty()) {
        rc = app->Run();
    } else {
        if (frames > 1) app->RunFrames(frames - 1);
        app->CaptureNextFrame();
        if (!app->RunFrames(1) || !app->SaveCapturedFrame(shot)) rc = 1;
    }
    TernGames::WindowManager::CloseAll();
    ui.Detach();
    return rc;
}

} // namespace look
