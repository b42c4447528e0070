/*
 * Drives single tweens, made by TweenManager, through start, delay, loops, completion and kill,
 * and checks the values they write and the callbacks they make. Most tests animate the fixture's
 * value or a local variable through a getter and setter, others a Transform. The Tween handle
 * stays usable after its tween is gone: it then reports inactive and ignores further calls.
 * Variables captured by reference must outlive the frames that are run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

struct TweenTest : ::testing::Test {
    // A float reached through a getter and setter, as game code does it.
    Tween Float(float end, float duration) {
        // No ease is set here, so a test that relies on another curve than the default has to name
        // it.
        return tweens.To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
    void Frames(int n) { world.RunFrames(n); } // 0.02 s each

    World world;
    TweenManager& tweens = TweenManager::Of(world);
    float value = 0;
};

} // namespace

TEST_F(TweenTest, OutQuadIsThreeQuartersThereAtHalfTime) {
    int completions = 0;
    Float(10.f, 1.f).SetEase(Ease::OutQuad).OnComplete([&] { ++completions; });
    Frames(25);
    // Half time gives 1 - 0.5 x 0.5 = 0.75 of the way to 10.
    EXPECT_NEAR(value, 7.5f, 1e-3f);
    Frames(25);
    EXPECT_FLOAT_EQ(value, 10.f) << "the end value exactly";
    EXPECT_EQ(completions, 1);
    // Runs on past the end to show that completion is reported once and that the finished tween
    // has left the manager.
    Frames(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndLinearIsStraight) {
    Tween a = Float(10.f, 1.f);
    float linear = 0;
    tweens.To([&] { return linear; }, [&](float v) { linear = v; }, 10.f, 1.f).SetEase(Ease::Linear);
    Frames(10);
    // After 0.2 of 1 s the default curve has covered 1 - 0.8 x 0.8 = 0.36, so the value is 3.6,
    // while the straight one stands at 2.
    EXPECT_NEAR(value, 10.f * (1 - 0.8f * 0.8f), 1e-3f);
    EXPECT_NEAR(linear, 2.f, 1e-3f);
    EXPECT_TRUE(a.IsActive());
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsTakenWhenItEnds) {
    Float(10.f, 0.2f).SetEase(Ease::Linear).SetDelay(0.2f);
    Frames(5);
    EXPECT_EQ(value, 0.f);
    value = 4.f; // changed during the delay: the tween starts from here
    Frames(5);   // the delay is over
    EXPECT_NEAR(value, 4.f, 1e-3f);
    Frames(5);
    // Half of the 0.2 s tween has passed, counted from the new start: 4 + 0.5 x (10 - 4) = 7.
    EXPECT_NEAR(value, 7.f, 1e-3f);
    Frames(5);
    EXPECT_FLOAT_EQ(value, 10.f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndForever) {
    float restart = 0, yoyo = 0, forever = 0;
    int restartDone = 0, foreverDone = 0;
    tweens.To([&] { return restart; }, [&](float v) { restart = v; }, 1.f, 0.2f)
        .SetEase(Ease::Linear)
        .SetLoops(2)
        .OnComplete([&] { ++restartDone; });
    tweens.To([&] { return yoyo; }, [&](float v) { yoyo = v; }, 1.f, 0.2f)
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo);
    // A loop count of -1 repeats without end, so running it never reaches OnComplete; the handle
    // is kept to stop it by hand.
    Tween endless = tweens.To([&] { return forever; }, [&](float v) { forever = v; }, 1.f, 0.2f)
                        .SetEase(Ease::Linear)
                        .SetLoops(-1)
                        .OnComplete([&] { ++foreverDone; });
    Frames(15); // 0.3 s: half way through the second loop
    EXPECT_NEAR(restart, 0.5f, 1e-3f);
    EXPECT_NEAR(yoyo, 0.5f, 1e-3f);
    Frames(5);
    EXPECT_FLOAT_EQ(restart, 1.f);
    EXPECT_NEAR(yoyo, 0.f, 1e-5f) << "an even number of yoyo loops ends where it began";
    EXPECT_EQ(restartDone, 1);

    // Brings the total to 520 frames or 10.4 s, exactly 52 loops of 0.2 s. The three frames that
    // follow put it 0.06 s into the next loop, and 0.06 / 0.2 = 0.3.
    Frames(500);
    EXPECT_TRUE(endless.IsActive());
    EXPECT_EQ(foreverDone, 0);
    Frames(3); // 10.46 s: 0.06 into a loop
    EXPECT_NEAR(forever, 0.3f, 1e-3f);
    endless.Kill(true); // ends this loop and completes
    EXPECT_FLOAT_EQ(forever, 1.f);
    EXPECT_EQ(foreverDone, 1);
    EXPECT_FALSE(endless.IsActive());
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndTheHandleGoesInert) {
    int completions = 0, updates = 0;
    Tween t = Float(10.f, 1.f).OnComplete([&] { ++completions; }).OnUpdate([&] { ++updates; });
    Frames(10);
    EXPECT_EQ(updates, 10);
    float at = value;
    t.Kill();
    Frames(60);
    EXPECT_EQ(value, at);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(updates, 10);
    EXPECT_FALSE(t.IsActive());
    // Each setter on a dead handle still returns a handle, so the chain can be written without
    // checking first. The closing Kill(true) has no tween left to complete.
    t.SetEase(Ease::Linear).SetDelay(1).OnComplete([&] { ++completions; }).Kill(true); // all inert
    EXPECT_EQ(completions, 0);
    // A handle that never had a tween behaves like one whose tween is over.
    Tween empty;
    EXPECT_FALSE(empty.IsActive());
    empty.Kill(true);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
    int completions = 0;
    Tween t = Float(10.f, 1.f).OnComplete([&] { ++completions; });
    Frames(3);
    t.Kill(true);
    EXPECT_FLOAT_EQ(value, 10.f);
    EXPECT_EQ(completions, 1);
    // The first call has already ended the tween, so asking again must not complete it twice.
    t.Kill(true);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ATweenDiesWithItsTargetAndNeverCallsBack) {
    GameObject* go = world.CreateObject("star");
    int updates = 0, completions = 0;
    Tween scale = tweens.Scale(go->GetTransform(), 1.5f, 1.f).OnUpdate([&] { ++updates; });
    // A getter and setter do not tell which object they serve, so this tween is tied to go by
    // SetTarget. The Scale above needs no such call, as it is given the object's transform.
    Tween other = Float(1.f, 1.f).SetTarget(go).OnComplete([&] { ++completions; });
    Frames(5);
    EXPECT_EQ(updates, 5);
    world.Destroy(go);
    Frames(60);
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, KillTargetKillsOnlyThatObjectsTweens) {
    GameObject* a = world.CreateObject("a");
    GameObject* b = world.CreateObject("b");
    Tween ta = tweens.LocalMove(a->GetTransform(), {1, 0, 0}, 1.f);
    Tween tb = tweens.LocalMove(b->GetTransform(), {1, 0, 0}, 1.f);
    // With true the tween jumps to its end at once, without a frame being run; b's tween is left
    // playing.
    tweens.KillTarget(a, true);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_EQ(a->GetTransform().GetLocalPosition(), glm::vec3(1, 0, 0));
    EXPECT_TRUE(tb.IsActive());
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    float unscaled = 0;
    Float(1.f, 1.f).SetEase(Ease::Linear);
    tweens.To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.f, 1.f)
        .SetEase(Ease::Linear)
        .SetUnscaled();
    // Both tweens last one second, yet after 0.5 s of frames only the unscaled one has moved.
    world.SetTimeScale(0); // a pause screen
    Frames(25);
    EXPECT_EQ(value, 0.f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-3f);
}

TEST_F(TweenTest, TransformTweensReachTheirEnds) {
    GameObject* parent = world.CreateObject("Top");
    parent->GetTransform().SetLocalPosition({0, 10, 0});
    GameObject* go = world.CreateObject("item", &parent->GetTransform());
    // Move aims at a world position and LocalMove at one relative to the parent. With the parent
    // at y = 10 the item has to end at a local y of -10 to stand at world y = 0.
    tweens.Move(go->GetTransform(), {5, 0, 0}, 0.3f);
    GameObject* other = world.CreateObject("other", &parent->GetTransform());
    tweens.LocalMove(other->GetTransform(), {0, 900, 0}, 0.3f).SetEase(Ease::Linear);
    tweens.Scale(other->GetTransform(), {2, 2, 2}, 0.3f);
    tweens.Rotate(go->GetTransform(), {0, 90, 0}, 0.3f);
    Frames(15);
    auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; };
    EXPECT_TRUE(near(go->GetTransform().GetPosition(), {5, 0, 0})) << "world position";
    EXPECT_TRUE(near(other->GetTransform().GetLocalPosition(), {0, 900, 0}));
    EXPECT_TRUE(near(other->GetTransform().GetLocalScale(), {2, 2, 2}));
    // Forward starts along +z, and a yaw of 90 degrees carries it to +x.
    EXPECT_TRUE(near(go->GetTransform().Forward(), {1, 0, 0})) << "a quarter turn to the right";
}

TEST_F(TweenTest, RelativeMovesBy) {
    GameObject* line = world.CreateObject("line");
    line->GetTransform().SetLocalPosition({0, -530, 0});
    // The end value is read as an offset from the start: -530 + 50 = -480. Without SetRelative the
    // line would go to y = 50.
    tweens.LocalMove(line->GetTransform(), {0, 50, 0}, 0.15f).SetRelative();
    Frames(10);
    EXPECT_NEAR(line->GetTransform().GetLocalPosition().y, -480.f, 1e-3f);
}

TEST_F(TweenTest, ColoursTweenAllFourChannels) {
    glm::vec4 colour(1, 1, 1, 1);
    tweens.To([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, glm::vec4(1, 1, 1, 0), 3.f)
        .SetEase(Ease::Linear);
    // Ten frames of 0.15 s are 1.5 s, half of the 3 s fade. Red runs from 1 to 1 and has to stay
    // exactly there.
    world.RunFrames(10, 0.15);
    EXPECT_NEAR(colour.a, 0.5f, 1e-3f);
    EXPECT_EQ(colour.r, 1.f);
}

TEST_F(TweenTest, TweensMadeInACallbackStartNextFrame) {
    float second = 0;
    // The outer tween ends in the fifth frame and its callback adds a new one in the middle of
    // that update. The new tween counts as active straight away but first advances in the next
    // frame, by 0.02 / 0.1 = 0.2.
    Float(1.f, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
        tweens.To([&] { return second; }, [&](float v) { second = v; }, 1.f, 0.1f).SetEase(Ease::Linear);
    });
    Frames(5);
    EXPECT_EQ(second, 0.f);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    Frames(1);
    EXPECT_NEAR(second, 0.2f, 1e-4f);
}

TEST(TweenManagerLifetime, TweensGoWithTheirWorld) {
    // The optional keeps its World in its own storage, so the second world is built where the
    // first one stood. A manager looked up by address alone would still find the old tween.
    std::optional<World> world;
    world.emplace();
    float v = 0;
    TweenManager::Of(*world).To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f);
    EXPECT_EQ(TweenManager::Of(*world).ActiveCount(), 1u);
    world.reset();
    world.emplace(); // same address
    EXPECT_EQ(TweenManager::Of(*world).ActiveCount(), 0u);
}
