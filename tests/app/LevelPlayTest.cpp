#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include "game/boot/GameBoot.h"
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
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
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

    // The profile's visual offset for the next Play, and a look at every frame as it is drawn.
    float visualOffsetMs = 0;
    std::function<void()> drawn;

    // Plays a fixture chart; `each` runs after every fixed step's contacts.
    Run Play(const std::string& fixture, float bpm, bool steer, int maxRevives = 1,
             const std::function<void(LevelSession&)>& each = {}) {
        auto text = engine::ReadFile(std::string(TT_FIXTURES_DIR) + "/level/" + fixture);
        EXPECT_TRUE(text) << fixture;
        Run run;
        engine::World world;
        GameBoot boot(world, {});
        TernGames::DataManager::SetVisualOffsetMs(visualOffsetMs);
        if (drawn) world.onRender.Add([&] { drawn(); });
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

TEST_F(LevelPlayTest, TheVisualOffsetMovesWhatIsDrawnAndNeverWhatIsJudged) {
    struct Drawn {
        double passTime, runner, camera;
    };
    auto play = [&](float offsetMs, std::vector<Drawn>& frames) {
        visualOffsetMs = offsetMs;
        drawn = [&] {
            GameManager* gm = GameManager::TryInstance();
            IPlayer* p = PlayerMgr::Instance().CurrentPlayer();
            ::CMCamera* rig = CameraMgr::Instance().CMCamera();
            if (!gm || !gm->IsInGame || !p || !p->CanMove() || !p->ModelTs() || !rig) return;
            frames.push_back(
                {gm->PassTime, p->ModelTs()->GetPosition().z, rig->GetTransform().GetPosition().z});
        };
        Run run = Play("straight.txt", 120.f, false, 0);
        drawn = {};
        visualOffsetMs = 0;
        return run;
    };
    // Where the undelayed run drew the runner and the camera at a play time (they move straight on).
    auto at = [](const std::vector<Drawn>& frames, double t, double Drawn::*what) {
        for (size_t i = 1; i < frames.size(); ++i)
            if (frames[i].passTime >= t && frames[i - 1].passTime <= t &&
                frames[i].passTime > frames[i - 1].passTime)
                return frames[i - 1].*what + (frames[i].*what - frames[i - 1].*what) *
                                                 (t - frames[i - 1].passTime) /
                                                 (frames[i].passTime - frames[i - 1].passTime);
        return std::nan("");
    };
    std::vector<Drawn> plain;
    const Run a = play(0.f, plain);
    ASSERT_TRUE(a.finished);
    for (float offsetMs : {60.f, -40.f}) {
        std::vector<Drawn> shifted;
        const Run b = play(offsetMs, shifted);
        EXPECT_EQ(b.hash, a.hash) << offsetMs
                                  << ": the runner's volume, and so every contact, is where it was";
        EXPECT_EQ(b.hits, a.hits) << offsetMs;
        EXPECT_EQ(b.finished, a.finished) << offsetMs;
        int compared = 0;
        for (const Drawn& d : shifted) {
            const double later = d.passTime + offsetMs / 1000.0;
            if (d.passTime < 1.0 || later > plain.back().passTime) continue; // past the eased start
            const double runner = at(plain, later, &Drawn::runner);
            if (std::isnan(runner)) continue;
            EXPECT_NEAR(d.runner, runner, 1e-3) << offsetMs << " ms, drawn at play time " << d.passTime;
            EXPECT_NEAR(d.camera, at(plain, later, &Drawn::camera), 1e-3) << offsetMs << " ms";
            ++compared;
        }
        EXPECT_GT(compared, 60) << offsetMs;
    }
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
