/*
 * Remembers the chosen character in the preferences and checks it against the table whenever it is
 * read.
 */
#include "game/data/ActorDataManager.h"

#include "engine/prefs/PreferenceStore.h"

namespace TernGames {

int ActorDataManager::PlayerIdInUse() {
    const int id = engine::Prefs().GetInt(kPlayerIdInUse, kDefaultPlayerId);
    const auto actor = GetItem(id);
    return actor && actor->IsUnlock() ? id : kDefaultPlayerId;
}

void ActorDataManager::SetPlayerIdInUse(int id) {
    // Stored without a check; PlayerIdInUse falls back when the id is unusable.
    engine::Prefs().SetInt(kPlayerIdInUse, id);
}

} // namespace TernGames
