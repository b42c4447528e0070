#pragma once

namespace TernGames {
// Registers the resource bar's widgets with the template system (ComMarquee).
void RegisterResourceBarTypes();
} // namespace TernGames
