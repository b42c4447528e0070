#pragma once
#include <string>

#include "game/data/ActorData.h"
#include "game/data/TableManager.h"

namespace TernGames {

// The character table and the character in use.
class ActorDataManager : public TableManager<ActorData, ActorDataManager> {
public:
    static constexpr int kDefaultPlayerId = 3002;
    static constexpr const char* kPlayerIdInUse = "PlayerIdInUse";

    std::string TableName() override { return "ActorData"; }

    // The stored character when it exists and is unlocked, else the free default 3002.
    int PlayerIdInUse();
    void SetPlayerIdInUse(int id);
};

} // namespace TernGames
