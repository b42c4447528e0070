#pragma once
#include <span>
#include <string>

#include "game/data/ITableItem.h"
#include "game/data/LOCKTYPE.h"
#include "game/data/TableField.h"

namespace TernGames {

// A playable character (table "ActorData"). Its template is "Player/" + Model.
class ActorData : public ITableItem {
public:
    int Id = 0;
    std::string Name;
    std::string Model;
    int LockType = 0;

    LOCKTYPE UnLockType() const { return static_cast<LOCKTYPE>(LockType); }
    // Free characters, VIP players and the unlock-all switch read as unlocked; otherwise the stored flag.
    bool IsUnlock() const;
    void SetIsUnlock(bool value);
    // The preference key of the unlock flag: the decimal id followed by "_Actor_IsUnLock".
    std::string UnlockKey() const;

    int Key() override { return Id; }
    static std::span<const TableField<ActorData>> TableFields();
};

} // namespace TernGames
