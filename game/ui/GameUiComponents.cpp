#include "game/ui/GameUiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"
#include "game/ui/EmptyForRaycast.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/Switcher.h"
#include "game/ui/UIDragMove.h"
#include "game/ui/UIMainMenuToggle.h"
#include "game/ui/UIRoot.h"

namespace TernGames {

void GameUiComponents::Register() {
    engine::ui::UiComponents::Register();
    engine::ComponentRegistry::Register<UIRoot>("UIRoot");
    engine::ComponentRegistry::Register<EventTriggerListener>("EventTriggerListener");
    engine::ComponentRegistry::Register<UIDragMove>("UIDragMove");
    engine::ComponentRegistry::Register<Switcher>("Switcher");
    engine::ComponentRegistry::Register<UIMainMenuToggle>("UIMainMenuToggle");
    engine::ComponentRegistry::Register<EmptyForRaycast>("EmptyForRaycast");
}

} // namespace TernGames
