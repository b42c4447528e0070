#pragma once
#include <functional>


namespace engine {
class GameObject;
}

namespace TernGames {

enum class ImportDifficulty;

// The Easy / Normal / Hard pills on an imported song's card: three small buttons in a row beside the
// card's favourite and delete buttons. Built in code on the first imported song a card shows, so the card
// template stays the same for every other song.
namespace ImportDifficultyPicker {

// The picker under `parent` (made on the first call); `onPick` runs with the difficulty tapped.
engine::GameObject* Ensure(engine::GameObject* parent, std::function<void(ImportDifficulty)> onPick);
// Marks the chosen pill.
void Show(engine::GameObject* picker, ImportDifficulty chosen);

} // namespace ImportDifficultyPicker
} // namespace TernGames
