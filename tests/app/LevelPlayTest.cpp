#include <gtest/gtest.h>

#include <functional>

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
        engine::Paths::SetResourceRoots({std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated"});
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
        LevelSession session(world, {.chartText = text.value_or(""), .bpm = bpm, .maxRevives = maxRevives});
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
    int tiles = 0, landed = 0;
    std::vector<int> notLanded;
    Run run = Play("mixed.txt", 120.f, true, 0, [&](LevelSession&) {});
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(run.hits.empty());
    EXPECT_EQ(run.coins, 200) << "two boxes, 100 coins each";
    EXPECT_EQ(run.coinCount, 200) << "and the profile has them";
    EXPECT_EQ(run.starValues.size(), 3u);
    EXPECT_GT(run.progress, 1.f) << "the run ends past the last note";
    (void)tiles, (void)landed, (void)notLanded;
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
