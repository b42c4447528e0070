/*
 * Holds one process-wide services object, made with the defaults on first use, and gives those
 * defaults their bodies. Current returns a reference into the shared holder, so it should not be
 * kept across an Install or a world reset, either of which swaps the object.
 */
#include "game/shell/StartUpServices.h"

#include "engine/core/ResetList.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/shell/HomeScene.h"

namespace TernGameLibs {
namespace {

std::shared_ptr<StartUpServices>& current() {
    static std::shared_ptr<StartUpServices> s = std::make_shared<StartUpServices>();
    return s;
}

} // namespace

StartUpServices& StartUpServices::Current() {
    return *current();
}

void StartUpServices::Install(std::shared_ptr<StartUpServices> services) {
    current() = services ? std::move(services) : std::make_shared<StartUpServices>();
    // Installed services go with the last world (and after every test).
    engine::ResetList::Add([] { current() = std::make_shared<StartUpServices>(); });
}

void StartUpServices::SetVerCode(const std::string&) {}

void StartUpServices::BeginUpdate(const std::string&, const std::vector<std::string>&, std::int32_t, bool,
                                  std::function<void()> onFinish) {
    // With nothing to update, start-up goes on at once, inside this call; the test is needed
    // because calling an empty std::function throws.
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
