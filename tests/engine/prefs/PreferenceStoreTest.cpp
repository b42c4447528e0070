/*
 * Checks a key-value preference store kept in an SQLite file: typed reads, saves that outlast a
 * reopen or a kill, recovery from damaged files, another program's lock, read-only folders, and
 * which store Prefs() answers from. Most tests write through one store, close it by leaving a
 * scope, and open the same path again, so the later reads show what reached the file and not what
 * memory held. Where the store cannot show a state itself, raw sqlite3 calls plant the damage or
 * count the rows. The last two tests use no file and change the process-wide store, so they must
 * put it back.
 */
#include "engine/prefs/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Files.h"
#include "engine/prefs/ScopedPrefs.h"
#include "tests/engine/files/TempFolder.h"

#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// GoogleTest builds a new fixture object for each test, so every test has its own m_dir and starts
// with no store file in it.
class PreferenceStoreTest : public ::testing::Test {
protected:
    std::string StorePath() const { return (m_dir / "prefs.db").string(); }
    // Opens the same path each time. The tests close the previous store first, since closing is
    // what writes its pending values.
    std::unique_ptr<PreferenceStore> Open() { return PreferenceStore::OpenFile(StorePath()); }

    // Gives names, not full paths, so callers join them to m_dir again. A moved file keeps the
    // whole old name as its prefix, which is how it is told from the store and its copies.
    std::vector<std::string> AsideFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir.Path())) {
            std::string name = e.path().filename().string();
            // rfind with position 0 can match only at the start of the name, so this is a
            // starts-with test: "prefs.db" and "prefs.db.saved" are both left out.
            if (name.rfind("prefs.db.corrupt-", 0) == 0) names.push_back(name);
        }
        return names;
    }

    TempFolder m_dir;
};

TEST_F(PreferenceStoreTest, TypedValuesSurviveReopenAndOtherTypesReadAsDefault) {
    // The quote and bracket would end a string literal if the key were pasted into the SQL text.
    // Reading it back under the same key shows that it was handled as plain data.
    const std::string sqlKey = "x'); DELETE FROM prefs; --";
    {
        auto store = Open();
        store->SetInt("CoinCount", 120);
        store->SetInt("min", INT32_MIN);
        store->SetFloat("CameraXDelay", 0.9f);
        // Compared exactly after the reopen, so a value written out with a fixed number of
        // decimals would come back as zero and fail.
        store->SetFloat("neg", -1e-30f);
        store->SetString("OtherChannel", "渠道 \"a\"\n");
        // The explicit length of 3 keeps the zero byte inside the value. Without it the string
        // would end after "a", and the comparison below would not cover embedded zeros.
        store->SetString("with\0nul", std::string("a\0b", 3));
        store->SetString(sqlKey, "'; DROP TABLE prefs; --");
        store->SetInt("retyped", 5);
        // The second write changes the kind of the key as well as its value. After the reopen
        // GetString finds the text and GetInt gives its default 3, not the earlier 5.
        store->SetString("retyped", "now text");
        store->Commit();
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("CoinCount"), 120);
    EXPECT_EQ(store->GetInt("min"), INT32_MIN);
    EXPECT_EQ(store->GetFloat("CameraXDelay"), 0.9f);
    EXPECT_EQ(store->GetFloat("neg"), -1e-30f);
    EXPECT_EQ(store->GetString("OtherChannel"), "渠道 \"a\"\n");
    EXPECT_EQ(store->GetString(std::string("with\0nul")), std::string("a\0b", 3));
    EXPECT_EQ(store->GetString(sqlKey), "'; DROP TABLE prefs; --");
    EXPECT_EQ(store->GetString("retyped"), "now text");

    // These keys exist but hold another kind, and nothing is converted: CoinCount holds the int
    // 120, yet GetFloat returns the 16 passed in. Each default differs from the stored value, so a
    // conversion would show.
    EXPECT_EQ(store->GetFloat("CoinCount", 16.f), 16.f);
    EXPECT_EQ(store->GetString("CoinCount", "d"), "d");
    EXPECT_EQ(store->GetInt("CameraXDelay", 7), 7);
    EXPECT_EQ(store->GetInt("retyped", 3), 3);
    EXPECT_EQ(store->GetInt("missing", 3002), 3002);
    EXPECT_FLOAT_EQ(store->GetFloat("missing", 0.9f), 0.9f);
}

TEST_F(PreferenceStoreTest, CommittedFramesSurviveTheProcessBeingKilled) {
    {
        // This store is closed before the fork below, because an SQLite connection must not be
        // carried into a child process. The child opens its own.
        auto store = Open();
        store->SetInt("earlier", 1);
        store->SetInt("deleted", 1);
        store->Commit();
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::SetStderr(false);
        auto store = PreferenceStore::OpenFile(StorePath());
        store->SetInt("CoinCount", 42);
        store->SetFloat("DragSensitive", 12.5f);
        store->SetString("Language", "French");
        store->DeleteKey("deleted");
        store->Commit();
        // The second commit is a large one. The parent later looks for bulk199, the last key
        // written, with -1 as default, so a commit that was cut short would be noticed.
        for (int i = 0; i < 200; ++i)
            store->SetInt("bulk" + std::to_string(i), i);
        store->Commit();
        // SIGKILL cannot be caught, so no destructor runs and nothing is written on the way out.
        // Whatever the parent finds must have been saved by Commit. The _exit is reached only if
        // raise fails.
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that ended in some other way might have closed its store normally, and then the
    // reads below would prove nothing about Commit.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = Open();
    EXPECT_EQ(store->GetInt("earlier"), 1);
    EXPECT_EQ(store->GetInt("CoinCount"), 42);
    EXPECT_EQ(store->GetFloat("DragSensitive"), 12.5f);
    EXPECT_EQ(store->GetString("Language"), "French");
    EXPECT_FALSE(store->HasKey("deleted"));
    EXPECT_EQ(store->GetInt("bulk199", -1), 199);
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAllAreDurable) {
    {
        auto store = Open();
        for (const char* key : {"a", "b", "c"})
            store->SetInt(key, 1);
        store->Commit();
        store->DeleteKey("a");
        // Checked before the commit: a deletion shows in reads at once, and the other keys are
        // untouched.
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_TRUE(store->HasKey("b"));
        store->Commit();
    }
    {
        auto store = Open();
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_TRUE(store->HasKey("c"));
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("b"));
        // Written after the wipe but saved by the same commit, so the order has to be kept: the
        // wipe first, then this value. The other way round "after" would be lost too.
        store->SetString("after", "kept");
        store->Commit();
    }
    {
        auto store = Open();
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_FALSE(store->HasKey("c"));
        EXPECT_EQ(store->GetString("after"), "kept");
        store->SetInt("unflushed", 9); // closing the store writes what is pending
    }
    EXPECT_EQ(Open()->GetInt("unflushed"), 9);
}

TEST_F(PreferenceStoreTest, ALockedStoreKeepsItsWipeAgainstLaterWrites) {
    {
        auto store = Open();
        store->SetInt("CoinCount", 400);
        store->SetString("OtherChannel", "web");
        store->Commit();
        // The wipe is still uncommitted when Lock is called. The lock must therefore refuse later
        // changes without dropping this pending one, which the destructor then writes.
        store->DeleteAll();
        store->Lock();
        EXPECT_TRUE(store->Locked());
        store->SetInt("CoinCount", 401); // a shutdown handler saving its state
        store->SetFloat("DragSensitive", 3.f);
        store->SetString("late", "x");
        store->DeleteKey("OtherChannel");
        store->DeleteAll();
        // The refused writes do not show in memory either, so the locked store reads as empty,
        // just as the file will.
        EXPECT_FALSE(store->HasKey("CoinCount"));
        EXPECT_FALSE(store->HasKey("late"));
    } // closing commits the wipe, and only the wipe
    auto store = Open();
    // The lock belongs to the store object and is not saved in the file, so the next store on the
    // same path accepts writes again.
    EXPECT_FALSE(store->Locked());
    EXPECT_FALSE(store->HasKey("CoinCount"));
    EXPECT_FALSE(store->HasKey("OtherChannel"));
    EXPECT_FALSE(store->HasKey("DragSensitive"));
    EXPECT_FALSE(store->HasKey("late"));
}

// Every kind of damage, each with and without a last-good copy: the damaged file is moved aside as it
// was found, the copy takes its place (or a fresh store starts), and the report says which.
TEST_F(PreferenceStoreTest, ADamagedFileIsMovedAsideAndRestoredFromItsLastGoodCopy) {
    // The lambdas that use ASSERT_TRUE return nothing, as the macro needs: on failure it returns
    // from the lambda alone, and the test body goes on.
    auto garbage = [](const std::string& path) {
        ASSERT_TRUE(WriteFileAtomic(path, std::string(5000, '\x7f')));
    };
    // SQLite itself takes a file of no bytes for a new, empty database, so the store has to notice
    // this case on its own for it to count as damage.
    auto empty = [](const std::string& path) { ASSERT_TRUE(WriteFileAtomic(path, "")); };
    // The inner folder lets the check further down see that the folder was moved with its contents
    // and not replaced by a new one.
    auto folder = [](const std::string& path) {
        fs::remove(path);
        fs::create_directories(fs::path(path) / "inside");
    };
    // Two thousand values of 100 bytes make at least 200,000 bytes, so half the file still begins
    // with a valid SQLite header but lacks many of its pages.
    auto truncated = [](const std::string& path) {
        {
            auto store = PreferenceStore::OpenFile(path);
            for (int i = 0; i < 2000; ++i)
                store->SetString("key" + std::to_string(i), std::string(100, 'v'));
        }
        // Closing the store above left last-good copies. Both generations are removed, or the run
        // without a copy would find one and restore from it.
        for (int generation : {0, 1})
            fs::remove(PreferenceFile::CopyPath(path, generation));
        fs::resize_file(path, fs::file_size(path) / 2);
    };
    // SQLite files begin with these fifteen characters and a zero byte. The start therefore looks
    // right while the rest of the header is nonsense, so a check of the first 16 bytes alone would
    // accept the file.
    auto badHeader = [](const std::string& path) {
        std::string bytes = "SQLite format 3";
        bytes.push_back('\0');
        bytes += std::string(4096, '\x55');
        ASSERT_TRUE(WriteFileAtomic(path, bytes));
    };
    // A sound SQLite database whose prefs table has other columns. Nothing is wrong with it as a
    // file, so only a look at the schema can refuse it.
    auto foreignTable = [](const std::string& path) {
        fs::remove(path);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2);", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    };
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"garbage", garbage},     {"empty", empty},          {"a folder", folder},
        {"truncated", truncated}, {"bad header", badHeader}, {"foreign table", foreignTable}};

    for (bool withCopy : {false, true}) {
        for (const auto& [what, make] : cases) {
            SCOPED_TRACE(std::string(what) + (withCopy ? ", with a copy" : ", no copy"));
            // Each of the twelve runs starts from an empty folder, so the count of moved files
            // below belongs to this case alone.
            fs::remove_all(m_dir.Path());
            fs::create_directories(m_dir.Path());
            if (withCopy) {
                // A copy taken aside, so the damage below cannot rotate it away.
                const std::string saved = StorePath() + ".saved";
                {
                    // Closing this store takes the copy that is moved into place below. It lives
                    // under another name, so its own file never stands where the damaged one goes.
                    auto store = PreferenceStore::OpenFile(saved);
                    store->SetInt("CoinCount", 2800);
                    store->SetInt("3001_StarNum", 3);
                }
                make(StorePath());
                // Done after make, because the truncated case deletes both copies that belong to
                // StorePath().
                fs::rename(PreferenceFile::CopyPath(saved, 0), PreferenceFile::CopyPath(StorePath(), 0));
            } else {
                make(StorePath());
            }
            const bool isFolder = fs::is_directory(StorePath());
            // Read before the store opens, since opening moves the file away. A folder has no
            // bytes to compare and leaves this empty; it is checked through its inner folder.
            auto original = isFolder ? std::optional<std::string>() : ReadFile(StorePath());
            {
                LogCapture log;
                auto store = Open();
                ASSERT_TRUE(store);
                const PreferenceOpenReport& report = store->OpenReport();
                EXPECT_TRUE(log.Contains("moved it to " + StorePath() + ".corrupt-"));
                EXPECT_FALSE(report.reason.empty());
                if (withCopy) {
                    EXPECT_EQ(report.outcome, PreferenceOpenReport::Outcome::Restored);
                    EXPECT_EQ(report.copyTime.size(), 16u) << report.copyTime;
                    EXPECT_EQ(store->GetInt("CoinCount"), 2800);
                    EXPECT_EQ(store->GetInt("3001_StarNum"), 3);
                } else {
                    EXPECT_EQ(report.outcome, PreferenceOpenReport::Outcome::StartedAfresh);
                    EXPECT_FALSE(store->HasKey("CoinCount"));
                }
                // Only the truncated case ever wrote key1. It must be missing with or without a
                // copy, as nothing is salvaged from the damaged file.
                EXPECT_FALSE(store->HasKey("key1"));
                store->SetInt("fresh", 1);
                store->Commit();
            }
            auto aside = AsideFiles();
            ASSERT_EQ(aside.size(), 1u);
            if (isFolder)
                EXPECT_TRUE(fs::is_directory(m_dir / aside[0] / "inside"));
            else
                EXPECT_TRUE(ReadFile(m_dir / aside[0]) == original) << "the moved file is not what was found";
            // A new capture, so it holds only what the second opening says. That opening must be
            // silent and report Opened, which shows that the repair happened once and left a sound
            // file.
            LogCapture log;
            auto again = Open();
            EXPECT_EQ(again->GetInt("fresh"), 1);
            EXPECT_EQ(again->OpenReport().outcome, PreferenceOpenReport::Outcome::Opened);
            EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
        }
    }
}

TEST_F(PreferenceStoreTest, ADamagedNewestCopyGivesWayToTheOlderOne) {
    {
        auto store = Open();
        store->SetInt("CoinCount", 100);
        store->Commit(); // the first clean commit takes a copy
        store->SetInt("CoinCount", 200);
    } // quit: the commit and a second copy; the first becomes the older
    ASSERT_TRUE(fs::exists(PreferenceFile::CopyPath(StorePath(), 1)));
    // Generation 0 is the newest copy and holds 200; generation 1 holds 100. With the store and
    // generation 0 both overwritten, the 100 read below can come only from generation 1.
    ASSERT_TRUE(WriteFileAtomic(PreferenceFile::CopyPath(StorePath(), 0), "junk"));
    ASSERT_TRUE(WriteFileAtomic(StorePath(), "junk"));
    auto store = Open();
    EXPECT_EQ(store->OpenReport().outcome, PreferenceOpenReport::Outcome::Restored);
    EXPECT_EQ(store->GetInt("CoinCount"), 100);
}

// Another program holding the file locked: a frame's commit does not wait for it, the values stay in
// memory, saving resumes once the lock goes, and the delay is said once.
TEST_F(PreferenceStoreTest, ALockedFileDefersCommitsAndSavesOnceItIsFree) {
    auto store = Open();
    store->SetInt("CoinCount", 1);
    store->Commit();

    sqlite3* other = nullptr;
    // SQLite keeps connections apart even within one process, so this second one stands in for
    // another program. BEGIN EXCLUSIVE takes the lock at once, before any statement writes.
    ASSERT_EQ(sqlite3_open(StorePath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    // The last frame writes 100 + 49 = 149. Fifty commits fail to reach the file, but memory keeps
    // the newest value and the log gets one line, not fifty.
    for (int frame = 0; frame < 50; ++frame) {
        store->SetInt("CoinCount", 100 + frame);
        store->Commit();
    }
    EXPECT_TRUE(store->SaveDelayed());
    EXPECT_EQ(store->GetInt("CoinCount"), 149);
    EXPECT_EQ(log.Count("saving is delayed"), 1u);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // After a refused commit the store waits RetryInterval before it tries the file again. The
    // extra 50 ms keeps the commit below from falling just inside that wait.
    std::this_thread::sleep_for(PreferenceStore::RetryInterval + std::chrono::milliseconds(50));
    store->SetInt("Later", 1);
    // This commit carries the 149 held back since the lock as well as the new key, and the
    // reopened store has to show both.
    store->Commit();
    EXPECT_FALSE(store->SaveDelayed());
    store.reset();
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("CoinCount"), 149);
    EXPECT_EQ(reopened->GetInt("Later"), 1);
}

TEST_F(PreferenceStoreTest, StoreWithoutAFileStillWorksInMemory) {
    LogCapture log;
    auto store = PreferenceStore::OpenFile("");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->OpenReport().outcome, PreferenceOpenReport::Outcome::InMemory);
    store->SetInt("CoinCount", 3);
    // With no file behind the store a commit has nowhere to write, yet it must not drop the value.
    store->Commit();
    EXPECT_EQ(store->GetInt("CoinCount"), 3);
}

TEST_F(PreferenceStoreTest, ATableWithoutItsKeyIsAWrongSchemaAndMovedAside) {
    {
        sqlite3* db = nullptr;
        sqlite3_open(StorePath().c_str(), &db);
        // The column names are right but key is not a primary key, so SQLite would accept several
        // rows for one key. The three commits below could then leave three CoinCount rows.
        sqlite3_exec(db,
                     "CREATE TABLE prefs(key TEXT, kind INTEGER, value);"
                     "INSERT INTO prefs VALUES('CoinCount', 0, 5);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    {
        LogCapture log;
        auto store = Open();
        EXPECT_TRUE(log.Contains("is not a readable store (the prefs table is not keyed by key)"));
        EXPECT_FALSE(store->HasKey("CoinCount"));
        for (int frame = 0; frame < 3; ++frame) {
            store->SetInt("CoinCount", frame);
            store->Commit();
        }
    }
    EXPECT_EQ(AsideFiles().size(), 1u);
    // Rows are counted with SQLite directly, because GetInt returns one value and could not show
    // that a key had been stored twice.
    sqlite3* db = nullptr;
    sqlite3_open(StorePath().c_str(), &db);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs WHERE key = 'CoinCount'", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 1) << "one row a key, however many commits";
    sqlite3_finalize(count);
    sqlite3_close(db);
}

TEST_F(PreferenceStoreTest, AStoredValueThatIsNotOfItsKindReadsAsTheDefault) {
    {
        auto store = Open();
        store->SetFloat("DragSensitive", 12.f);
        store->SetInt("CoinCount", 3);
        store->SetString("Name", "x");
        store->SetFloat("Volume", 0.5f);
    }
    {
        sqlite3* db = nullptr;
        sqlite3_open(StorePath().c_str(), &db);
        // Changes the values but not the kinds recorded beside them. Three of the four cannot be
        // used; '0.25' still reads as a number, which is why the log speaks of 3 values and not 4.
        sqlite3_exec(db,
                     "UPDATE prefs SET value = 'zz' WHERE key = 'DragSensitive';"
                     "UPDATE prefs SET value = x'00ff' WHERE key = 'CoinCount';"
                     "UPDATE prefs SET value = NULL WHERE key = 'Name';"
                     "UPDATE prefs SET value = '0.25' WHERE key = 'Volume';",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    LogCapture log;
    auto store = Open();
    EXPECT_FLOAT_EQ(store->GetFloat("DragSensitive", 16.f), 16.f) << "not 0: the runner stays steerable";
    EXPECT_EQ(store->GetInt("CoinCount", 7), 7);
    EXPECT_EQ(store->GetString("Name", "default"), "default");
    EXPECT_FLOAT_EQ(store->GetFloat("Volume", 1.f), 0.25f) << "a number written as text is still a number";
    EXPECT_TRUE(log.Contains("3 stored values in " + StorePath() + " are not of their kind"));
    EXPECT_TRUE(log.Contains("kept in its table prefs_kept"));

    // The next write of the key replaces the value; the one that could not be read stays, once.
    store->SetInt("CoinCount", 5);
    store.reset();
    // One more opening and closing, to show that the set-aside value is not added to prefs_kept
    // again each time. The count below has to stay at 1.
    Open().reset();
    sqlite3* db = nullptr;
    sqlite3_open(StorePath().c_str(), &db);
    sqlite3_stmt* kept = nullptr;
    // With a single row, max(value) is simply its value, fetched together with the count. The hex
    // form shows that the bytes 00 ff were kept as they were.
    sqlite3_prepare_v2(db, "SELECT count(*), hex(max(value)) FROM prefs_kept WHERE key = 'CoinCount'", -1, &kept,
                       nullptr);
    ASSERT_EQ(sqlite3_step(kept), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(kept, 0), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(kept, 1)), "00FF");
    sqlite3_finalize(kept);
    sqlite3_close(db);
    EXPECT_EQ(Open()->GetInt("CoinCount"), 5);
}

// Opens the store as a user who may not write to its folder; true when it read the stored values.
bool ReadsReadOnly(const std::string& path) {
    // Starts before the store opens, because the message counted below is written during the
    // opening.
    LogCapture log;
    auto store = PreferenceStore::OpenFile(path);
    bool ok = store->GetInt("CoinCount") == 42 && store->GetString("Name") == "kept";
    int said = 0;
    for (const auto& line : log.Lines())
        said += line.find("changes will not be kept") != std::string::npos;
    ok = ok && said == 1;
    store->SetInt("CoinCount", 1);
    store->Commit();
    store->Commit();
    // The capture still holds the lines from the opening. One line in all with "prefs:" means that
    // the write and both commits added none.
    int after = 0;
    for (const auto& line : log.Lines())
        after += line.find("prefs:") != std::string::npos;
    return ok && after == 1 && store->GetInt("CoinCount") == 1;
}

TEST_F(PreferenceStoreTest, AReadOnlyFolderReadsTheStoredProfileAndSaysOnceThatChangesAreNotKept) {
    {
        auto store = Open();
        store->SetInt("CoinCount", 42);
        store->SetString("Name", "kept");
    }
    // Both the folder and the file lose their write permission. SQLite puts its journal beside the
    // database, so a writable file in a closed folder would still not be enough for saving.
    fs::permissions(m_dir.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(StorePath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    bool ok = false;
    if (geteuid() != 0) {
        ok = ReadsReadOnly(StorePath());
    } else {
        // Permissions bind nobody but an unprivileged user: read it as one.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: once the user id is given up, the process may no longer change
            // its group. Code 3 tells a failure here from a failed read, which gives 1.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            // _exit leaves at once, so the child does not run the fixture's destructors on the
            // parent's folder or go on with the remaining tests.
            _exit(ReadsReadOnly(StorePath()) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Permissions come back before any expectation, whatever the result was, because the folder
    // has to be writable again to be cleaned up.
    fs::permissions(m_dir.Path(), fs::perms::owner_all);
    fs::permissions(StorePath(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Open()->GetInt("CoinCount"), 42) << "nothing was written";
}

TEST(Prefs, DefaultIsInMemoryUntilAStoreIsInstalled) {
    Prefs().SetInt("default", 1);
    auto mine = PreferenceStore::InMemory();
    // Installs a plain pointer; the test still owns the store. The key written to the default
    // store above is hidden meanwhile, not lost, as the reads after each removal show.
    SetPrefs(mine.get());
    EXPECT_FALSE(Prefs().HasKey("default"));
    Prefs().SetInt("mine", 2);
    EXPECT_EQ(mine->GetInt("mine"), 2);
    mine.reset(); // a destroyed store uninstalls itself
    EXPECT_EQ(Prefs().GetInt("default"), 1);

    auto other = PreferenceStore::InMemory();
    SetPrefs(other.get());
    SetPrefs(nullptr);
    EXPECT_EQ(Prefs().GetInt("default"), 1);

    { World last; } // the reset list: the next test starts with nothing written
    EXPECT_FALSE(Prefs().HasKey("default"));
}

TEST(Prefs, AWorldsStoreComesFirstAndAScopedOneGivesBackWhatItReplaced) {
    // Keeps this test off the default store. The value of "where" then tells which store answers:
    // 1 for this one, 2 for the world's, and no key at all for the inner scoped one.
    ScopedPrefs outside;
    outside->SetInt("where", 1);
    {
        World world;
        EXPECT_EQ(Prefs().GetInt("where"), 1) << "a world without a store of its own reads the process's";
        world.SetService<PreferenceStore>(PreferenceStore::InMemory());
        EXPECT_FALSE(Prefs().HasKey("where"));
        Prefs().SetInt("where", 2);
        {
            // Goes in front of the world's store while it lives. When it ends, Prefs() must answer
            // 2 again: it gives back the store it replaced, not the outermost one.
            ScopedPrefs scoped;
            EXPECT_FALSE(Prefs().HasKey("where"));
        }
        EXPECT_EQ(Prefs().GetInt("where"), 2);
    }
    EXPECT_EQ(Prefs().GetInt("where"), 1) << "the world's store went with it";
}

} // namespace
} // namespace engine
