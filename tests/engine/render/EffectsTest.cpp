/*
 * Checks particle systems and trails by stepping time by hand, so that particle counts, lifetimes
 * and sizes can be worked out exactly. MakeSystem returns a quiet system that emits only what a
 * test asks for through bursts, a rate or Emit. Most tests call Simulate or Sample directly, while
 * the last one runs world frames to show when a system drops out of the updates and what brings it
 * back. Drawing is checked through the vertices appended for a BillboardView, with no graphics
 * device involved.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;

namespace {
struct EffectsTest : ::testing::Test {
    ParticleSystem* MakeSystem() {
        GameObject* go = world.CreateObject("fx");
        auto* p = go->AddComponent<ParticleSystem>();
        p->playOnAwake = false;
        // playOnAwake is changed only after the component has been added, so this call makes sure
        // that nothing is playing and no particles remain. The first argument leaves child systems
        // out, the second clears live particles.
        p->Stop(false, true);
        p->rateOverTime = 0.f;
        p->looping = false;
        p->duration = 1.f;
        // The two values are the ends of a range; making them equal removes the randomness, so
        // each particle lives exactly 0.5 s.
        p->startLifetime = {0.5f, 0.5f};
        return p;
    }
    World world;
};
} // namespace

TEST_F(EffectsTest, BurstsFireOnceAndTheSystemDiesWithItsParticles) {
    ParticleSystem* p = MakeSystem();
    // Pairs of time and count: 30 particles at 0 s and 5 at 0.25 s. The steps below reach t = 0.1,
    // 0.3, 0.6 and 1.1, which gives 30, 35, 5 and 0 particles, as the second burst ends at 0.75 s.
    p->bursts = {0.f, 30.f, 0.25f, 5.f};
    EXPECT_FALSE(p->IsAlive());
    p->Play();
    EXPECT_TRUE(p->IsAlive());
    p->Simulate(0.1f);
    EXPECT_EQ(p->ParticleCount(), 30);
    p->Simulate(0.2f);
    EXPECT_EQ(p->ParticleCount(), 35);
    p->Simulate(0.3f); // t = 0.6: the first burst has lived its 0.5 s
    EXPECT_EQ(p->ParticleCount(), 5);
    p->Simulate(0.5f);
    EXPECT_EQ(p->ParticleCount(), 0);
    EXPECT_FALSE(p->IsAlive()) << "not looping: done after its duration and its last particle";
    EXPECT_FALSE(p->IsPlaying());
}

TEST_F(EffectsTest, RateLoopingStopAndClear) {
    ParticleSystem* p = MakeSystem();
    p->rateOverTime = 20.f;
    p->looping = true;
    // Far longer than the 3 s simulated, so no particle expires and the count equals the number
    // emitted. With a duration of 1 s the system loops three times.
    p->startLifetime = {10.f, 10.f};
    p->Play();
    for (int i = 0; i < 30; ++i)
        p->Simulate(0.1f);
    EXPECT_EQ(p->ParticleCount(), 60) << "20 a second for 3 s, across loops";
    p->Stop();
    EXPECT_FALSE(p->IsEmitting());
    p->Simulate(0.5f);
    EXPECT_EQ(p->ParticleCount(), 60) << "stopping lets live particles finish";
    EXPECT_TRUE(p->IsAlive());
    p->Clear();
    EXPECT_EQ(p->ParticleCount(), 0);
    p->Simulate(0.1f);
    EXPECT_FALSE(p->IsAlive());
}

TEST_F(EffectsTest, PlayStopAndIsAliveReachChildSystems) {
    ParticleSystem* parent = MakeSystem();
    GameObject* childGo = world.CreateObject("child", &parent->GetTransform());
    auto* child = childGo->AddComponent<ParticleSystem>();
    child->playOnAwake = false;
    child->rateOverTime = 0.f;
    child->looping = false;
    child->bursts = {0.f, 3.f};
    parent->Play();
    EXPECT_TRUE(child->IsPlaying());
    child->Simulate(0.1f);
    // Stops the child too but keeps its particles. That is why the parent still counts as alive,
    // while IsAlive(false), which looks at the parent alone, does not.
    parent->Stop(true, false);
    parent->Simulate(0.1f);
    EXPECT_TRUE(parent->IsAlive()) << "the child still shows particles";
    EXPECT_FALSE(parent->IsAlive(false));
}

TEST_F(EffectsTest, GravityPullsDownInTheWorldEvenWhenTheSystemIsTurned) {
    ParticleSystem* p = MakeSystem();
    p->GetTransform().SetLocalEulerAngles({0, 0, 180}); // upside down
    p->gravity = 1.f;
    // With no start speed and no shape radius, gravity alone can move the particle.
    p->startSpeed = {0.f, 0.f};
    p->shapeRadius = 0.f;
    p->Play();
    p->Emit(1);
    p->Simulate(0.2f);
    // Particle positions are in the system's own space, so they are transformed before the check.
    // Under the half turn, gravity applied along local -Y would come out as a rise in the world.
    const glm::vec3 world = p->GetTransform().TransformPoint(p->Particles()[0].position);
    EXPECT_LT(world.y, -0.1f);
    EXPECT_NEAR(world.x, 0.f, 1e-4f);
}

TEST_F(EffectsTest, MinimumParticleSizeHoldsAFractionOfTheView) {
    ParticleSystem* p = MakeSystem();
    p->startSize = {0.01f, 0.01f};
    p->shapeRadius = 0.f;
    p->minParticleSize = 0.1f;
    p->Emit(1);
    BillboardView view;
    view.position = {0, 0, -10};
    view.tanHalfFov = 0.5f; // the view is 10 units high at distance 10
    std::vector<DynamicVertex> out;
    ASSERT_EQ(p->AppendVertices(view, out), 6u);
    // The minimum is 0.1 of a 10 unit high view, so the 0.01 particle grows to 1 unit. The first
    // two vertices of the quad's six share an edge, so their distance is the side length.
    EXPECT_NEAR(glm::distance(out[0].position, out[1].position), 1.f, 1e-3f);
}

TEST_F(EffectsTest, TrailsKeepPointsForTheirTimeAndClear) {
    GameObject* go = world.CreateObject("runner");
    auto* t = go->AddComponent<TrailRenderer>();
    t->time = 0.5f;
    t->minVertexDistance = 0.1f;
    for (int i = 0; i <= 10; ++i) {
        // Each step moves 1 unit, well over minVertexDistance, so each sample adds a point.
        go->GetTransform().SetLocalPosition({0, 0, float(i)});
        t->Sample(i * 0.1);
    }
    // Points from 0.5 s ago and newer remain: t = 0.5 .. 1.0.
    EXPECT_EQ(t->PositionCount(), 6u);
    EXPECT_FLOAT_EQ(t->Points().back().position.z, 10.f);
    go->GetTransform().SetLocalPosition({0, 0, 10.05f});
    t->Sample(1.05);
    EXPECT_EQ(t->PositionCount(), 6u) << "a move shorter than minVertexDistance only drags the head";
    EXPECT_FLOAT_EQ(t->Points().back().position.z, 10.05f);

    BillboardView view;
    view.position = {5, 0, 5};
    view.time = 1.05;
    std::vector<DynamicVertex> out;
    // Six points make five segments, each drawn as two triangles of three vertices. The newest
    // segment comes last, which the fade check relies on.
    EXPECT_EQ(t->AppendVertices(view, out), 5u * 6);
    EXPECT_GT(out.back().color.a, out.front().color.a) << "fades toward the tail";

    t->Clear();
    EXPECT_EQ(t->PositionCount(), 0u);
    // With emitting off, a sample must not start the trail again after Clear.
    t->emitting = false;
    t->Sample(1.2);
    EXPECT_EQ(t->PositionCount(), 0u);
}

TEST_F(EffectsTest, AnIdleSystemLeavesTheFrameUpdatesUntilItIsPlayedOrEmits) {
    ParticleSystem* p = MakeSystem();
    p->bursts = {0.f, 4.f};
    world.RunFrames(1);
    EXPECT_TRUE(p->IsUpdateSuspended()) << "nothing to do until played";
    p->Play();
    EXPECT_FALSE(p->IsUpdateSuspended());
    world.RunFrames(3, 0.1);
    EXPECT_EQ(p->ParticleCount(), 4) << "the frames drive it again";
    // Two more seconds pass the 1 s duration and the 0.5 s lifetimes, so the system can go idle.
    world.RunFrames(20, 0.1);
    EXPECT_EQ(p->ParticleCount(), 0);
    EXPECT_FALSE(p->IsAlive());
    EXPECT_TRUE(p->IsUpdateSuspended()) << "done: idle again";
    // Emit has to wake the system without Play, or these two particles would never age and vanish.
    p->Emit(2);
    EXPECT_FALSE(p->IsUpdateSuspended());
    world.RunFrames(10, 0.1);
    EXPECT_EQ(p->ParticleCount(), 0) << "emitted particles live out their time";
    // A looping system that plays on awake keeps running.
    GameObject* go = world.CreateObject("loop");
    auto* loop = go->AddComponent<ParticleSystem>();
    loop->rateOverTime = 10.f;
    world.RunFrames(10, 0.1);
    EXPECT_FALSE(loop->IsUpdateSuspended());
    EXPECT_GT(loop->ParticleCount(), 0);
}
