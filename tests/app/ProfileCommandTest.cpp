/*
 * Runs the game binary's profile command in a process of its own on folders each test prepares,
 * then checks the exit status, the printed text and what is left on disk. The fixture makes a
 * scratch folder with a data folder inside it. RunGameBinary puts its home and captured output
 * beside that data folder, so they never show up when the data folder is compared before and
 * after.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/files/Files.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/app/RunGameBinary.h"

namespace {

struct ProfileCommandTest : ::testing::Test {
    void SetUp() override {
        // The process id and test name keep tests running at the same time out of each other's
        // folders.
        scratch = std::filesystem::temp_directory_path() /
                  ("tt-profile-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch / "data");
    }
    void TearDown() override { std::filesystem::remove_all(scratch); }
    std::filesystem::path scratch;
};

TEST_F(ProfileCommandTest, PrintsCoinsStarsUnlocksAndSettingsOfTheStoredProfile) {
    {
        // The store goes out of scope with this block, before the binary opens the same file.
        auto store = engine::PreferenceStore::OpenFile((scratch / "data" / "prefs.db").string());
        store->SetInt("CoinCount", 340);
        store->SetInt("1001_StarNum", 3);
        store->SetInt("1002_StarNum", 1);
        store->SetInt("1002_IsUnLock", 1);
        store->SetInt("1003_IsUnLock", 0);
        store->SetInt("2_Actor_IsUnLock", 1);
        store->SetString("Language", "Arabic");
        store->SetFloat("DragSensitive", 12.5f);
    }
    const BinaryRun json = RunGameBinary(scratch, "profile --json --data-dir '" + (scratch / "data").string() + "'");
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << json.out;
    EXPECT_EQ(j["coins"], 340);
    // Song 1003 has no star key, so it is absent here rather than listed with 0.
    EXPECT_EQ(j["stars"], nlohmann::json({{"1001", 3}, {"1002", 1}}));
    // 1003 is stored as 0 and must be left out: a key that exists is not yet an unlock.
    EXPECT_EQ(j["unlocks"]["songs"], nlohmann::json({"1002"}));
    EXPECT_EQ(j["unlocks"]["characters"], nlohmann::json({"2"}));
    EXPECT_EQ(j["settings"]["Language"], "Arabic");
    EXPECT_FLOAT_EQ(j["settings"]["DragSensitive"].get<float>(), 12.5f);

    const BinaryRun text = RunGameBinary(scratch, "profile --data-dir '" + (scratch / "data").string() + "'");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("coins: 340"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("song 1001: 3"), std::string::npos) << text.out;
}

TEST_F(ProfileCommandTest, AFolderWithoutAProfileSaysSoAndCreatesNothing) {
    // SetUp has already made the data folder, so the failure comes from the missing store, not
    // from a missing folder.
    const BinaryRun r = RunGameBinary(scratch, "profile --data-dir '" + (scratch / "data").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no profile in"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(scratch / "data" / "prefs.db"));
}

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
    // Folders get an entry as well, so a new empty one counts as a change. A file that cannot be
    // read is recorded as "?".
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        files[std::filesystem::relative(e.path(), dir).string()] =
            e.is_regular_file() ? engine::ReadFile(e.path()).value_or("?") : "(folder)";
    return files;
}

// profile only reads: a damaged store is reported as damage (status 1, the reason named), a sound one
// is printed from a folder that cannot be written, and no file changes, appears or goes.
TEST_F(ProfileCommandTest, ReadsWithoutChangingAnythingAndReportsDamageAsDamage) {
    const std::filesystem::path data = scratch / "data", file = data / "prefs.db";
    // The store is released on return, so the case that halves the file cuts a finished one.
    auto sound = [&] {
        auto store = engine::PreferenceStore::OpenFile(file.string());
        store->SetInt("CoinCount", 2800);
        store->SetInt("1001_StarNum", 3);
    };
    // `make` fills a freshly emptied data folder; `says` may appear on either output stream.
    struct Case {
        const char* what;
        std::function<void()> make;
        bool readOnlyFolder;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"junk", [&] { engine::WriteFileAtomic(file, std::string(3000, 'j')); }, false, 1, "is damaged"},
        {"empty", [&] { engine::WriteFileAtomic(file, ""); }, false, 1, "is damaged (the file is empty)"},
        {"half of it", [&] { sound(); std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2); },
         false, 1, "is damaged"},
        {"a folder", [&] { std::filesystem::create_directories(file / "x"); }, false, 1, "is damaged"},
        {"sound", sound, false, 0, "coins: 2800"},
        {"sound, read-only folder", sound, true, 0, "coins: 2800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from nothing. The file left by the halved store would otherwise stand
        // where the next case needs a folder of the same name.
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        c.make();
        const auto before = Snapshot(data);
        std::string env;
        if (c.readOnlyFolder) {
            using std::filesystem::perms;
            // Read and execute stay on for everyone, since the other user must still list and
            // enter the folder.
            std::filesystem::permissions(data, perms::owner_read | perms::owner_exec | perms::group_read |
                                                   perms::group_exec | perms::others_read | perms::others_exec);
            // Permissions bind nobody but an unprivileged user: run as one.
            if (geteuid() == 0) env = "setpriv --reuid 65534 --regid 65534 --clear-groups";
        }
        // `env` lands just before the binary in the command. The shell opens the output files
        // itself, before setpriv changes the user, so they can still be written.
        const BinaryRun r = RunGameBinary(scratch, "profile --data-dir '" + data.string() + "'", env);
        // Write permission comes back before any check, so the next case and TearDown can delete
        // the folder's contents.
        std::filesystem::permissions(data, std::filesystem::perms::owner_all);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        EXPECT_EQ(r.err.find("cannot open"), std::string::npos) << r.err;
        // Compared inside EXPECT_TRUE so that a failure does not print the bytes of whole files.
        EXPECT_TRUE(Snapshot(data) == before) << "the folder changed";
    }
}

} // namespace
