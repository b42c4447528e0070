#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "app/GameBoot.h"
#include "app/LevelSession.h"
#include "app/ScriptedSteering.h"
#include "engine/core/World.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "game/data/DataManager.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/InputManager.h"
#include "game/level/NormalRoad.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/GameLog.h"

namespace {

// A whole level on the manual clock: the real game manager, road, runner, contacts and steering.
class LevelPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots(
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated"});
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
        PlayerMgr::DestroyInstance();
        CameraMgr::DestroyInstance();
        engine::Input::Reset();
    }
    void TearDown() override {
        PlayerMgr::DestroyInstance();
        CameraMgr::DestroyInstance();
        engine::Input::Reset();
        TernGameLibs::GameLog::DebugLevel = 0;
    }

    struct Run {
        bool finished = false;
        bool failed = false;
        std::vector<int> hits;
        int revives = 0;
        int coins = 0;
        int coinCount = 0;
        int tiles = 0, landed = 0;
        uint64_t hash = 1469598103934665603ull;
        std::vector<float> starValues;
        float progress = 0;
    };

    // Plays a fixture chart; `each` runs after every fixed step's contacts.
    Run Play(const std::string& fixture, float bpm, bool steer, int maxRevives = 1,
             const std::function<void(LevelSession&)>& each = {}) {
        auto text = engine::ReadFile(std::string(TT_FIXTURES_DIR) + "/level/" + fixture);
        EXPECT_TRUE(text) << fixture;
        Run run;
        engine::World world;
        GameBoot boot(world, {});
        LevelSession session(world, {.chartText = text.value_or(""),
                                     .bpm = bpm,
                                     .maxRevives = maxRevives,
                                     .restartOnEnd = false,
                                     .song = nullptr});
        ScriptedSteering steering(world);
        TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
        session.onRunStarted.Add([&] { steering.SetActive(steer); });
        world.onFixedStep.Add([&] {
            if (!session.Running()) return;
            if (IPlayer* p = PlayerMgr::Instance().CurrentPlayer()) {
                glm::vec3 pos = p->GetTransform().GetPosition();
                for (float f : {pos.x, pos.y, pos.z}) {
                    uint32_t bits;
                    std::memcpy(&bits, &f, 4);
                    run.hash = (run.hash ^ bits) * 1099511628211ull;
                }
            }
            if (each) each(session);
        });
        session.Begin();
        world.RunUntil([&] { return session.Finished() || (session.Failed() && !session.Running()); }, 5000);
        GameManager* gm = GameManager::Instance();
        run.finished = session.Finished() && !session.Failed();
        run.failed = session.Failed();
        run.hits = session.Hits();
        run.revives = session.Revives();
        run.coins = gm->CoinAddThisGame;
        run.coinCount = TernGames::DataManager::CoinCount();
        run.starValues = session.StarValues();
        run.progress = session.Progress();
        return run;
    }
};

TEST_F(LevelPlayTest, AScriptedFingerPlaysEveryKindOfNoteToTheEnd) {
    // Every tile that exists gets landed on; the Extend 2 record has none to land on.
    std::set<int> landed, tiles;
    Run run = Play("mixed.txt", 120.f, true, 0, [&](LevelSession&) {
        for (const auto& r : GameManager::Instance()->RingDataArray) {
            NormalRoad* road = r->NormalRoad.Get();
            if (!road) continue;
            tiles.insert(r->Num);
            if (!road->m_collider->IsEnabled()) landed.insert(r->Num);
        }
    });
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(landed, tiles);
    EXPECT_EQ(tiles.size(), 12u) << "13 records, one of them with Extend 2";
    EXPECT_TRUE(run.hits.empty());
    EXPECT_EQ(run.coins, 200) << "two boxes, 100 coins each";
    EXPECT_EQ(run.coinCount, 200) << "and the profile has them";
    EXPECT_EQ(run.starValues.size(), 3u);
    EXPECT_GT(run.progress, 1.f) << "the run ends past the last note";
}

TEST_F(LevelPlayTest, WithoutSteeringTheRunFailsAtTheFirstLaneChange) {
    Run run = Play("lane_change.txt", 120.f, false, 0);
    EXPECT_FALSE(run.finished);
    ASSERT_FALSE(run.hits.empty());
    EXPECT_EQ(run.hits.front(), 4) << "record 4 is the first note in the new lane";
}

TEST_F(LevelPlayTest, AStraightChartNeedsNoSteering) {
    Run run = Play("straight.txt", 120.f, false, 0);
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(run.hits.empty());
}

TEST_F(LevelPlayTest, TheSameChartAndInputGiveTheSameRun) {
    Run a = Play("mixed.txt", 120.f, true);
    Run b = Play("mixed.txt", 120.f, true);
    EXPECT_EQ(a.hash, b.hash);
    Run c = Play("mixed.txt", 130.f, true);
    EXPECT_NE(a.hash, c.hash);
}

} // namespace

namespace {

class ReviveTest : public LevelPlayTest {};

TEST_F(ReviveTest, AfterAReviveStripsCannotFailTheRunForASecondAndAHalf) {
    // Unsteered, the run fails at record 4 (a lane right) and is revived on its tile; record 5 is back in
    // the centre lane half a second later, so the runner comes down on its strip while still invincible,
    // and the rest of the chart is in the lane it stays in.
    Run run = Play("revive_window.txt", 120.f, false, 1);
    EXPECT_EQ(run.revives, 1);
    EXPECT_EQ(run.hits.size(), 1u);
    EXPECT_TRUE(run.finished);
}

TEST_F(ReviveTest, TheStripsOfTheLastTwoRecordsNeverFailARun) {
    // Only the last two notes change lane: nothing fails, even unsteered.
    Run run = Play("late_lane_change.txt", 120.f, false, 0);
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(run.hits.empty());
}

TEST_F(ReviveTest, OuterStripsFailEvenWhileInvincible) {
    // Two lanes away is past the obstacle strip, on the outer strip: invincibility does not help.
    Run run = Play("far_lane_change.txt", 120.f, false, 1);
    EXPECT_EQ(run.hits.size(), 2u);
    EXPECT_FALSE(run.finished);
}

} // namespace
