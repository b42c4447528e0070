#pragma once
#include <span>

namespace TernGames {

// The game's UI icons, drawn in code and registered by name in the engine's sprite library, so screens
// need no bitmap files. Icons that screens tint are white; coin, diamond, star and crown carry their own
// colours (an Image's colour multiplies the sprite). Pixels are straight alpha, as the UI renderer
// blends them. "shadow_round" is nine-sliced: its soft edge sits 28 px inside the image, so give it a
// rectangle about 28 units larger than the panel on each side.
class GameSprites {
public:
    // Draws and registers every sprite not registered yet: a second call only looks the names up.
    static void RegisterAll();
    static std::span<const char* const> Names();
};

} // namespace TernGames
