#include "game/level/MusicFollower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kFrame = 1.0 / 60;

// A run on the manual clock against an output whose clock runs `speed` times real time: the music is heard
// after `latency` seconds and then moves at the output's pace; the play time moves at the follower's rate.
struct FollowedRun {
    double speed = 1.0;
    double latency = 0.02;
    MusicFollower follower;
    double play = 0, music = 0, sinceSeek = 0, rate = 1.0;
    int seeks = 0;
    double worstAfterStart = 0;

    void Frame() {
        play += kFrame * rate;
        const double before = sinceSeek;
        sinceSeek += kFrame;
        const bool heard = sinceSeek > latency;
        if (heard) music += (sinceSeek - std::max(before, latency)) * speed;
        auto step = follower.Update(music, heard, latency, play, kFrame);
        rate = step.rate;
        if (step.seekTo) {
            ++seeks;
            // The new position reads as set until the output's latency has played out, then moves on.
            music = *step.seekTo;
            sinceSeek = 0;
        }
    }
};

TEST(MusicFollower, KeepsAFastOrSlowOutputWithinAMillisecondForTenMinutesWithoutSeeking) {
    for (double speed : {1.001, 0.999}) {
        FollowedRun run;
        run.speed = speed;
        int frames = 0;
        double worst = 0;
        for (; frames < 60 * 600; ++frames) {
            run.Frame();
            if (frames > 60 * 5) worst = std::max(worst, std::abs(run.music - run.play));
        }
        EXPECT_EQ(run.seeks, 1) << speed << ": the start is aligned once, then only the rate moves";
        EXPECT_LT(worst * 1000, 1.0) << speed;
        EXPECT_NEAR(run.rate, speed, 0.0002) << speed << ": the rate settles on the output's pace";
        EXPECT_LT(run.follower.MaxGap() * 1000, 1.0) << speed;
    }
}

TEST(MusicFollower, SeeksOnlyAfterAStallAndAlignsAgainAfterAPause) {
    FollowedRun run;
    for (int i = 0; i < 600; ++i)
        run.Frame();
    EXPECT_EQ(run.seeks, 1);
    // A hiccup of 30 ms is taken up by the rate, without a seek.
    run.music += 0.03;
    for (int i = 0; i < 1200; ++i)
        run.Frame();
    EXPECT_EQ(run.seeks, 1);
    EXPECT_LT(std::abs(run.music - run.play), 0.001);
    // A stall of 200 ms is a seek back into step.
    run.music -= 0.2;
    run.Frame();
    EXPECT_EQ(run.seeks, 2);
    for (int i = 0; i < 60; ++i)
        run.Frame();
    EXPECT_LT(std::abs(run.music - run.play), 0.001);
    EXPECT_NEAR(run.follower.MaxGap(), 0.2, 0.02);
    // Paused and resumed from where it was mixed ahead: the new start is aligned at once.
    run.follower.Restart();
    run.music += 0.012;
    run.sinceSeek = 0;
    for (int i = 0; i < 5; ++i)
        run.Frame();
    EXPECT_EQ(run.seeks, 3);
    EXPECT_LT(std::abs(run.music - run.play), 0.001);
}

} // namespace
