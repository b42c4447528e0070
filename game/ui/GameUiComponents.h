#pragma once

namespace TernGames {

// Registers the engine's UI components and the game's own UI components by name for templates.
class GameUiComponents {
public:
    static void RegisterComponents();
};

} // namespace TernGames
