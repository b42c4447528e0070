#pragma once
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace TernGames {

class ISongCard;

// What the list keeps per card object it made: the card component on the object's root.
struct MyListItemViewsHolder {
    engine::Ref<engine::GameObject> root;
    engine::Ref<ISongCard> SongCard;
};

} // namespace TernGames
