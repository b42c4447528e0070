/*
 * Checks how GameManager reads its tunables, walks the note timeline and queues jump gravity, then
 * how the game clock and the music are kept in step. The timeline tests parse a small chart, store
 * and link it, then set PassTime by hand before each CheckRingData call, so a moment can be pinned
 * from both sides without running frames. The jump test does run frames, because its result
 * arrives through the fixed-step list. The music test moves the world and a null audio device by
 * the same delta, so no real sound output is involved.
 */
#include "tests/game/level/LevelFixture.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/ScopedAudioDevice.h"
#include "engine/core/Log.h"
#include "game/level/IPlayer.h"
#include "game/level/MusicClockSync.h"
#include "game/shell/SoundManager.h"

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
    // Both fields restart at 1 for each case, so a leftover value cannot pass for a fresh one.
    // MinSpace takes the first number and OffsetXRatio the sixth: in the trailing-comma case five
    // good numbers come before the empty one, yet MinSpace must still be 1, so nothing may be
    // stored until all six have parsed. A seventh number is ignored.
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
    // An impossible value first, so a positive one afterwards can only have come from InitData.
    gm->MinSpace = -1;
    gm->InitData();
    EXPECT_GT(gm->MinSpace, 0.f);
    EXPECT_GT(gm->OffsetXRatio, 0.f);
    EXPECT_TRUE(gm->GameDataJsonData.contains("RunSpeed"));
}

TEST_F(GameManagerTest, StarThresholdsKeepChartOrderAndDropNearDuplicates) {
    gm->AddStarValue(0.5f);
    gm->AddStarValue(0.25f);
    // Floats just above 0.5 lie about 6e-8 apart, so this sum rounds back to 0.5f and repeats the
    // first threshold.
    gm->AddStarValue(0.5f + 1e-8f);
    gm->AddStarValue(0.75f);
    EXPECT_EQ(gm->StarValues, (std::vector<float>{0.5f, 0.25f, 0.75f}));
    EXPECT_TRUE(GameManager::Approximately(0.f, 0.f));
    EXPECT_FALSE(GameManager::Approximately(1.f, 1.0001f));
}

TEST_F(GameManagerTest, At120BpmTheForwardSpeedIs16AndANoteIsReachedOneRoadUnitLate) {
    // 120 BPM is 120 / 60000 = 0.002 beats per millisecond. At 16 units per second one road unit
    // lasts 62.5 ms, so the note at 1000 ms lies at unit 16, is approached at unit 14 (875 ms) and
    // is reached at unit 17 (1062.5 ms). The times below sit just before and just after those two
    // moments.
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
    // The two indexes move separately: RingDataIndex counts records reached, RingDataNextIndex
    // records approached.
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
    // Steps through the run in 20 ms ticks so the approach happens on the way, as it would in
    // play. The chart gives this note Extend 0, so it is the end time of 1800 that delays the
    // reach, and no extra road unit is added as for a tap.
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
    // The first argument is the upward speed: forward speed times the tangent of the jump angle.
    // The notes are 500 ms apart, so gravity is due after 250 ms, between frame 12 (0.24 s) and
    // frame 14 (0.28 s).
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

namespace {

class MusicClockTest : public LevelFixture {};

TEST_F(MusicClockTest, TheGameClockLeansTowardTheMusicAndSeeksItOnlyAfterAStall) {
    // A run that moves, with music playing a little ahead of it.
    auto clip = engine::AudioClip::Create("tone", engine::SampleBuffer(44100 * 10 * 2, 0.f), 2, 44100);
    ASSERT_TRUE(clip);
    engine::NullAudioDevice device;
    engine::ScopedAudioDevice useDevice(device);
    // The device moves by the delta the world has just used, so any gap between the clocks comes
    // from the test's own SetTime calls or the follower's rate.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            world->RunFrames(1);
            device.Advance(world->Time().deltaTime);
        }
    };
    auto* sound = TernGameLibs::SoundManager::Instance();
    ASSERT_TRUE(sound && sound->audioSource);
    PlayerMgr::Instance().LoadPlayer(3002);
    world->RunFrames(2);
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    ASSERT_NE(player, nullptr);
    UseSong(120.f);
    gm->IsInGame = true;
    gm->PassTime = 1.f;
    player->OnContinue(); // moving again; this song has no audio of its own, so put some on
    sound->audioSource->SetClip(clip);
    // Starts the music 2 ms ahead of PassTime: more than the 1 ms the report must show, yet below
    // the stall gap, so the rate has to close it and not a seek.
    sound->audioSource->SetTime(1.002);
    sound->audioSource->Play();
    frames(3);
    EXPECT_GT(world->ClockRate(), 1.0) << "the game runs a little faster to catch the music up";
    EXPECT_LE(world->ClockRate(), 1.0 + MusicFollower::kMaxRateChange + MusicFollower::kMaxTrimChange);
    auto* sync = gm->GetGameObject()->GetComponent<MusicClockSync>();
    ASSERT_NE(sync, nullptr);
    EXPECT_GT(sync->MaxGapMs(), 1.0);
    EXPECT_LT(sync->MaxGapMs(), MusicFollower::kStallGap * 1000);
    // A stall: the music is a second off. It is moved back in step, and the report shows the gap.
    sound->audioSource->SetTime(gm->PassTime + 1.0);
    frames(2);
    EXPECT_NEAR(sound->audioSource->GetTime(), gm->PassTime, 0.05) << "a big gap moves the music instead";
    EXPECT_GT(sync->MaxGapMs(), 900.0);
    gm->IsInGame = false;
    frames(1);
    // Leaving the game must put the rate back to exactly 1, or the correction would go on speeding
    // or slowing the world.
    EXPECT_EQ(world->ClockRate(), 1.0);
}

} // namespace
