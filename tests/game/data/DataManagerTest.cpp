/*
 * Checks how DataManager reads and writes the player's profile in the preference store: defaults,
 * key names and stored types, conversion of odd values, and the limits on coins. Tests write
 * through one side and read through the other, so that both the accessor and the stored form are
 * pinned down. Changing a key or its type here means that profiles already saved would read
 * differently. Some answers are held for the length of a process, which is why tests restart or
 * forget that state between steps.
 */
#include <any>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "tests/game/data/DataTestEnv.h"

using TernGames::DataManager;

namespace {

// Adds nothing to its base, which gives a test an empty store, a world and a log capture; the name
// only groups the tests.
class DataManagerTest : public DataTestEnv {};

TEST_F(DataManagerTest, FreshInstallReadsTheDefaults) {
    EXPECT_TRUE(DataManager::IsFirstStart());
    EXPECT_EQ(DataManager::GameDayofYear(), 0);
    EXPECT_FALSE(DataManager::IsVIP());
    EXPECT_FALSE(DataManager::UnlockAllSongs());
    EXPECT_FALSE(DataManager::UnlockAllSkins());
    EXPECT_FLOAT_EQ(DataManager::DragSensitive(), 16.0f);
    EXPECT_FLOAT_EQ(DataManager::CameraXDelay(), 0.9f);
    EXPECT_FLOAT_EQ(DataManager::ReviveTimes(), 9.0f);
    EXPECT_TRUE(DataManager::IsFreeRevive());
    EXPECT_FALSE(DataManager::AutoRun());
    EXPECT_EQ(DataManager::ATTResult(), 0);
    EXPECT_EQ(DataManager::CoinCount(), 0);
    EXPECT_EQ(DataManager::DebugLevel(), TernGameLibs::EDebugLevel::Error);
    EXPECT_EQ(DataManager::OtherChannel(), "");
}

// The fallback of -1 differs from the expected numbers, so a value written under another key, or
// not written at all, fails the check. Booleans are stored as 0 or 1, and ReviveTimes is stored as
// a float although it is set here from an integer.
TEST_F(DataManagerTest, WritesGoToTheirKeysAsTheStoreTypes) {
    DataManager::SetIsFirstStart(false);
    DataManager::SetIsFreeRevive(false);
    DataManager::SetUnlockAllSongs(true);
    DataManager::SetDragSensitive(22.5f);
    DataManager::SetReviveTimes(0);
    DataManager::SetCoinCount(340);
    DataManager::SetDebugLevel(TernGameLibs::EDebugLevel::Debug);
    DataManager::SetChannel("Store");
    DataManager::SetGameDayofYear(2025123);

    EXPECT_EQ(prefs->GetInt("is_first_start", -1), 0);
    EXPECT_EQ(prefs->GetInt("IsFreeRevive", -1), 0);
    EXPECT_EQ(prefs->GetInt("UnlockAllSongs", -1), 1);
    EXPECT_FLOAT_EQ(prefs->GetFloat("DragSensitive", -1), 22.5f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("ReviveTimes", -1), 0.0f);
    EXPECT_EQ(prefs->GetInt("CoinCount", -1), 340);
    EXPECT_EQ(prefs->GetInt("DebugLevel", -1), 1);
    EXPECT_EQ(prefs->GetString("OtherChannel", ""), "Store");
    EXPECT_EQ(prefs->GetInt("GameDayofYear", -1), 2025123);

    EXPECT_FALSE(DataManager::IsFirstStart());
    EXPECT_TRUE(DataManager::UnlockAllSongs());
    EXPECT_FLOAT_EQ(DataManager::DragSensitive(), 22.5f);
    EXPECT_EQ(DataManager::OtherChannel(), "Store");
    // Flags count only as 1: another stored number is not "on".
    prefs->SetInt("IsVIP", 2);
    EXPECT_FALSE(DataManager::IsVIP());
}

TEST_F(DataManagerTest, FirstGameFlagHoldsForTheWholeFirstProcess) {
    engine::LocalTime day;
    day.year = 2025;
    day.month = 2;
    day.day = 3; // day 34 of the year
    engine::Device::SetLocalNow(day);

    // Asking has a side effect: the first call finds no stored day, answers false and stores
    // today's, 31 + 3 = 34. Later calls in the same process must keep to that answer even though
    // the key is no longer empty.
    EXPECT_FALSE(DataManager::IsNoFirstGame());
    EXPECT_EQ(prefs->GetInt("is_first_game", 0), 34);
    EXPECT_FALSE(DataManager::IsNoFirstGame()) << "cached for the process";

    Restart(); // a second process over the same store
    EXPECT_TRUE(DataManager::IsNoFirstGame());
    EXPECT_TRUE(DataManager::IsNoFirstGame());
}

// The refresh follows the write and not a change of value: setting true twice sends it twice,
// while setting false sends nothing, even when it takes the status away.
TEST_F(DataManagerTest, VipRefreshIsSentOnEveryTrueWriteOnly) {
    engine::World world;
    int sent = 0;
    world.Bus().AddListener("VIPRefresh", [&sent](const std::any&) { ++sent; });
    DataManager::SetIsVIP(false);
    EXPECT_EQ(sent, 0);
    DataManager::SetIsVIP(true);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(DataManager::IsVIP());
    DataManager::SetIsVIP(true);
    EXPECT_EQ(sent, 2);
    DataManager::SetIsVIP(false);
    EXPECT_EQ(sent, 2);
    EXPECT_FALSE(DataManager::IsVIP());
}

} // namespace

namespace {

// A profile value written by another version or by hand: what each reads as, and what it leaves stored.
TEST_F(DataManagerTest, AStoredValueOfAnotherKindConvertsAndOneOutOfRangeIsClamped) {
    // The store function plants the raw value, coins is what CoinCount must then return, and said
    // tells whether the log must mention the value.
    struct Case {
        const char* what;
        std::function<void(engine::PreferenceStore&)> store;
        int coins;
        bool said;
    };
    // The float 399.6 reads as 400, so it is rounded and not cut off. 9e9 does not fit an int, so
    // it has to be limited before it is converted, as C++ leaves such a conversion undefined. Text
    // that is no number falls back to 0 without a log line.
    const Case cases[] = {
        {"an int", [](auto& p) { p.SetInt("CoinCount", 400); }, 400, false},
        {"numeric text", [](auto& p) { p.SetString("CoinCount", "400"); }, 400, true},
        {"a float", [](auto& p) { p.SetFloat("CoinCount", 399.6f); }, 400, true},
        {"text that is no number", [](auto& p) { p.SetString("CoinCount", "lots"); }, 0, false},
        {"negative", [](auto& p) { p.SetInt("CoinCount", -5); }, 0, true},
        {"past the maximum", [](auto& p) { p.SetFloat("CoinCount", 9e9f); }, DataManager::MaxCoins, true},
        {"the int maximum", [](auto& p) { p.SetInt("CoinCount", INT_MAX); }, DataManager::MaxCoins, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This store and the log hide the fixture's members of the same name, so a case sees
        // neither the values nor the messages of the one before.
        engine::ScopedPrefs prefs;
        engine::LogCapture log;
        c.store(engine::Prefs());
        EXPECT_EQ(DataManager::CoinCount(), c.coins);
        // The second read must give the same number without a second message; the count below
        // allows one for both reads.
        EXPECT_EQ(DataManager::CoinCount(), c.coins);
        EXPECT_EQ(log.Count("profile: CoinCount"), c.said ? 1u : 0u);
        // Clears what DataManager holds for the process, so that nothing remembered from this
        // stored value reaches the next case.
        DataManager::ForgetProcessState();
    }
    engine::ScopedPrefs prefs;
    engine::Prefs().SetString("DragSensitive", "12.5");
    engine::Prefs().SetInt("CameraXDelay", 2);
    EXPECT_FLOAT_EQ(DataManager::DragSensitive(), 12.5f);
    EXPECT_FLOAT_EQ(DataManager::CameraXDelay(), 2.f);
    engine::Prefs().SetInt("IsVIP", 1);
    engine::Prefs().SetString("UnlockAllSongs", "1");
    EXPECT_TRUE(DataManager::IsVIP());
    EXPECT_TRUE(DataManager::UnlockAllSongs());
}

TEST_F(DataManagerTest, CoinsSaturateAtTheMaximumAndAtZero) {
    engine::ScopedPrefs prefs;
    engine::Prefs().SetInt("CoinCount", INT_MAX);
    DataManager::AddCoins(100);
    EXPECT_EQ(DataManager::CoinCount(), DataManager::MaxCoins);
    // The limited sum is what gets stored; it is not enough that reading limits it.
    EXPECT_EQ(engine::Prefs().GetInt("CoinCount"), DataManager::MaxCoins);
    DataManager::SetCoinCount(DataManager::MaxCoins - 10);
    DataManager::AddCoins(100);
    EXPECT_EQ(DataManager::CoinCount(), DataManager::MaxCoins);
    DataManager::SetCoinCount(30);
    DataManager::AddCoins(-100);
    EXPECT_EQ(DataManager::CoinCount(), 0);
    // A plain int addition would overflow in both of these calls, which is undefined in C++. The
    // result must come out at the limit on the side where the true sum lies: the maximum for
    // INT_MAX + INT_MAX, and 0 for INT_MIN - 1.
    EXPECT_EQ(DataManager::SaturatingAdd(INT_MAX, INT_MAX, 0, DataManager::MaxCoins), DataManager::MaxCoins);
    EXPECT_EQ(DataManager::SaturatingAdd(INT_MIN, -1, 0, 10), 0);
}

} // namespace
