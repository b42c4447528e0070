/*
 * Drives coroutines through a World one frame at a time and checks the exact frame on which each
 * wait ends. A routine runs at once, inside StartRoutine, up to its first wait; after that it
 * moves on only as frames run. It ends by finishing, by being stopped through its handle, or when
 * its owner is disabled or destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

struct Host : Component {};

Routine WaitThenMark(double seconds, uint64_t* frameOut, World* w) {
    co_await WaitSeconds(seconds);
    *frameOut = w->Time().frameCount;
}

Routine Inner(std::vector<std::string>* log) {
    log->push_back("inner start");
    co_await NextFrame();
    log->push_back("inner end");
}

Routine Outer(std::vector<std::string>* log) {
    log->push_back("outer start");
    co_await Inner(log);
    log->push_back("outer after inner");
    co_await NextFrame();
    log->push_back("outer end");
}

} // namespace

TEST(Routine, WaitOfOnePointTwoSecondsResumesOnTheSixtiethStep) {
    World world;
    auto* host = world.CreateObject("host")->AddComponent<Host>();
    world.RunFrames(3);
    uint64_t startFrame = world.Time().frameCount;
    uint64_t resumed = 0;
    // At 0.02 s a frame, 1.2 s is 60 frames. Neither number is exact in binary, so the checks on
    // both sides of frame 60 catch a rounding error that would resume one frame early or late.
    host->StartRoutine(WaitThenMark(1.2, &resumed, &world));
    world.RunFrames(59);
    EXPECT_EQ(resumed, 0u);
    world.RunFrames(1);
    EXPECT_EQ(resumed, startFrame + 60);
}

TEST(Routine, NestedRoutineRunsAtOnceAndTheCallerResumesWhenItEnds) {
    World world;
    auto* host = world.CreateObject("host")->AddComponent<Host>();
    std::vector<std::string> log;
    host->StartRoutine(Outer(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    world.RunFrames(1);
    // One frame ends Inner and carries Outer on to its own next wait; a caller resumed a frame
    // later would still show "inner end" here.
    EXPECT_EQ(log.back(), "outer after inner");
    world.RunFrames(1);
    EXPECT_EQ(log.back(), "outer end");
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST(Routine, StopsByHandleFromInsideAndWithItsOwner) {
    World world;
    GameObject* go = world.CreateObject("host");
    auto* host = go->AddComponent<Host>();
    int ticks = 0;
    RoutineHandle self;
    // A coroutine lambda's captures live in the lambda object and not in the coroutine's frame, so
    // it needs a name that outlasts the routine.
    auto selfStopping = [&]() -> Routine {
        for (;;) {
            ++ticks;
            if (ticks == 3) world.Routines().Stop(self); // stopping itself mid-run is safe
            co_await NextFrame();
        }
    };
    // The first tick runs before self is assigned. The stop comes at the third tick, in the second
    // frame, when the handle is already set.
    self = host->StartRoutine(selfStopping());
    world.RunFrames(5);
    EXPECT_EQ(ticks, 3);

    int owned = 0;
    auto forever = [&]() -> Routine {
        for (;;) {
            ++owned;
            co_await NextFrame();
        }
    };
    host->StartRoutine(forever());
    world.RunFrames(2);
    world.Destroy(go);
    world.RunFrames(3);
    // One tick at the start, two from the frames before Destroy and one from the frame that
    // carries it out make 4.
    EXPECT_EQ(owned, 4) << "the frame that destroyed its owner still ran it, then nothing";
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST(Routine, WaitUntilChecksOncePerFrameAndStopsWhenTheOwnerIsDisabled) {
    World world;
    GameObject* go = world.CreateObject("host");
    auto* host = go->AddComponent<Host>();
    bool flag = false, done = false;
    auto waiter = [&]() -> Routine {
        co_await WaitUntil([&] { return flag; });
        done = true;
    };
    host->StartRoutine(waiter());
    world.RunFrames(3);
    EXPECT_FALSE(done);
    flag = true;
    world.RunFrames(1);
    EXPECT_TRUE(done);

    done = false;
    flag = false;
    host->StartRoutine(waiter());
    go->SetActive(false);
    // The flag turns true only after the owner is disabled, so a routine that was merely paused or
    // still polling would set done.
    flag = true;
    world.RunFrames(2);
    EXPECT_FALSE(done) << "routines stop with their owner's object";
    EXPECT_FALSE(host->StartRoutine(waiter())) << "an inactive owner cannot start one";
}
