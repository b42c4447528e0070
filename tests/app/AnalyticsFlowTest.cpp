/*
 * Plays the game under autoplay against a data folder of its own and checks what reaches the event
 * log there. Play runs one start in a fresh world; once that world is gone, Records reads the log
 * back from disk as JSON, and RunEventsCommand gets the same log as the events command prints it.
 * The folder outlives Play, so a second Play in one test finds the first one's preferences and
 * adds to its log. SetUp and TearDown remove the folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/AutoPlay.h"
#include "app/EventsCommand.h"
#include "app/GameApp.h"
#include "game/boot/GameBoot.h"
#include "app/ScriptedSteering.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "engine/device/Screen.h"
#include "game/analytics/AnalyticServices.h"
#include "game/data/DataManager.h"
#include "game/level/CameraMgr.h"
#include "game/level/InputManager.h"
#include "game/level/PlayerMgr.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/SoundAssetManager.h"
#include "game/shell/GameLog.h"
#include "game/ui/ConsentWnd.h"
#include "game/ui/PrepareWnd.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/WindowManager.h"

using namespace TernGames;
namespace fs = std::filesystem;

namespace {

// The whole game as autoplay plays it, with the consent window and the event log in a data folder of its own.
class AnalyticsFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots(
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
        // The process id keeps test runs that share the temporary folder apart. An id can come
        // round again, so a leftover folder of that name is removed before it is used.
        dir = fs::temp_directory_path() / ("tt_analytics_flow_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        engine::Paths::SetDataFolder(dir);
        engine::Screen::Set(1080, 1920, 160.f);
    }
    void TearDown() override {
        fs::remove_all(dir);
    }
    // One start of the game: autoplay plays `songs` songs answering the consent question with `allow`. With
    // no songs the game only starts up to its song list and quits.
    bool Play(int songs, bool allow) {
        // The world is declared first and so destroyed last: the steering goes before the boot,
        // and the boot before the world they both work on.
        engine::World world;
        GameBoot::Options options;
        // Preferences go to the data folder, which is how the next start knows that the consent
        // question was already answered.
        options.persistentPrefs = true;
        options.dataDir = dir.string();
        options.eventLog = true;
        options.consentWindow = true;
        GameBoot boot(world, std::move(options));
        TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
        for (const char* note : {"song01", "song02"}) {
            auto text = engine::ReadFile(std::string(TT_FIXTURES_DIR) + "/level/straight.txt");
            if (!text) return false;
            TernGameRes::NoteAssetManager::Instance().Store(std::string(note) + ".txt", *text);
        }
        ScriptedSteering steering(world);
        bool ok = false;
        {
            // The inner scope ends the game while the steering, the boot and the world still
            // stand. ok is declared outside it to carry the result out.
            GameApp game(world);
            game.Begin();
            if (songs > 0) {
                AutoPlay autoplay(world, steering, songs, nullptr);
                autoplay.SetConsentAnswer(allow);
                // The window is open for part of the run only, so it is looked for at each check
                // and the flag latches. RunUntil's own result is not used, because a quit is
                // requested after a stuck autoplay too; Done tells the two apart.
                world.RunUntil([&] {
                    consentSeen |= ConsentWnd::Exist();
                    return world.QuitRequested();
                }, 60 * 60 * 10);
                ok = autoplay.Done();
            } else {
                ok = world.RunUntil([&] {
                    consentSeen |= ConsentWnd::Exist();
                    return SongListWnd::Exist();
                }, 60 * 60, 1.0 / 60.0);
                // One more second, 60 frames of 1/60 s, and a last look catch a question that
                // comes up only after the song list does.
                world.RunFrames(60, 1.0 / 60.0);
                consentSeen |= ConsentWnd::Exist();
            }
            WindowManager::CloseAll();
        }
        return ok;
    }
    // Gives the records in file order. Without a log the stream fails to open and the result is
    // empty; a line that is not JSON makes parse throw, which fails the test.
    std::vector<nlohmann::json> Records() {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "analytics" / "events.jsonl");
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // Adds 1 for each matching record, the bool counting as 0 or 1. With operation left out, the
    // event name alone decides. The operation is read only once the name matches, so other records
    // need not have that key.
    int Count(const std::vector<nlohmann::json>& records, const std::string& event, const std::string& operation = "") {
        int n = 0;
        for (auto& r : records)
            n += r["event"] == event && (operation.empty() || r["operation"] == operation);
        return n;
    }
    std::string RunEventsCommand(const std::string& since, const std::string& name, const fs::path& folder,
                                 int* rc = nullptr) {
        EventsOptions o;
        o.dataDir = folder.string();
        o.since = since;
        o.name = name;
        // RunEvents prints to C streams, so it gets temporary files; out is rewound and read back,
        // and err is dropped. The character is kept in an int, where EOF stays distinct from every
        // byte value.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int code = RunEvents(o, out, err);
        if (rc) *rc = code;
        std::string text;
        std::rewind(out);
        for (int c; (c = std::fgetc(out)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(out);
        std::fclose(err);
        return text;
    }

    fs::path dir;
    bool consentSeen = false;
};

} // namespace

TEST_F(AnalyticsFlowTest, TwoSongsLeaveTheStartUpTheRunsAndTheSettlementsInTheLog) {
    ASSERT_TRUE(Play(2, true));
    EXPECT_TRUE(consentSeen) << "asked on the first start, answered through its buttons";
    auto records = Records();
    ASSERT_FALSE(records.empty());
    // Numbering starts at 1 and has no gaps: the record at index 0 has seq 1, the next one 2.
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i]["seq"], static_cast<int>(i + 1));
    EXPECT_EQ(Count(records, "device_active"), 1);
    EXPECT_EQ(Count(records, "game_start"), 1);
    EXPECT_EQ(Count(records, "zeph_open"), 1);
    EXPECT_EQ(Count(records, "game_play"), 2);
    EXPECT_EQ(Count(records, "game_finish"), 2);
    EXPECT_EQ(Count(records, "show_idfa"), 1);
    // Filtered by operation, so a record of the same name under another operation would not change
    // the count.
    EXPECT_EQ(Count(records, "btn_allow_success", "log_event"), 1);
    EXPECT_EQ(Count(records, "allow_result"), 1);
    EXPECT_EQ(Count(records, "zeph_end"), 1) << "the quit ends the measured span";

    // The developer's view of the same log.
    const std::string all = RunEventsCommand("", "", dir);
    EXPECT_NE(all.find("product/track  game_finish"), std::string::npos);
    const std::string finishes = RunEventsCommand("", "game_finish", dir);
    // The command prints one line per event, so two finished songs give two line ends.
    EXPECT_EQ(std::count(finishes.begin(), finishes.end(), '\n'), 2);
    // The exit codes: 0 for a date that leaves nothing to print, 2 for a since value that is no
    // date, 1 for a data folder that is not there.
    int rc = 0;
    EXPECT_EQ(RunEventsCommand("2999-01-01", "", dir, &rc), "");
    EXPECT_EQ(rc, 0);
    RunEventsCommand("soon", "", dir, &rc);
    EXPECT_EQ(rc, 2);
    RunEventsCommand("", "", dir / "none", &rc);
    EXPECT_EQ(rc, 1);

    // The next start: the same device, no first-time event, the question not asked again.
    consentSeen = false;
    // Play only ever sets consentSeen, so the flag had to be cleared first. With no songs the game
    // stops at its song list.
    ASSERT_TRUE(Play(0, true));
    EXPECT_FALSE(consentSeen);
    auto again = Records();
    // The first record comes from the first start and the last from the second. One device id and
    // two session ids show that the log was added to, not begun again.
    EXPECT_EQ(again.front()["device_id"], again.back()["device_id"]);
    EXPECT_NE(again.front()["session"], again.back()["session"]);
    EXPECT_EQ(Count(again, "device_active"), 1);
    EXPECT_EQ(Count(again, "game_start"), 2);
    EXPECT_EQ(Count(again, "page_show"), Count(records, "page_show") + 1) << "the song list's page show";
}

TEST_F(AnalyticsFlowTest, ARefusedConsentIsStoredAndReported) {
    ASSERT_TRUE(Play(1, false));
    auto records = Records();
    EXPECT_EQ(Count(records, "btn_allow_failed", "log_event"), 1);
    // -1 stands for no allow_result at all, so the check for 0 fails both on a missing record and
    // on one that says allowed.
    int allowed = -1;
    for (auto& r : records)
        if (r["event"] == "allow_result") allowed = r["properties"]["is_allow"] ? 1 : 0;
    EXPECT_EQ(allowed, 0);
}
