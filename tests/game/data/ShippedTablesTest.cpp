// The tables the game ships: each parses, keys are unique, and what they name exists.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/Paths.h"
#include "engine/files/Resources.h"
#include "game/data/ActorData.h"
#include "game/data/ChannelData.h"
#include "game/data/SongConfig.h"
#include "game/data/SongData.h"
#include "game/data/TableParser.h"
#include "game/data/TablePreloader.h"
#include "game/data/UIConstData.h"

using namespace TernGames;

namespace {

// Shipped files come from the source tree and generated ones from the build tree, so the tests
// don't depend on the working directory.
const std::filesystem::path kAssets = std::filesystem::path(TT_SOURCE_DIR) / "assets";
const std::filesystem::path kGenerated = std::filesystem::path(TT_BINARY_DIR) / "generated";
// The demo songs every build generates (chart "Notes/<name>.txt", audio "Sounds/Songs/<name>.mp3").
const std::set<std::string> kDemoSongs = {"song01", "song02", "song03", "song04", "song05", "song06"};

// Runs against the real shipped tables, not sample text, so a bad edit to a table shows up here as
// a test failure.
class ShippedTablesTest : public ::testing::Test {
protected:
    // Runs before each test, so no test depends on resource roots that another one left behind.
    void SetUp() override { engine::Paths::SetResourceRoots({kAssets, kGenerated}); }

    // Parses a table into records of type T. An empty table counts as a failure, because the loops
    // over records in the tests would otherwise pass without checking anything.
    template <class T> static TableRecords<T> Read(const std::string& name) {
        auto result = TableParser::Parse<T>(name);
        EXPECT_TRUE(result.IsOk()) << name << ": " << result.Error();
        EXPECT_FALSE(result.Value().empty()) << name;
        return result.Value();
    }

    // Key 0 stands for a missing key. The set's insert reports false for a value it already holds,
    // so with keys 5, 8, 5 the third record is the one reported.
    template <class T> static void ExpectUniqueKeys(const std::string& name, const TableRecords<T>& records) {
        std::set<int> keys;
        for (const auto& r : records) {
            const int key = r->Key();
            EXPECT_NE(key, 0) << name << ": a record without a key";
            EXPECT_TRUE(keys.insert(key).second) << name << ": key " << key << " twice";
        }
    }

    // Generated content once the build has made it; until then the name must be one the build will make.
    static void ExpectResolves(const std::string& relative, const std::string& name) {
        // A name in kDemoSongs passes even when its file is absent: "song03" is accepted before
        // generation has run, while a misspelt "song3" needs a real file.
        const bool found = engine::Resources::FindFile(relative).has_value();
        EXPECT_TRUE(found || kDemoSongs.count(name))
            << relative << " is neither shipped nor a generated demo song";
    }

    static std::vector<TableRecords<SongConfig>::value_type> Regions() { return Read<SongConfig>("config"); }
};

// The expected names are four fixed tables plus the song table of each region in config, so a new
// region with its own song table must also be added to the list.
TEST_F(ShippedTablesTest, TableListNamesEveryRegistryTable) {
    const std::vector<std::string> listed = TablePreloader::ReadTableList();
    // Being a set, it lets two regions name the same song table without expecting it twice.
    std::set<std::string> expected = {"UIConst", "config", "ActorData", "Channel"};
    for (const auto& region : Regions())
        expected.insert(region->SongDataName);
    // Comparing as sets ignores the order of the list but also hides repeats, so the size
    // comparison that follows catches a name listed twice.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size())
        << "a name listed twice";
    for (const std::string& name : listed)
        EXPECT_TRUE(engine::Resources::FindFile("Tables/" + name + ".txt"))
            << name << " is listed but not shipped";
}

// Ids 1 and 2 must exist. Further ids are allowed as long as their values are above zero.
TEST_F(ShippedTablesTest, UIConstHoldsTheWindowConstants) {
    const auto records = Read<UIConstData>("UIConst");
    ExpectUniqueKeys("UIConst", records);
    std::set<int> ids;
    for (const auto& r : records) {
        ids.insert(r->Id);
        EXPECT_GT(r->value, 0) << r->Id;
    }
    EXPECT_TRUE(ids.count(1) && ids.count(2));
}

TEST_F(ShippedTablesTest, RegionsCoverTheShippedLanguagesWithEnglishFirst) {
    const auto regions = Regions();
    // Stops the test here on a wrong count, since the next check indexes the first row.
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0]->Region, "English") << "the first row is the fallback";
    std::set<std::string> names;
    for (const auto& r : regions)
        EXPECT_TRUE(names.insert(r->Region).second) << r->Region << " twice";
    EXPECT_EQ(names, (std::set<std::string>{"English", "ChineseSimplified", "Arabic"}));
}

TEST_F(ShippedTablesTest, CharactersAreUnlockableAndHaveTemplates) {
    const auto actors = Read<ActorData>("ActorData");
    ExpectUniqueKeys("ActorData", actors);
    EXPECT_GE(actors.size(), 3u);
    std::set<int> lockTypes;
    // Stays false both when 3002 is missing and when it is locked, so one check after the loop
    // covers both cases.
    bool defaultOpen = false;
    for (const auto& a : actors) {
        lockTypes.insert(a->LockType);
        if (a->Id == 3002) defaultOpen = a->LockType == 0;
        EXPECT_FALSE(a->Model.empty()) << a->Id;
        EXPECT_FALSE(a->Name.empty()) << a->Id;
    }
    EXPECT_TRUE(defaultOpen) << "3002 is the character everyone has";
    EXPECT_TRUE(lockTypes.count(1)) << "a character sold for diamonds";
    EXPECT_TRUE(lockTypes.count(3)) << "a VIP character";

    std::string models;
    // Counts the characters whose template file exists, each true result adding one.
    size_t templates = 0;
    for (const auto& a : actors) {
        models += " Player/" + a->Model;
        templates += std::filesystem::exists(kAssets / "Player" / (a->Model + ".json"));
    }
    // With no templates at all the test is skipped and lists the expected paths. From the first
    // template on, every character needs one: one file for three characters gives two failures.
    if (templates == 0) GTEST_SKIP() << "no character template shipped yet; expected:" << models;
    for (const auto& a : actors)
        EXPECT_TRUE(std::filesystem::exists(kAssets / "Player" / (a->Model + ".json")))
            << "character " << a->Id << " has no template Player/" << a->Model;
}

TEST_F(ShippedTablesTest, ChannelSharesAddUp) {
    const auto channels = Read<ChannelData>("Channel");
    ExpectUniqueKeys("Channel", channels);
    EXPECT_GE(channels.size(), 2u);
    EXPECT_LE(channels.size(), 3u);
    // Percent is a share of one, not of a hundred: 0.5, 0.3 and 0.2 would pass. PercentOldUser
    // must not be negative but isn't part of this sum.
    double sum = 0;
    for (const auto& c : channels) {
        EXPECT_FALSE(c->Name.empty());
        EXPECT_GE(c->Percent, 0);
        EXPECT_GE(c->PercentOldUser, 0);
        sum += c->Percent;
    }
    // The tolerance is needed because decimal fractions such as 0.1 have no exact binary form, so
    // their sum can miss 1.0 slightly.
    EXPECT_NEAR(sum, 1.0, 1e-6);
}

TEST_F(ShippedTablesTest, EverySongTableIsPlayable) {
    for (const auto& region : Regions()) {
        // Adds the region to each failure message inside the loop, since the checks on song ids
        // don't name it.
        SCOPED_TRACE(region->Region);
        auto songs = Read<SongData>(region->SongDataName);
        ExpectUniqueKeys(region->SongDataName, songs);
        std::set<int> ids, lockTypes, hards, sortIds;
        bool firstOpen = false;
        for (const auto& s : songs) {
            // Collected here so the hot and daily lists can be checked against it once all rows
            // are read.
            ids.insert(s->SongId);
            lockTypes.insert(s->UnlockType);
            hards.insert(s->Hard);
            EXPECT_TRUE(sortIds.insert(s->SortId).second) << "sort id " << s->SortId << " twice";
            // Stays false when no row has sort id 1, so a missing first song fails the same check
            // as a locked one.
            if (s->SortId == 1) firstOpen = s->UnlockType == 0;
            EXPECT_FALSE(s->Name.empty() || s->Author.empty()) << s->SongId;
            EXPECT_GT(s->BPM, 0) << s->SongId;
            // The preview must have some length: equal start and end values fail too.
            EXPECT_LT(s->TryStart, s->TryEnd) << s->SongId;
            ExpectResolves("Notes/" + s->Note + ".txt", s->Note);
            ExpectResolves("Sounds/Songs/" + s->File + ".mp3", s->File);
        }
        EXPECT_TRUE(firstOpen) << "the song of sort id 1 is the first start's song and must be open";
        // Each listed lock type needs at least one song in each region's table. A type outside
        // this list isn't reported.
        for (int type : {0, 1, 2, 3, 4, 5, 6, 99})
            EXPECT_TRUE(lockTypes.count(type)) << "no song of lock type " << type;
        EXPECT_TRUE(hards.count(2) && hards.count(3)) << "hard and expert songs";
        for (const auto& s : songs) {
            // Only lock types 1 and 4 must carry a positive UnlockNum; the others may leave it at
            // zero.
            if (s->UnlockType == 1 || s->UnlockType == 4) {
                EXPECT_GT(s->UnlockNum, 0) << s->SongId << " has no price";
            }
        }

        const std::vector<int32_t> hot = region->GetHotList();
        const std::vector<int32_t> daily = region->GetDailyList();
        EXPECT_FALSE(hot.empty());
        EXPECT_EQ(daily.size(), 7u) << "one daily song per weekday";
        for (int id : hot)
            EXPECT_TRUE(ids.count(id)) << "hot song " << id << " is not in the table";
        for (int id : daily)
            EXPECT_TRUE(ids.count(id)) << "daily song " << id << " is not in the table";
    }
}

} // namespace
