/*
 * Registers ComMarquee under its name; call it before loading templates that use it.
 */
#include "game/ui/ResourceBarTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "game/ui/ComMarquee.h"

namespace TernGames {
void RegisterResourceBarTypes() {
    engine::ComponentRegistry::Register<ComMarquee>("ComMarquee");
}
} // namespace TernGames
