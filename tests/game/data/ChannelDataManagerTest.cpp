/*
 * Checks how a player is assigned to a channel by weighted random draw, and when a later start
 * draws again. The first read in a process compares the table's signature and the app version with
 * those in the profile, then keeps or redraws the stored channel. The tests play several starts
 * over one profile by calling NewProcess, and set the random number through next. The draws
 * counter tells a kept channel from one that was drawn again with the same result.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "engine/device/Device.h"
#include "game/data/ChannelDataManager.h"
#include "tests/game/data/DataTestEnv.h"

using TernGames::ChannelDataManager;
using TernGames::DataManager;

namespace {

// Shares stay strings so that a test controls their exact text, "0" included. The second header
// line carries the field names.
std::string Table(const std::vector<std::tuple<int, std::string, std::string, std::string>>& rows) {
    std::string t = "id\tname\tshare\told share\nId\tName\tPercent\tPercentOldUser\n";
    for (auto& [id, name, p, old] : rows)
        t += std::to_string(id) + "\t" + name + "\t" + p + "\t" + old + "\n";
    return t;
}

class ChannelDataManagerTest : public DataTestEnv {
protected:
    void SetUp() override {
        DataTestEnv::SetUp();
        engine::Device::SetAppVersion("1.0");
        tables["Channel"] = Table({{1, "Direct", "0.7", "0"}, {2, "Store", "0.3", "0.5"}});
        NewProcess();
    }
    // A later start: the manager and its once-per-process check begin again; the profile stays.
    void NewProcess() {
        Restart();
        TernGames::DataHooks::SetLanguage(nullptr); // the language manager's own answer
        draws = 0;
        // Must follow Restart, which drops the manager and its random source with it. The lambda
        // reads next when a draw happens, so a test may set it after NewProcess.
        ChannelDataManager::Instance().SetRandomSource([this] {
            ++draws;
            return next;
        });
    }
    // Goes through DataManager as the game does; the first call in a process is the one that runs
    // the check.
    std::string Read() { return DataManager::OtherChannel(); }

    float next = 0.5f;
    int draws = 0;
};

TEST_F(ChannelDataManagerTest, AFreshInstallDrawsByTheNewUserShares) {
    // Shares are summed in table order and the first sum that reaches the number wins. Direct
    // covers 0 to 0.7 inclusive; 0.71 passes it and lands in Store, whose sum is 1.
    struct Case {
        float r;
        const char* want;
    } cases[] = {{0.f, "Direct"}, {0.5f, "Direct"}, {0.7f, "Direct"}, {0.71f, "Store"}, {1.f, "Store"}};
    for (const Case& c : cases) {
        prefs->DeleteAll();
        NewProcess();
        next = c.r;
        EXPECT_EQ(Read(), c.want) << c.r;
        EXPECT_EQ(prefs->GetString("OtherChannel", ""), c.want);
        // The signature joins each name with its new-user share and leaves the old-user share out.
        EXPECT_EQ(prefs->GetString("ChannelString", ""), "Direct0.7Store0.3");
        EXPECT_EQ(prefs->GetString("CurrentApplicationVersion", ""), "1.0");
    }
    // Shares that add up to less than the number: the first channel.
    prefs->DeleteAll();
    tables["Channel"] = Table({{1, "Direct", "0.2", "0"}, {2, "Store", "0.3", "0"}});
    NewProcess();
    // The sum ends at 0.2 + 0.3 = 0.5, below 0.9, so no row is reached.
    next = 0.9f;
    EXPECT_EQ(Read(), "Direct");
}

TEST_F(ChannelDataManagerTest, TheChannelStaysAcrossReadsAndStartsWhileTheTableStaysTheSame) {
    next = 0.9f;
    EXPECT_EQ(Read(), "Store");
    EXPECT_EQ(draws, 1);
    // This number would give Direct, so reading Store proves there was no second draw.
    next = 0.1f;
    EXPECT_EQ(Read(), "Store") << "a second read in the same process";
    NewProcess();
    EXPECT_EQ(Read(), "Store") << "a later start with the same table and app";
    EXPECT_EQ(draws, 0);
    NewProcess();
    // Setting the version after NewProcess still counts, because the check waits for the first
    // read.
    engine::Device::SetAppVersion("2.0");
    EXPECT_EQ(Read(), "Store") << "an update alone re-draws nobody";
    EXPECT_EQ(draws, 0);
}

TEST_F(ChannelDataManagerTest, ATableChangeReDrawsByOldOrNewSharesDependingOnTheAppVersion) {
    // In the first case Direct has no old-user share, so 0.8 is drawn over 0, 0.5 and 0.5: the
    // sums are 0, 0.5 and 1, giving Partner. In the second case Store has a share of 0.5 and
    // stays, although the same draw would have moved it. With an update, 0.5 falls within Direct's
    // new-user share of 0.9.
    struct Case {
        const char* name;
        const char* before; // the channel drawn on the first table
        std::string changed;
        const char* version; // app version at the later start
        float r;
        const char* want;
        const char* storedVersion;
    } cases[] = {
        // Same app: only players in a channel without an old-user share move, by the old-user shares.
        {"share changed, channel without old share", "Direct",
         Table({{1, "Direct", "0.6", "0"}, {2, "Store", "0.4", "0.5"}, {3, "Partner", "0", "0.5"}}), "1.0",
         0.8f, "Partner", "1.0"},
        {"share changed, channel with old share", "Store",
         Table({{1, "Direct", "0.6", "0"}, {2, "Store", "0.4", "0.5"}, {3, "Partner", "0", "0.5"}}), "1.0",
         0.8f, "Store", "1.0"},
        {"old shares add up short", "Direct", Table({{1, "Direct", "0.6", "0"}, {2, "Store", "0.4", "0.2"}}),
         "1.0", 0.9f, "Direct", "1.0"},
        // Only old-user shares changed: the signature is the same, nobody moves.
        {"old shares only", "Direct", Table({{1, "Direct", "0.7", "0.9"}, {2, "Store", "0.3", "0.1"}}), "1.0",
         0.95f, "Direct", "1.0"},
        // Table and app changed together: everybody is drawn by the new-user shares.
        {"with an update", "Store", Table({{1, "Direct", "0.9", "0"}, {2, "Store", "0.1", "0.5"}}), "2.0",
         0.5f, "Direct", "2.0"},
    };
    for (const Case& c : cases) {
        prefs->DeleteAll();
        tables["Channel"] = Table({{1, "Direct", "0.7", "0"}, {2, "Store", "0.3", "0.5"}});
        engine::Device::SetAppVersion("1.0");
        NewProcess();
        // On the first table 0.1 falls within Direct's 0.7 and 0.9 falls in Store.
        next = std::string(c.before) == "Direct" ? 0.1f : 0.9f;
        ASSERT_EQ(Read(), c.before) << c.name;

        // Table and version both change between two starts, before the new process makes its first
        // read.
        tables["Channel"] = c.changed;
        engine::Device::SetAppVersion(c.version);
        NewProcess();
        next = c.r;
        EXPECT_EQ(Read(), c.want) << c.name;
        EXPECT_EQ(prefs->GetString("OtherChannel", ""), c.want) << c.name;
        EXPECT_EQ(prefs->GetString("CurrentApplicationVersion", ""), c.storedVersion) << c.name;
        // A third start must find the new signature stored; otherwise the player would be drawn
        // again on each start.
        NewProcess();
        EXPECT_EQ(Read(), c.want) << c.name << ": settled";
        EXPECT_EQ(draws, 0) << c.name;
    }
}

TEST_F(ChannelDataManagerTest, AnEmptyTableLogsAndStoresNothing) {
    // The first text has headers and no rows; the empty one stands for a table that can't be found
    // at all.
    for (const char* table : {"id\tname\tshare\told\nId\tName\tPercent\tPercentOldUser\n", ""}) {
        prefs->DeleteAll();
        if (*table)
            tables["Channel"] = table;
        else
            tables.erase("Channel");
        NewProcess();
        log.Clear();
        EXPECT_EQ(Read(), "");
        // The second read must not repeat the check, which is why only one log line is expected.
        EXPECT_EQ(Read(), "");
        EXPECT_EQ(log.Count("no channel is drawn"), 1u);
        EXPECT_FALSE(prefs->HasKey("OtherChannel"));
        EXPECT_FALSE(prefs->HasKey("ChannelString"));
        // With no version or signature stored, the profile still looks like a fresh install to a
        // later start.
        EXPECT_FALSE(prefs->HasKey("CurrentApplicationVersion"));
        EXPECT_EQ(draws, 0);
    }
    // A stored channel survives a release whose table is empty.
    prefs->DeleteAll();
    prefs->SetString("OtherChannel", "Store");
    NewProcess();
    EXPECT_EQ(Read(), "Store");
}

TEST_F(ChannelDataManagerTest, TheSignatureIsTheSameUnderEveryLocale) {
    tables["Channel"] =
        Table({{1, "Direct", "0.6", "0"}, {2, "Store", "0.25", "0.5"}, {3, "Partner", "0.15", "0.5"}});
    NewProcess();
    const std::string want = "Direct0.6Store0.25Partner0.15";
    EXPECT_EQ(ChannelDataManager::Instance().ChannelSignature(), want);
    // Under a locale with a decimal comma, when the machine has one.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // A share printed through the C locale functions could become "0,25" here. The signature would
    // then differ from the stored one and players would be drawn again.
    for (const char* l : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        if (!std::setlocale(LC_ALL, l)) continue;
        EXPECT_EQ(ChannelDataManager::Instance().ChannelSignature(), want) << l;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // old name was copied because later setlocale calls may overwrite the returned text.
    std::setlocale(LC_ALL, old.c_str());
}

TEST_F(ChannelDataManagerTest, ShowTextListsEveryRecord) {
    ChannelDataManager::Instance().ShowText();
    EXPECT_TRUE(log.Contains("Direct, 0.7, 0"));
    EXPECT_TRUE(log.Contains("Store, 0.3, 0.5"));
}

} // namespace
