/*
 * Runs the game binary's profile command in a child process and checks its exit status, output and
 * error text against a preference store the test wrote, or against an empty folder. The fixture
 * gives each test a scratch folder with an empty data folder inside, and removes it afterwards.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/prefs/PreferenceStore.h"
#include "tests/app/RunGameBinary.h"

namespace {

struct ProfileCommandTest : ::testing::Test {
    void SetUp() override {
        // Process id and test name together keep parallel processes and neighbouring tests apart.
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
        // The inner scope releases the store before the child process opens the same file.
        auto store = engine::PreferenceStore::OpenFile((scratch / "data" / "prefs.db").string());
        store->SetInt("CoinCount", 340);
        store->SetInt("1001_StarNum", 3);
        store->SetInt("1002_StarNum", 1);
        store->SetInt("1002_IsUnLock", 1);
        // An unlock stored as 0 must not be listed: of songs 1002 and 1003, only 1002 is expected
        // below.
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
    // Pairs that start with a string build a JSON object here, while the one-element lists below
    // build arrays.
    EXPECT_EQ(j["stars"], nlohmann::json({{"1001", 3}, {"1002", 1}}));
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
    const BinaryRun r = RunGameBinary(scratch, "profile --data-dir '" + (scratch / "data").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no profile in"), std::string::npos) << r.err;
    // SetUp made the folder but no store, so a prefs.db found here could only come from the
    // command itself.
    EXPECT_FALSE(std::filesystem::exists(scratch / "data" / "prefs.db"));
}

} // namespace
