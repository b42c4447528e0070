/*
 * Maps the character table's columns to fields and keeps each character's unlock flag in the
 * preferences.
 */
#include "game/data/ActorData.h"

#include "engine/prefs/PreferenceStore.h"
#include "game/data/DataManager.h"

namespace TernGames {
namespace {

const TableField<ActorData> kFields[] = {
    Field<&ActorData::Id>("Id"),
    Field<&ActorData::Name>("Name"),
    Field<&ActorData::Model>("Model"),
    Field<&ActorData::LockType>("LockType"),
};

} // namespace

std::span<const TableField<ActorData>> ActorData::TableFields() {
    return kFields;
}

std::string ActorData::UnlockKey() const {
    // Id 3002 gives "3002_Actor_IsUnLock"; changing this format would lose sight of flags already
    // stored.
    return std::to_string(Id) + "_Actor_IsUnLock";
}

bool ActorData::IsUnlock() const {
    return LockType == 0 || DataManager::IsVIP() || DataManager::UnlockAllSkins() ||
           engine::Prefs().GetInt(UnlockKey(), 0) == 1;
}

void ActorData::SetIsUnlock(bool value) {
    // Only the stored flag changes; clearing it does not lock a character that IsUnlock grants for
    // another reason.
    engine::Prefs().SetInt(UnlockKey(), value ? 1 : 0);
}

} // namespace TernGames
