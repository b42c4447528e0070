/*
 * Checks which characters count as unlocked and which one is in use, over a three-row table and a
 * fresh profile. The unlock state combines the row's lock type, a stored flag per character, and
 * the VIP and unlock-all settings. The character in use is judged by that state at each read, with
 * 3002 as the fallback.
 */
#include <gtest/gtest.h>

#include "tests/game/data/DataTestEnv.h"

using TernGames::ActorDataManager;
using TernGames::DataManager;

namespace {

class ActorDataManagerTest : public DataTestEnv {
protected:
    void SetUp() override {
        DataTestEnv::SetUp();
        // The second line holds the field names. The rows cover lock types 0 (open), 1 (needs its
        // stored flag) and 3 (opened here by VIP or unlock-all).
        tables["ActorData"] = "id\tname\tmodel\tlock\nId\tName\tModel\tLockType\n"
                              "3002\tSprout\tSprout\t0\n3001\tComet\tComet\t1\n3003\tEmber\tEmber\t3\n";
    }
};

TEST_F(ActorDataManagerTest, UnlockReadsPerLockTypeWithVipAndUnlockAll) {
    struct Case {
        int id;
        bool stored, vip, all;
        bool unlocked;
    } cases[] = {
        {3002, false, false, false, true}, {3001, false, false, false, false},
        {3001, true, false, false, true},  {3003, false, true, false, true},
        {3003, false, false, true, true},  {3003, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Clears the flag a previous case stored; 3001 appears both without and with it.
        prefs->DeleteAll();
        auto actor = ActorDataManager::Instance().GetItem(c.id);
        ASSERT_NE(actor, nullptr);
        if (c.stored) actor->SetIsUnlock(true);
        DataManager::SetIsVIP(c.vip);
        DataManager::SetUnlockAllSkins(c.all);
        EXPECT_EQ(actor->IsUnlock(), c.unlocked) << c.id << " stored=" << c.stored << " vip=" << c.vip;
    }
    ActorDataManager::Instance().GetItem(3001)->SetIsUnlock(true);
    EXPECT_EQ(prefs->GetInt("3001_Actor_IsUnLock", 0), 1);
}

TEST_F(ActorDataManagerTest, CharacterInUseFallsBackTo3002) {
    auto& actors = ActorDataManager::Instance();
    EXPECT_EQ(actors.PlayerIdInUse(), 3002) << "nothing stored";
    // The setter stores even a locked id and the fallback happens on reading, so the choice comes
    // back once VIP is on, without another write.
    actors.SetPlayerIdInUse(3001);
    EXPECT_EQ(prefs->GetInt("PlayerIdInUse", 0), 3001);
    EXPECT_EQ(actors.PlayerIdInUse(), 3002) << "locked";
    DataManager::SetIsVIP(true);
    EXPECT_EQ(actors.PlayerIdInUse(), 3001) << "VIP unlocks every character";
    actors.SetPlayerIdInUse(4242);
    EXPECT_EQ(actors.PlayerIdInUse(), 3002) << "no such character";
}

TEST_F(ActorDataManagerTest, EmptyCharacterTableStillGivesTheDefault) {
    tables.erase("ActorData");
    // The default id is returned without a matching record, so a caller may hold an id that
    // GetItem can't resolve.
    EXPECT_EQ(ActorDataManager::Instance().PlayerIdInUse(), 3002);
    EXPECT_EQ(ActorDataManager::Instance().GetAllCount(), 0);
}

} // namespace
