#include "game/level/MusicFollower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kFrame = 1.0 / 60;

// A run on the manual clock against an output whose clock runs `speed` times real time: the music is heard
// after `latency` seconds and then moves at the output's pace; the play time moves at the follower's rate.
// `pace` is what the output reports of its own pace.
struct FollowedRun {
    double speed = 1.0;
    double pace = 1.0;
    double latency = 0.02;
    MusicFollower follower;
    double play = 0, music = 0, sinceSeek = 0, rate = 1.0;
    int seeks = 0;
    int audibleSeeks = 0; // seeks while the music was heard: the only ones a player could notice

    void Frame() {
        play += kFrame * rate;
        const double before = sinceSeek;
        sinceSeek += kFrame;
        const bool heard = sinceSeek > latency;
        if (heard) music += (sinceSeek - std::max(before, latency)) * speed;
        auto step = follower.Update(music, heard, latency, pace, play, kFrame);
        rate = step.rate;
        if (step.seekTo) {
            ++seeks;
            if (heard) ++audibleSeeks;
            // The new position reads as set until the output's latency has played out, then moves on.
            music = *step.seekTo;
            sinceSeek = 0;
        }
    }
};

TEST(MusicFollower, KeepsAFastOrSlowOutputWithinAMillisecondForTenMinutesWithoutAnAudibleSeek) {
    struct Case {
        const char* what;
        double speed, pace;
    };
    const Case cases[] = {
        {"0.1% fast, its pace not reported", 1.001, 1.0},
        {"0.1% slow, its pace not reported", 0.999, 1.0},
        {"a driver sleeping in whole milliseconds, 3.6% fast, its pace measured", 1.036, 1.036},
        {"3.6% fast, its pace measured 0.05% short", 1.036, 1.0355},
        {"3% slow, its pace measured", 0.97, 0.97},
    };
    for (const Case& c : cases) {
        FollowedRun run;
        run.speed = c.speed;
        run.pace = c.pace;
        double worst = 0;
        for (int frame = 0; frame < 60 * 600; ++frame) {
            run.Frame();
            if (frame > 60 * 5) worst = std::max(worst, std::abs(run.music - run.play));
        }
        EXPECT_EQ(run.seeks, 1) << c.what << ": the start is placed once before it is heard";
        EXPECT_EQ(run.audibleSeeks, 0) << c.what;
        EXPECT_LT(worst * 1000, 1.0) << c.what;
        EXPECT_NEAR(run.rate, c.speed, 0.0002) << c.what << ": the rate settles on the output's pace";
        EXPECT_LT(run.follower.MaxGap() * 1000, 1.0) << c.what << ": from the start";
    }
}

TEST(MusicFollower, SeeksOnlyAfterAStallAndPlacesTheMusicBeforeItIsHeardAfterAPauseOrARevive) {
    FollowedRun run;
    for (int i = 0; i < 600; ++i)
        run.Frame();
    EXPECT_EQ(run.seeks, 1);
    // A small step is taken up by the rate; a jump is a stall, moved back into step at once.
    struct Step {
        const char* what;
        double jump;
        bool seeks;
    };
    const Step steps[] = {
        {"a step of 2 ms", 0.002, false},          {"a step back of 2 ms", -0.002, false},
        {"the output stalled 8 ms", -0.008, true}, {"the output skipped 30 ms", 0.03, true},
        {"the output stalled 200 ms", -0.2, true},
    };
    for (const Step& st : steps) {
        const int seeks = run.seeks, audible = run.audibleSeeks;
        run.music += st.jump;
        run.Frame();
        EXPECT_EQ(run.seeks, seeks + (st.seeks ? 1 : 0)) << st.what;
        EXPECT_EQ(run.audibleSeeks, audible + (st.seeks ? 1 : 0)) << st.what;
        for (int i = 0; i < 1200; ++i)
            run.Frame();
        EXPECT_EQ(run.seeks, seeks + (st.seeks ? 1 : 0)) << st.what << ": and no more";
        EXPECT_LT(std::abs(run.music - run.play), 0.001) << st.what;
    }
    EXPECT_NEAR(run.follower.MaxGap(), 0.2, 0.02);
    // A slow drift, however far it would go, is only ever the rate's: the output runs 0.4% fast for a minute.
    run.speed = 1.004;
    const int seeks = run.seeks;
    for (int i = 0; i < 3600; ++i)
        run.Frame();
    EXPECT_EQ(run.seeks, seeks);
    EXPECT_LT(std::abs(run.music - run.play), 0.002);
    run.speed = 1.0;
    const int audible = run.audibleSeeks;

    struct Restart {
        const char* what;
        double musicMoves, playMoves; // where each stands on the (re)start against where they stopped
    };
    const Restart restarts[] = {
        {"resumed from where it was mixed ahead", 0.012, 0.0},
        {"resumed where it was heard", 0.0, 0.0},
        {"revived three seconds back", -3.0, -3.0},
        {"revived with the music left at its end", 40.0, -3.0},
    };
    for (const Restart& r : restarts) {
        run.follower.Restart();
        run.music += r.musicMoves;
        run.play += r.playMoves;
        run.sinceSeek = 0;
        const int seeks = run.seeks;
        double worst = 0;
        for (int i = 0; i < 600; ++i) {
            run.Frame();
            if (run.sinceSeek > run.latency && run.seeks > seeks)
                worst = std::max(worst, std::abs(run.music - run.play));
        }
        EXPECT_EQ(run.seeks, seeks + 1) << r.what << ": placed once, before it is heard";
        EXPECT_EQ(run.audibleSeeks, audible) << r.what;
        EXPECT_LT(worst * 1000, 1.0) << r.what << ": in step from the first heard frame";
    }
}

} // namespace
