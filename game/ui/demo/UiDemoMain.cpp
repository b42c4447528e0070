#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/files/Resources.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/TtfTextBackend.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "game/ui/GameUiComponents.h"
#include "game/ui/Window.h"

namespace {

// The look test: a title, a button, a toggle, a filled ring and text in three scripts.
class UIDemoWnd : public TernGames::Window<UIDemoWnd> {
public:
    static TernGames::WindowTemplateAttribute WindowTemplate() { return {"UIDemoWnd"}; }
};

} // namespace

// ui_demo [--screenshot FILE] [--size WxH]: shows the demo window, or writes it to a PNG.
int main(int argc, char** argv) {
    std::string shot;
    engine::SdlAppOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--screenshot" && i + 1 < argc) {
            shot = argv[++i];
        } else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) {
                engine::Log::Error("--size wants WIDTHxHEIGHT");
                return 2;
            }
        } else {
            engine::Log::Error("unknown argument: " + a);
            return 2;
        }
    }
    engine::Paths::SetResourceRoots({TT_ASSETS_DIR});
    engine::RenderSystem::RegisterComponents();
    TernGames::GameUiComponents::Register();
    engine::World world(shot.empty() ? std::make_unique<engine::RealClock>() : nullptr);
    world.SetTextLoader([](const std::string& p) { return engine::Resources::LoadText(p); });
    if (!shot.empty()) {
        options.offscreen = true;
        options.vsync = false;
        options.pace = false;
    }
    auto app = engine::SdlApp::Create(world, options);
    if (!app) return 1;
    auto text = engine::TtfTextBackend::Create();
    if (text) engine::ui::Text::SetBackend(text.get());
    engine::ui::UIRenderer ui(world, app->Renderer().Backend());
    ui.Attach(app->Renderer());
    TernGames::GlobalFunc::OpenWnd<UIDemoWnd>();
    int rc = 0;
    if (shot.empty()) {
        rc = app->Run();
    } else {
        app->RunFrames(3);
        app->CaptureNextFrame();
        if (!app->RunFrames(1) || !app->SaveCapturedFrame(shot)) rc = 1;
    }
    TernGames::WindowManager::CloseAll();
    ui.Detach();
    engine::ui::Text::SetBackend(nullptr);
    return rc;
}
