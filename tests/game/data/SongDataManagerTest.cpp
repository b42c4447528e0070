/*
 * Checks the song catalogue on small tables held in memory: how rows are loaded, ordered, looked
 * up, recommended, unlocked and saved, and how imported songs are gathered from disk. The fixture
 * fills the tables before each test body, which then reads them through the SongDataManager
 * singleton. Preferences, log and language are shared state from the base fixture, so loops over
 * cases clear what the previous case stored. Tests that switch language after using the catalogue
 * call Restart before reading it again. Most expectations are lists of song ids, where the order
 * matters as much as the content.
 */
#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "engine/device/Device.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "tests/game/data/DataTestEnv.h"

using namespace TernGames;

namespace {

// The first line is a description row and the second names the columns. A bar separates the ids in
// a list. The daily list starts with Sunday, and the hot list holds both an id without a song and
// a repeated id, to exercise those paths.
const char* kConfig = "region\tdaily\thot\ttable\nRegion\tDailyList\tHotList\tSongDataName\n"
                      "English\t101|102|103|104|105|106|107\t104|105|103|999|102|103\tSongsEn\n"
                      "Arabic\t106|105\t106|101\tSongsAr\n";

// File order is deliberately not catalogue order; 107 shares sort id 3 with 103.
const char* kSongs = "id\tsort\ttitle\tlock\tgroup\thard\tfrom\tto\tbpm\tchart\taudio\n"
                     "SongId\tSortId\tName\tUnlockType\tLevel\tHard\tTryStart\tTryEnd\tBPM\tNote\tFile\n"
                     "103\t3\tC\t2\t1\t0\t5\t25\t120\tc\tc\n"
                     "101\t1\tA\t0\t1\t0\t\t\t90\ta\ta\n"
                     "107\t3\tG\t1\t1\t0\t\t\t100\tg\tg\n"
                     "102\t2\tB\t1\t2\t2\t\t\t100\tb\tb\n"
                     "105\t5\tE\t3\t2\t3\t\t\t140\te\te\n"
                     "104\t4\tD\t99\t1\t0\t\t\t124\td\td\n"
                     "106\t6\tF\t1\t3\t2\t\t\t160\tf\tf\n";

// Provides two regions: English with seven songs that cover the lock types and sort ties, and
// Arabic with a single song. Changes to kSongs affect the expected lists in nearly all tests
// below.
class SongDataManagerTest : public DataTestEnv {
protected:
    void SetUp() override {
        DataTestEnv::SetUp();
        tables["config"] = kConfig;
        tables["SongsEn"] = kSongs;
        // Only three columns are given, so this table also has to load without the others. Its one
        // song shares sort id 1 with English song 101, and the name "Ar" shows which table was
        // read.
        tables["SongsAr"] = "d\nSongId\tSortId\tName\n201\t1\tAr\n";
    }

    SongDataManager& songs() { return SongDataManager::Instance(); }
    SongDataManager::Song Song(int id) { return songs().GetItem(id); }

    // Turns a song list into ids that can be compared and printed. A null entry becomes 0, so it
    // shows up as a mismatch instead of crashing the test.
    static std::vector<int> Ids(const SongDataManager::Songs& list) {
        std::vector<int> ids;
        for (const auto& s : list)
            ids.push_back(s ? s->SongId : 0);
        return ids;
    }
};

// Empty preview cells get defaults: 101 has none and ends up with 1 to 20, while 103 keeps its own
// 5 to 25. Groups are keyed by the Level column.
TEST_F(SongDataManagerTest, LoadingSettlesPreviewDefaultsAndGroups) {
    EXPECT_FLOAT_EQ(Song(101)->TryStart, 1.0f);
    EXPECT_FLOAT_EQ(Song(101)->TryEnd, 20.0f);
    EXPECT_FLOAT_EQ(Song(103)->TryStart, 5.0f);
    EXPECT_FLOAT_EQ(Song(103)->TryEnd, 25.0f);
    EXPECT_FLOAT_EQ(Song(101)->downLoadProgress, -1.0f);
    const auto& groups = songs().SongGroups();
    ASSERT_EQ(groups.size(), 3u);
    // Groups are in catalogue order although the file lists 103 before 101. Songs 103 and 107 tie
    // on sort id 3, so the lower song id goes first.
    EXPECT_EQ(Ids(groups.at(1)), (std::vector<int>{101, 103, 107, 104}));
    EXPECT_EQ(Ids(groups.at(2)), (std::vector<int>{102, 105}));
    // Lists by lock type aren't sorted: 107 stands above 102 in the file and so stays first,
    // despite its higher sort id.
    EXPECT_EQ(Ids(songs().GetSongsByType(1)), (std::vector<int>{107, 102, 106})) << "file order";
    EXPECT_TRUE(songs().GetSongsByType(6).empty());
    // Hard value 2 puts 102 and 106 here, and value 3 puts 105 among the expert songs.
    EXPECT_EQ(Ids(songs().GetHardSongs()), (std::vector<int>{102, 106}));
    EXPECT_EQ(Ids(songs().GetExpertSongs()), (std::vector<int>{105}));
    EXPECT_TRUE(log.Contains("SongDataName: SongsEn"));
    EXPECT_TRUE(log.Contains("[Channel]:"));
}

// SortId decides first and SongId breaks ties, so two different songs never compare as equal. In
// the first case sort id 1 beats 2 even though its song id is higher.
TEST_F(SongDataManagerTest, CatalogueOrderIsTotal) {
    struct Case {
        int sortA, idA, sortB, idB, expected;
    } cases[] = {
        {1, 5, 2, 1, -1}, {2, 1, 1, 5, 1}, {3, 103, 3, 107, -1}, {3, 107, 3, 103, 1}, {3, 103, 3, 103, 0},
    };
    for (const Case& c : cases) {
        SongData a, b;
        a.SortId = c.sortA;
        a.SongId = c.idA;
        b.SortId = c.sortB;
        b.SongId = c.idB;
        EXPECT_EQ(a.CompareTo(b), c.expected) << c.sortA << "/" << c.idA << " vs " << c.sortB << "/" << c.idB;
        // Swapping the operands must flip the sign, a property that sorting relies on.
        EXPECT_EQ(a.CompareTo(b), -b.CompareTo(a));
    }
    EXPECT_EQ(Ids(songs().GetSongsBySortId()), (std::vector<int>{101, 102, 103, 107, 104, 105, 106}));
    // Standard sorting algorithms require a strict order, in which an element doesn't come before
    // itself.
    EXPECT_FALSE(SongData::Before(*Song(103), *Song(103))) << "an item is never before itself";
}

// The next song is the first one with a greater sort id. From 103 that is 104, because 107 has the
// same sort id; from 104 it is 106, because 105 has the VIP lock type; and from 106 the search
// wraps to 101.
TEST_F(SongDataManagerTest, NextSongWrapsAndSkipsVipSongs) {
    struct Case {
        int current;
        int next;
    } cases[] = {{101, 102}, {103, 104}, {107, 104}, {104, 106}, {105, 106}, {106, 101}};
    for (const Case& c : cases) {
        const auto next = songs().GetNextMusic(Song(c.current));
        ASSERT_NE(next, nullptr) << c.current;
        EXPECT_EQ(next->SongId, c.next) << c.current;
    }
    // Without a current song the search starts at the beginning of the catalogue.
    EXPECT_EQ(songs().GetNextMusic(nullptr)->SongId, 101);
}

TEST_F(SongDataManagerTest, NextUnlockedSongPrefersLaterThenNeverEntered) {
    // Open: 101 only. Unlock 102 and 107 (sort id 3) by hand; 102 has been played.
    Song(102)->SetIsUnLock(true);
    // Shares sort id 3 with 103, so it must not count as later than 103, yet it remains a
    // candidate once the search wraps.
    Song(107)->SetIsUnLock(true);
    Song(102)->SetIsEntered(true);
    struct Case {
        int current;
        int next;
        const char* why;
    } cases[] = {
        {101, 102, "a later song wins even when entered"},
        {103, 101, "nothing unlocked later; 107 shares the sort id; 101 was never entered"},
        {106, 101, "wrapping takes the first never-entered song"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(songs().GetNextUnlockSong(Song(c.current))->SongId, c.next) << c.why;
    // With 101 and 102 entered, 107 is the only unlocked song not yet played, so it wins over 101
    // although it comes later in the catalogue.
    Song(101)->SetIsEntered(true);
    EXPECT_EQ(songs().GetNextUnlockSong(Song(106))->SongId, 107) << "107 is the one never entered now";
    Song(107)->SetIsEntered(true);
    EXPECT_EQ(songs().GetNextUnlockSong(Song(106))->SongId, 101) << "all entered: the first unlocked";
    // Removes the stored unlocks and entered marks. Song 101 stays open through its lock type 0,
    // and being the current song it can't be suggested.
    prefs->DeleteAll();
    EXPECT_EQ(songs().GetNextUnlockSong(Song(101)), nullptr) << "the only unlocked song is current";
}

// Locked hot songs come first. When none remain, the result falls back to locked songs outside the
// hot list (107 and 106), and when nothing is locked, to the other songs in catalogue order. Song
// 104, of lock type 99, appears in none of the results.
TEST_F(SongDataManagerTest, RecommendationsFollowTheHotListThenFallBack) {
    struct Case {
        const char* name;
        std::vector<int> unlocked;
        bool vip;
        bool all;
        int current;
        std::vector<int> expected;
    } cases[] = {
        // Hot list 104(99) 105 103 999(missing) 102 103(again): locked ones in list order, current left out.
        {"locked hot songs", {}, false, false, 101, {105, 103, 102}},
        {"current left out", {}, false, false, 103, {105, 102}},
        {"every hot song unlocked", {105, 103, 102}, false, false, 101, {107, 106}},
        {"everything unlocked", {}, false, true, 101, {102, 103, 107, 105, 106}},
        {"VIP unlocks everything", {}, true, false, 102, {101, 103, 107, 105, 106}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must precede the unlocks of this case: they are kept in the preferences, so clearing
        // later would wipe them, and not clearing would carry over those of the case before.
        prefs->DeleteAll();
        for (int id : c.unlocked)
            Song(id)->SetIsUnLock(true);
        DataManager::SetIsVIP(c.vip);
        DataManager::SetUnlockAllSongs(c.all);
        // Cleared just before the call, so the line checked afterwards comes from this case. It is
        // expected even when the result falls back past the hot list.
        log.Clear();
        EXPECT_EQ(Ids(songs().GetAllLockMusic(Song(c.current))), c.expected);
        EXPECT_TRUE(log.Contains("热门歌曲获取为空，id=999,国家=English"));
    }
}

TEST_F(SongDataManagerTest, TabsListTheirSongs) {
    Song(106)->SetFevorite(true);
    Song(102)->SetFevorite(true);
    // Favourites follow catalogue order, not the order in which they were marked: 106 was marked
    // first but is listed last.
    EXPECT_EQ(Ids(songs().GetTabSongs(SONGTYPE::FAVORITE)), (std::vector<int>{102, 106}));
    EXPECT_EQ(Ids(songs().GetTabSongs(SONGTYPE::HOT)), (std::vector<int>{104, 105, 103, 102, 103}))
        << "hot list order, the missing id skipped";
    // Passing a current song removes both entries of 103. Unlike the recommendations, this tab
    // keeps repeats and includes 104.
    EXPECT_EQ(Ids(songs().GetTabSongs(SONGTYPE::HOT, Song(103))), (std::vector<int>{104, 105, 102}));
    EXPECT_EQ(Ids(songs().GetTabSongs(SONGTYPE::VIP)), (std::vector<int>{105}));
    EXPECT_TRUE(songs().GetTabSongs(SONGTYPE::NORMAL).empty());
    EXPECT_TRUE(songs().GetTabSongs(SONGTYPE::DAILY).empty());
}

// The weekday picks the position in the daily list, with Sunday as the first. The 6th is a Monday
// and gives the second entry, 102; the 11th is a Saturday and gives the seventh, 107.
TEST_F(SongDataManagerTest, DailySongFollowsTheWeekday) {
    struct Case {
        int day; // of January 2025; the 5th is a Sunday
        int id;
    } cases[] = {{5, 101}, {6, 102}, {11, 107}};
    for (const Case& c : cases) {
        engine::LocalTime t;
        t.year = 2025;
        // Only year and day are set, so the weekdays assumed by the cases depend on the default
        // month of LocalTime.
        t.day = c.day;
        engine::Device::SetLocalNow(t);
        ASSERT_NE(songs().GetDailySong(), nullptr) << c.day;
        EXPECT_EQ(songs().GetDailySong()->SongId, c.id) << c.day;
    }
    // Arabic's list has two days only: later days have no daily song.
    language = "Arabic";
    Restart();
    engine::LocalTime t;
    t.year = 2025;
    // Tuesday needs a third entry, but Arabic's list ends after the second, so the answer is null
    // and doesn't wrap round to the start.
    t.day = 7; // Tuesday
    engine::Device::SetLocalNow(t);
    EXPECT_EQ(songs().GetDailySong(), nullptr);
}

TEST_F(SongDataManagerTest, UnknownLanguageUsesTheFirstRegionRow) {
    language = "Klingon";
    // The row returned still says "English", so a caller can't take the region it asked for as the
    // region it got.
    EXPECT_EQ(SongConfigManager::Instance().GetItem("Klingon")->Region, "English");
    EXPECT_EQ(songs().GetAllCount(), 7);
    // Separates the two languages: before it the catalogue holds the seven English songs through
    // the fallback, after it the single Arabic one.
    Restart();
    language = "Arabic";
    EXPECT_EQ(songs().GetAllCount(), 1);
    EXPECT_EQ(songs().GetSongBySortId(1)->Name, "Ar");
}

// Without a config table no region is found and so no song table either. Lookups then answer with
// null or an empty list, including those given a null current song.
TEST_F(SongDataManagerTest, EmptyConfigMeansAnEmptyCatalogue) {
    // Has to happen before the first use of the managers in this test, so that they start without
    // a config.
    tables.erase("config");
    EXPECT_EQ(SongConfigManager::Instance().GetItem("English"), nullptr);
    EXPECT_EQ(songs().GetAllCount(), 0);
    EXPECT_EQ(songs().GetSongBySortId(1), nullptr);
    EXPECT_EQ(songs().GetNextMusic(nullptr), nullptr);
    EXPECT_TRUE(songs().GetAllLockMusic(nullptr).empty());
    EXPECT_EQ(songs().GetDailySong(), nullptr);
    EXPECT_TRUE(songs().GetTabSongs(SONGTYPE::HOT).empty());
}

TEST_F(SongDataManagerTest, LookupsThatFindNothingAreLogged) {
    EXPECT_EQ(songs().GetSongBySortId(42), nullptr);
    // The exact text is pinned, including the three spaces before the value.
    EXPECT_TRUE(log.Contains("No such song sortId:   42"));
    EXPECT_EQ(songs().GetSongByName("Nope"), nullptr);
    EXPECT_TRUE(log.Contains("No such song named:   Nope"));
    EXPECT_EQ(songs().GetSongByName("G")->SongId, 107);
    EXPECT_EQ(songs().GetSongBySortId(3)->SongId, 103) << "first in file order";
}

// Pins the preference keys as well as the values. Stored progress is found again only through
// these strings, so renaming a key would lose what players have saved.
TEST_F(SongDataManagerTest, PersistedSongValues) {
    auto song = Song(102);
    song->SetStarNum(3);
    // A lower result after a higher one is ignored, so the stored value stays at 3.
    song->SetStarNum(2);
    EXPECT_EQ(song->StarNum(), 3) << "best result kept";
    EXPECT_EQ(prefs->GetInt("102_StarNum", 0), 3);
    song->SetFevorite(true);
    song->SetDownLoaded(true);
    song->SetIsEntered(true);
    // Stored as a plain number, not reduced to a flag: 7 has to come back as 7.
    song->SetHasHardModeToPlay(7);
    song->SetIsDIY(true);
    EXPECT_EQ(prefs->GetInt("102_Fevorite", 0), 1);
    EXPECT_EQ(prefs->GetInt("102_DownLoaded", 0), 1);
    // This key puts the id last, unlike the others here, which start with it.
    EXPECT_EQ(prefs->GetInt("IsEntered_102", 0), 1);
    EXPECT_EQ(prefs->GetInt("102_hasHardModeToPlay", 0), 7);
    EXPECT_EQ(prefs->GetInt("102_IsDIY", 0), 1);
    EXPECT_TRUE(song->Fevorite() && song->DownLoaded() && song->IsEntered() && song->IsDIY());
    EXPECT_EQ(song->LockType(), LOCKTYPE::DIAMOND);
}

// Lock type 0 is open with nothing stored, while types 1, 2, 3 and 99 start locked. A stored 1,
// VIP status or the unlock-all switch each opens a song on its own.
TEST_F(SongDataManagerTest, UnlockReadsPerLockTypeWithVipAndUnlockAll) {
    struct Case {
        int id;
        bool stored, vip, all, unlocked;
    } cases[] = {
        {101, false, false, false, true},  {102, false, false, false, false},
        {103, false, false, false, false}, {105, false, false, false, false},
        {104, false, false, false, false}, {102, true, false, false, true},
        {105, false, true, false, true},   {103, false, false, true, true},
    };
    for (const Case& c : cases) {
        prefs->DeleteAll();
        // Written straight to the preferences, bypassing the setter, so the case checks that
        // reading uses this key.
        if (c.stored) prefs->SetInt(std::to_string(c.id) + "_IsUnLock", 1);
        DataManager::SetIsVIP(c.vip);
        DataManager::SetUnlockAllSongs(c.all);
        EXPECT_EQ(Song(c.id)->IsUnLock(), c.unlocked) << c.id << " stored=" << c.stored << " vip=" << c.vip;
    }
}

// The hook fires only when a song goes from locked to unlocked. Locking 102 again leaves the total
// at 1, and the unlock after that counts once more, giving 2.
TEST_F(SongDataManagerTest, SongTotalCountsOnlyRealUnlocks) {
    int total = 0;
    DataHooks::SetAddSongTotal([&total] { ++total; });
    auto song = Song(102);
    song->SetIsUnLock(true);
    song->SetIsUnLock(true);
    EXPECT_EQ(total, 1) << "unlocking an unlocked song again is not a new song";
    song->SetIsUnLock(false);
    EXPECT_EQ(total, 1);
    EXPECT_FALSE(song->IsUnLock());
    song->SetIsUnLock(true);
    EXPECT_EQ(total, 2);
}

TEST_F(SongDataManagerTest, TempoFollowsTheBpmRatio) {
    EXPECT_FLOAT_EQ(Song(103)->GetBpm(), 120.0f);
    // Replaces the ratio that scales the table's tempo: 120 times 1.5 is 180. The check before it
    // shows that the plain table value applies while no ratio is set here.
    DataHooks::SetBpmRatio([] { return 1.5f; });
    EXPECT_FLOAT_EQ(Song(103)->GetBpm(), 180.0f);
}

// Adds a real data folder on disk, because imported songs are found by scanning chart files.
class SongDataManagerDiyTest : public SongDataManagerTest {
protected:
    void SetUp() override {
        SongDataManagerTest::SetUp();
        folder = std::filesystem::path(TT_BINARY_DIR) / "test-data" / "diy-songs";
        // Clears leftovers of an interrupted run, whose charts would otherwise appear as extra
        // songs.
        std::filesystem::remove_all(folder);
        engine::Paths::SetDataFolder(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        SongDataManagerTest::TearDown();
    }
    std::filesystem::path folder;
};

// Walks one folder through its states in order: no permission, empty, two charts, then one audio
// file gone. Each step builds on the files and preferences left by the one before.
TEST_F(SongDataManagerDiyTest, ImportedSongsComeFromTheirChartFilesAndStoredData) {
    // The first entry is the permission check. Refusing it must give an empty list whatever the
    // folder holds.
    DataHooks::SetMusicBridge({[] { return false; }, nullptr, nullptr, nullptr});
    EXPECT_TRUE(songs().GetDIYSongs().empty()) << "no permission, no imported songs";

    // An empty bridge has no permission check at all, which counts as permission granted: the
    // folder gets created.
    DataHooks::SetMusicBridge({});
    EXPECT_TRUE(songs().GetDIYSongs().empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "DIYNotes")) << "the folder is made on first look";

    ASSERT_TRUE(engine::WriteFileAtomic(folder / "DIYNotes" / "Morning Tune.txt", "chart"));
    // The extra dot checks that only the final ".txt" is removed, leaving "another.song" as the
    // name.
    ASSERT_TRUE(engine::WriteFileAtomic(folder / "DIYNotes" / "another.song.txt", "chart"));
    DIYData stored;
    stored.songName = "Morning Tune";
    // The scan knows only the chart's file name, so the stored record must use the id derived from
    // that same name to be matched with it.
    stored.songId = DIYData::SongIdOf("Morning Tune");
    const std::string audio = (folder / "music" / "Morning Tune.mp3").string();
    // The file has to exist, since a song whose stored audio path leads nowhere is dropped by the
    // scan.
    ASSERT_TRUE(engine::WriteFileAtomic(audio, "audio"));
    stored.audioPath = audio;
    stored.noteName = "Morning Tune";
    stored.speed = 7;
    stored.videoId = "v1";
    stored.WriteToPresis();

    const auto diy = songs().GetDIYSongs();
    ASSERT_EQ(diy.size(), 2u);
    EXPECT_EQ(diy[0]->Name, "Morning Tune");
    EXPECT_EQ(diy[1]->Name, "another.song");
    const auto& song = diy[0];
    EXPECT_EQ(song->SongId, stored.songId);
    // Imported ids stay at or below zero, which keeps them apart from the positive ids of the
    // table songs.
    EXPECT_LE(song->SongId, 0);
    EXPECT_EQ(song->File, audio);
    EXPECT_EQ(song->Note, "Morning Tune");
    EXPECT_EQ(song->RunSpeed, 7);
    EXPECT_EQ(song->Snowflake, "0_0");
    EXPECT_EQ(song->SceneOriginalColor, 1);
    EXPECT_FLOAT_EQ(song->downLoadProgress, -1.0f);
    // The default of -1 tells a missing key from a stored 0, so this proves that a value was
    // written.
    EXPECT_EQ(prefs->GetInt(std::to_string(song->SongId) + "_hasHardModeToPlay", -1), 0);
    EXPECT_EQ(diy[1]->File, "") << "nothing stored for it";

    // The audio went away: the next scan drops the song with its chart and records.
    std::filesystem::remove(audio);
    const auto after = songs().GetDIYSongs();
    // The other song has no stored audio path and survives, so only a recorded path whose file is
    // missing leads to removal.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->Name, "another.song");
    EXPECT_FALSE(std::filesystem::exists(folder / "DIYNotes" / "Morning Tune.txt"));
    EXPECT_FALSE(prefs->HasKey("DIYaudioPath" + std::to_string(stored.songId)));
}

// Keeping the id at or below zero takes one rule: the hash of "hello" is 1335831723 and becomes
// -1335831723.
TEST(DIYData, SongIdsAreStableAndNeverPositive) {
    // Fixed values: the id forms preference keys, so it must not change between runs or builds.
    struct Case {
        const char* name;
        int id;
    } cases[] = {
        {"", -2128831035},                            // a negative hash stays as it is
        {"a", -468965076},    {"hello", -1335831723}, // a positive hash is negated
        {"song", -291338772}, {"Morning Tune", -560141691},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DIYData::SongIdOf(c.name), c.id) << c.name;
}

// Names are file names without folder or extension, so "/m/One.mp3" and "/other/One.mp3" collide
// on "One". Three files therefore give two entries.
TEST_F(SongDataManagerTest, MusicScanListsFilesByName) {
    const std::vector<std::string> files = {"/m/One.mp3", "/n/Two.ogg", "/other/One.mp3"};
    int rescans = 0;
    // The bridge takes its callbacks by position: permission, rescan, file count, then path by
    // index. The null permission check doesn't prevent the scan.
    DataHooks::SetMusicBridge({nullptr, [&rescans] { ++rescans; }, [&files] { return int(files.size()); },
                               [&files](int i) { return files[size_t(i)]; }});
    songs().ScanningSongs();
    EXPECT_EQ(rescans, 1);
    ASSERT_EQ(songs().SongsDIY().size(), 2u);
    EXPECT_EQ(songs().SongsDIY().at("One"), "/m/One.mp3") << "the first file of a name wins";
    EXPECT_EQ(songs().SongsDIY().at("Two"), "/n/Two.ogg");
}

} // namespace
