// Template and scene JSON: the input is both an object template and a scene file. Other paths it names
// ("template": "InMap/Box") come from the shipped assets, so nested templates are exercised too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/files/Resources.h"
#include "engine/input/Input.h"
#include "game/boot/GameBoot.h"
#include "game/shell/GameLog.h"

namespace {
std::string g_input;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    engine::Paths::SetResourceRoots({std::string(TT_SOURCE_DIR) + "/assets"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_input.assign(reinterpret_cast<const char*>(data), size);
    // Started as the game starts a world, so every type a template may name exists with the services it uses.
    auto world = std::make_unique<engine::World>();
    auto boot = std::make_unique<GameBoot>(*world, GameBoot::Options{});
    world->SetTextLoader([](const std::string& path) -> std::optional<std::string> {
        if (path == "Fuzz/Input" || path == "Scenes/Fuzz") return g_input;
        return engine::Resources::LoadText(path);
    });
    (void)world->Templates().Load("Fuzz/Input");
    (void)world->Templates().BuildScene("Fuzz");
    boot.reset();
    world.reset();
    engine::Input::Reset();
    return 0;
}
