#include "tests/game/level/LevelFixture.h"

#include <cmath>

#include "engine/core/Log.h"

namespace {

class GameManagerTest : public LevelFixture {};

TEST_F(GameManagerTest, ChangeDataTakesSixFiniteNumbersOrNothing) {
    struct Case {
        const char* text;
        bool changes;
    };
    const Case cases[] = {
        {"3,0.2,1.5,20,0.4,2.5", true},
        {"3,0.2,1.5,20,0.4,2.5,99", true},
        {"3,0.2,1.5", false},
        {"3,0.2,x,20,0.4,2.5", false},
        {"3,0.2,nan,20,0.4,2.5", false},
        {"3,0.2,inf,20,0.4,2.5", false},
        {"", false},
        {"3,0.2,1.5,20,0.4,", false},
    };
    for (const Case& c : cases) {
        gm->MinSpace = 1;
        gm->OffsetXRatio = 1;
        engine::LogCapture logs;
        EXPECT_EQ(gm->ChangeData(c.text), c.changes) << c.text;
        EXPECT_FLOAT_EQ(gm->MinSpace, c.changes ? 3.f : 1.f) << c.text;
        EXPECT_FLOAT_EQ(gm->OffsetXRatio, c.changes ? 2.5f : 1.f) << c.text;
    }
}

TEST_F(GameManagerTest, TunablesComeFromTheShippedGameData) {
    gm->MinSpace = -1;
    gm->InitData();
    EXPECT_GT(gm->MinSpace, 0.f);
    EXPECT_GT(gm->OffsetXRatio, 0.f);
    EXPECT_TRUE(gm->GameDataJsonData.contains("RunSpeed"));
}

TEST_F(GameManagerTest, StarThresholdsKeepChartOrderAndDropNearDuplicates) {
    gm->AddStarValue(0.5f);
    gm->AddStarValue(0.25f);
    gm->AddStarValue(0.5f + 1e-8f);
    gm->AddStarValue(0.75f);
    EXPECT_EQ(gm->StarValues, (std::vector<float>{0.5f, 0.25f, 0.75f}));
    EXPECT_TRUE(GameManager::Approximately(0.f, 0.f));
    EXPECT_FALSE(GameManager::Approximately(1.f, 1.0001f));
}

TEST_F(GameManagerTest, At120BpmTheForwardSpeedIs16AndANoteIsReachedOneRoadUnitLate) {
    UseSong(120.f);
    gm->InitData();
    EXPECT_NEAR(gm->ForwardSpeed(), 16.f, 1e-4);
    EXPECT_NEAR(gm->CurrentBpm, 0.002f, 1e-9);
    auto parsed = RingData::ParseChart(Chart("256\t10\t0\t1000\t0\t\t1\n256\t10\t0\t1500\t0\t\t1\n"));
    ASSERT_TRUE(parsed);
    gm->RingDataArray = parsed.Value();
    RingData::Link(gm->RingDataArray);
    const auto& note = gm->RingDataArray[1];

    // First step: the start record is approached and reached at once.
    gm->PassTime = 0.02f;
    gm->CheckRingData();
    EXPECT_EQ(gm->CurrentRingData(), gm->RingDataArray[0]);
    EXPECT_EQ(gm->RingDataIndex(), 1);
    EXPECT_EQ(gm->RingDataNextIndex(), 1);

    // The note is approached MinSpace units (125 ms) early, and reached one road unit (62.5 ms) late.
    gm->PassTime = 0.87f;
    gm->CheckRingData();
    EXPECT_EQ(gm->RingDataNextIndex(), 1);
    gm->PassTime = 0.88f;
    gm->CheckRingData();
    EXPECT_EQ(gm->RingDataNextIndex(), 2);
    EXPECT_EQ(gm->CurrentRingData(), note);
    gm->PassTime = 1.0624f;
    gm->CheckRingData();
    EXPECT_EQ(gm->RingDataIndex(), 1);
    gm->PassTime = 1.0626f;
    gm->CheckRingData();
    EXPECT_EQ(gm->RingDataIndex(), 2);
}

TEST_F(GameManagerTest, AHeldNoteIsReachedAtItsEndTime) {
    UseSong(120.f);
    gm->InitData();
    auto parsed = RingData::ParseChart(Chart("256\t10\t0\t1000\t1800\t\t1\n256\t10\t0\t2500\t0\t\t1\n"));
    ASSERT_TRUE(parsed);
    gm->RingDataArray = parsed.Value();
    RingData::Link(gm->RingDataArray);
    const auto& held = gm->RingDataArray[1];
    for (float t = 0.02f; t < 1.79f; t += 0.02f) {
        gm->PassTime = t;
        gm->CheckRingData();
    }
    EXPECT_EQ(gm->RingDataIndex(), 1) << "approached, not yet reached";
    gm->PassTime = 1.8f;
    gm->CheckRingData();
    EXPECT_EQ(gm->RingDataIndex(), 2);
    EXPECT_EQ(gm->CurrentRingData(), held);
}

TEST_F(GameManagerTest, JumpGravityIsReadyHalfTheGapAfterTheRoadIsBuilt) {
    UseSong(120.f);
    gm->InitData();
    gm->MinVerticalDis = 1.f;
    auto parsed = RingData::ParseChart(Chart("256\t10\t0\t1000\t0\t\t1\n256\t12\t0\t1500\t0\t\t1\n"));
    ASSERT_TRUE(parsed);
    gm->RingDataArray = parsed.Value();
    RingData::Link(gm->RingDataArray);
    const auto& from = gm->RingDataArray[1];
    gm->ComputeAfterNonExtendHeight(gm->ForwardSpeed() * std::tan(gm->JumpUpAngle * GameManager::Deg2Rad),
                                    0.f, from);
    gm->ComputeAfterNonExtendHeight(1.f, 0.f, gm->RingDataArray[2]); // the last record: nothing to jump to
    EXPECT_EQ(gm->FixedStepEntryCount(), 1u);
    world->RunFrames(12); // 0.24 s: still rising
    EXPECT_EQ(from->FlyGravity, 0.f);
    world->RunFrames(2);
    // A climb of two units is more than this jump rises, so its "fall" keeps climbing to the tile.
    EXPECT_LT(from->FlyGravity, 0.f);
    world->RunFrames(1);
    EXPECT_EQ(gm->FixedStepEntryCount(), 0u) << "a finished computation leaves the list";
}

} // namespace
