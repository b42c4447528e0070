/*
 * Keeps the installed start-up services, one set per world, and supplies the defaults the shell
 * can run on. By default the update finishes at once, the table load reports zero tables and ends,
 * and the day number lives in the preference store.
 */
#include "game/shell/StartUpServices.h"

#include "engine/core/WorldState.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/shell/HomeScene.h"

namespace TernGameLibs {
namespace {

std::shared_ptr<StartUpServices>& current() {
    // Installed services go with the world.
    static engine::WorldLocal<std::shared_ptr<StartUpServices>> s;
    std::shared_ptr<StartUpServices>& held = *s;
    if (!held) held = std::make_shared<StartUpServices>();
    return held;
}

} // namespace

StartUpServices& StartUpServices::Current() {
    return *current();
}

void StartUpServices::Install(std::shared_ptr<StartUpServices> services) {
    // Null becomes a fresh default object, so the slot is filled again at once.
    current() = services ? std::move(services) : std::make_shared<StartUpServices>();
}

void StartUpServices::SetVerCode(const std::string&) {}

void StartUpServices::BeginUpdate(const std::string&, const std::vector<std::string>&, std::int32_t, bool,
                                  std::function<void()> onFinish) {
    // Runs before BeginUpdate returns, so the caller must be ready for it when calling.
    if (onFinish) onFinish();
}

engine::Routine StartUpServices::LoadAllTables(HomeScene& scene) {
    scene.SetTableNums(0);
    co_return;
}

int StartUpServices::GameDayofYear() {
    return engine::Prefs().GetInt("GameDayofYear", 0);
}

void StartUpServices::SetGameDayofYear(int value) {
    engine::Prefs().SetInt("GameDayofYear", value);
}

} // namespace TernGameLibs
