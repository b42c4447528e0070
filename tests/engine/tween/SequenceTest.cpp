/*
 * Lays tweens, callbacks and pauses out on a Sequence and checks when each part plays and in which
 * order the callbacks come. Time moves either through World::RunFrames, at 0.02 s a frame, or
 * through a direct TweenManager::Update with a chosen step. Callbacks made by Note write their
 * names into one shared list, which the tests compare as a whole, so a missing, doubled or
 * misplaced call shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

struct SequenceTest : ::testing::Test {
    // The getter and setter hold a reference to v, so v must outlive the tween. The linear ease
    // makes the value at a given time easy to work out.
    Tween Float(float& v, float end, float duration) {
        return tweens.To([&v] { return v; }, [&v](float x) { v = x; }, end, duration).SetEase(Ease::Linear);
    }
    Action Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
    // The sequence of the callbacks-in-order tests: two tweens, callbacks between and around them.
    Sequence Laid() {
        // On the time line a runs from 0 to 0.5 and b from 0.5 to 1.0, and the pause ends at 1.2.
        // InsertCallback takes a time from the start of the sequence, so "quarter" falls inside
        // the first tween although it is added fourth.
        Sequence s = tweens.CreateSequence();
        s.Append(Float(a, 1.f, 0.5f).OnComplete(Note("a done")))
            .AppendCallback(Note("after a"))
            .Append(Float(b, 1.f, 0.5f).OnComplete(Note("b done")))
            .InsertCallback(0.25f, Note("quarter"))
            .AppendInterval(0.2f)
            .AppendCallback(Note("end"));
        s.OnComplete(Note("complete"));
        return s;
    }

    World world;
    // Must stay below world, since members are initialised in the order they are declared and this
    // one is obtained from it.
    TweenManager& tweens = TweenManager::Of(world);
    std::vector<std::string> calls;
    float a = 0, b = 0;
};

const std::vector<std::string> kLaidOrder{"quarter", "a done", "after a", "b done", "end", "complete"};

} // namespace

TEST_F(SequenceTest, CallbacksComeInTheirLaidOutOrder) {
    Sequence s = Laid();
    EXPECT_FLOAT_EQ(s.Duration(), 1.2f);
    world.RunFrames(30); // 0.6 s
    EXPECT_EQ(calls, (std::vector<std::string>{"quarter", "a done", "after a"}));
    EXPECT_FLOAT_EQ(a, 1.f);
    // At 0.6 s b has run 0.1 of its 0.5 s, hence 0.2.
    EXPECT_NEAR(b, 0.2f, 1e-3f);
    world.RunFrames(40);
    EXPECT_EQ(calls, kLaidOrder);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, OneLongStepStillCallsInOrder) {
    Laid();
    tweens.Update(5.0, 5.0); // far past the end in one go
    EXPECT_EQ(calls, kLaidOrder);
    EXPECT_FLOAT_EQ(a, 1.f);
    EXPECT_FLOAT_EQ(b, 1.f);
}

TEST_F(SequenceTest, AppendedPartsStartFromWhereTheLastLeftOff) {
    // A star's pop: up to 1.5, down to 0.7, back to 1; each step starts from the value it finds.
    float scale = 0, alpha = 0;
    Sequence pop = tweens.CreateSequence();
    // The end values are fixed here but the start values are not: all three tweens are made while
    // scale is 0, yet the second has to begin at 1.5.
    pop.Append(Float(scale, 1.5f, 0.15f)).Append(Float(scale, 0.7f, 0.1f)).Append(Float(scale, 1.f, 0.1f));
    Sequence both = tweens.CreateSequence();
    // Join starts the pop together with the part appended last, here at time 0.
    both.Append(Float(alpha, 1.f, 0.15f)).Join(pop); // the fade runs alongside the pop
    tweens.Update(0.15, 0.15);
    EXPECT_FLOAT_EQ(scale, 1.5f);
    EXPECT_FLOAT_EQ(alpha, 1.f);
    tweens.Update(0.05, 0.05);
    // At 0.2 s the second step is half done: midway between 1.5 and 0.7 is 1.1.
    EXPECT_NEAR(scale, 1.1f, 1e-4f);
    tweens.Update(0.05, 0.05);
    EXPECT_NEAR(scale, 0.7f, 1e-4f);
    tweens.Update(1.0, 1.0);
    EXPECT_FLOAT_EQ(scale, 1.f);
    EXPECT_FALSE(both.IsActive());
}

TEST_F(SequenceTest, InsertPlacesAPartAtATime) {
    float c = 0;
    Sequence s = tweens.CreateSequence();
    // The inserted part plays from 0.5 to 0.75 s, on top of the one second tween. At 0.625 s c is
    // therefore half way while a stands at 0.625.
    s.Append(Float(a, 1.f, 1.f)).Insert(0.5f, Float(c, 1.f, 0.25f));
    tweens.Update(0.5, 0.5);
    EXPECT_EQ(c, 0.f);
    tweens.Update(0.125, 0.125);
    EXPECT_NEAR(c, 0.5f, 1e-5f);
    EXPECT_NEAR(a, 0.625f, 1e-5f);
}

TEST_F(SequenceTest, KillingTheTargetStopsEveryCallback) {
    GameObject* card = world.CreateObject("card");
    Sequence s = Laid();
    s.SetTarget(card);
    // 0.4 s, so only the callback at 0.25 s has been passed; the 100 frames after the Destroy
    // would cover all the others.
    world.RunFrames(20);
    EXPECT_EQ(calls, (std::vector<std::string>{"quarter"}));
    world.Destroy(card);
    world.RunFrames(100);
    EXPECT_EQ(calls, (std::vector<std::string>{"quarter"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, APartWhoseTargetIsDestroyedIsSkippedAndTheRestGoesOn) {
    GameObject* line = world.CreateObject("line");
    Sequence s = tweens.CreateSequence();
    s.Append(tweens.LocalMove(line->GetTransform(), {0, 50, 0}, 0.5f).OnComplete(Note("moved")))
        .AppendCallback(Note("removed"));
    world.RunFrames(5);
    world.Destroy(line);
    // Together with the first 5 frames this makes 0.7 s, past the 0.5 s of the move. "moved" stays
    // out because its tween never finished, while the callback behind it still has its turn.
    world.RunFrames(30);
    EXPECT_EQ(calls, std::vector<std::string>{"removed"});
}

TEST_F(SequenceTest, KillingTheSequenceFromItsOwnCallbackIsSafe) {
    Sequence s = tweens.CreateSequence();
    // All three callbacks sit at time zero and fall due in the same update, so the kill has to
    // take effect in the middle of it. The lambda refers to s itself, which lives until the test
    // ends.
    s.AppendCallback(Note("first")).AppendCallback([&] { s.Kill(); }).AppendCallback(Note("never"));
    s.OnComplete(Note("never complete"));
    world.RunFrames(3);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, LoopsReplayPartsAndCallbacks) {
    Sequence s = tweens.CreateSequence();
    s.Append(Float(a, 1.f, 0.2f)).AppendCallback(Note("tick"));
    s.SetLoops(3).OnComplete(Note("complete"));
    world.RunFrames(15); // 0.3 s: half way through the second loop
    EXPECT_NEAR(a, 0.5f, 1e-3f) << "the part plays from its own start again";
    EXPECT_EQ(calls, std::vector<std::string>{"tick"});
    // 0.7 s in all, beyond three loops of 0.2 s; the sequence completes once, after the last tick.
    world.RunFrames(20);
    EXPECT_EQ(calls, (std::vector<std::string>{"tick", "tick", "tick", "complete"}));

    Sequence yoyo = tweens.CreateSequence();
    // The way out takes 0.2 s and the way back another 0.2 s, so 15 frames leave b half way back
    // and 20 leave it at 0.
    yoyo.Append(Float(b, 1.f, 0.2f)).SetLoops(2, LoopType::Yoyo);
    world.RunFrames(15);
    EXPECT_NEAR(b, 0.5f, 1e-3f) << "on the way back";
    world.RunFrames(5);
    EXPECT_NEAR(b, 0.f, 1e-5f);
}

TEST_F(SequenceTest, DelayHoldsTheWholeSequence) {
    Sequence s = tweens.CreateSequence();
    s.AppendCallback(Note("start")).Append(Float(a, 1.f, 0.2f));
    s.SetDelay(0.1f);
    // Four frames are 0.08 s, still inside the delay of 0.1 s; the fifth reaches its end and
    // releases the callback at time zero.
    world.RunFrames(4);
    EXPECT_TRUE(calls.empty());
    world.RunFrames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"start"});
    world.RunFrames(5);
    EXPECT_NEAR(a, 0.5f, 1e-3f);
}

TEST_F(SequenceTest, PartsCannotBeAddedOnceItRunsOrTwice) {
    // Made first so that it is already there when the refused calls write their messages.
    LogCapture log;
    Tween t = Float(a, 1.f, 0.2f);
    Sequence s = tweens.CreateSequence();
    s.Append(t);
    Sequence other = tweens.CreateSequence();
    // t already belongs to s, so this is refused with a message and s keeps it, as the final value
    // of a shows.
    other.Append(t);
    EXPECT_TRUE(log.Contains("only a fresh tween can be added"));
    world.RunFrames(1);
    s.AppendCallback(Note("late"));
    EXPECT_TRUE(log.Contains("parts can only be added before it begins"));
    world.RunFrames(20);
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(a, 1.f);
}
