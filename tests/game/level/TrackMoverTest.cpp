/*
 * Flies reward icons from a start point to a target and checks that each flight ends once, goes
 * back to the object pool and lets its series report once. The manager launches a series, takes
 * flight objects from the pool and asks the fixture's hooks for the target and for sounds. Time
 * moves only when a test runs frames, so what happens inside a call can be told apart from what
 * happens later. Some tests take a flight from the pool and drive its mover directly, which means
 * giving it the pool themselves.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/files/Resources.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"
#include "game/boot/GameBoot.h"
#include "game/level/ResourceTrackMoverManager.h"
#include "game/level/TrackMover.h"

namespace {

// Gives each test a fresh world with one target at (0, 6, 0), six units above the usual start
// point.
class TrackMoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots(
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
        world = std::make_unique<engine::World>();
        // The world loads its text through the resource roots, so those are set first.
        world->SetTextLoader([](const std::string& p) { return engine::Resources::LoadText(p); });
        GameBoot::RegisterComponents();
        target = world->CreateObject("icon");
        target->GetTransform().SetPosition({0.f, 6.f, 0.f});
        mgr = ResourceTrackMoverManager::Instance();
        ASSERT_NE(mgr, nullptr);
        // The hook reads the member when it is called, so a test can take the target away later
        // just by setting the pointer to null.
        mgr->targetProvider = [this] { return target ? &target->GetTransform() : nullptr; };
        // Sounds are recorded by name instead of played, which lets tests check both that one was
        // asked for and that none was.
        mgr->playSound = [this](const std::string& s) { sounds.push_back(s); };
    }
    void TearDown() override { world.reset(); }

    // Frames of 1/60 s until the condition holds, at most `limit` of them.
    bool RunUntil(const std::function<bool()>& done, int limit = 600) {
        // The condition is checked before each frame, so one that already holds costs no time. The
        // check after the loop covers the last frame. 600 frames are 10 s of game time.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            world->RunFrames(1, 1.0 / 60.0);
        }
        return done();
    }

    std::unique_ptr<engine::World> world;
    engine::GameObject* target = nullptr;
    ResourceTrackMoverManager* mgr = nullptr;
    std::vector<std::string> sounds;
};

// The sound and the launch happen inside the call, while the report waits for the arrival. By then
// the object is back: none out, one pooled.
TEST_F(TrackMoverTest, OneCoinPlaysOnceFliesAndReportsAfterArrival) {
    int over = 0;
    mgr->CreateDiamondOrReviveCoinTrackMover(0, 1, {0.f, 0.f, 0.f}, engine::Action([&] { ++over; }), 0.f);
    EXPECT_EQ(sounds, std::vector<std::string>{"add_diamond"});
    EXPECT_EQ(mgr->FlightsInAir(), 1u);
    EXPECT_EQ(over, 0);
    ASSERT_TRUE(RunUntil([&] { return over > 0; }));
    EXPECT_EQ(over, 1);
    EXPECT_EQ(mgr->FlightsInAir(), 0u);
    EXPECT_EQ(mgr->Pool()->OutCount(ResourceTrackMoverManager::kDiamondTemplate), 0u);
    EXPECT_EQ(mgr->Pool()->PooledCount(ResourceTrackMoverManager::kDiamondTemplate), 1u);
    // Half a second more, in which a second report would show.
    world->RunFrames(30, 1.0 / 60.0);
    EXPECT_EQ(over, 1);
}

// How many objects a series of four needs depends on whether an early flight lands before a later
// one leaves, so the test accepts one to four. What it insists on is that none stays out.
TEST_F(TrackMoverTest, SeriesReusesPooledFlightsAndEachComesBackOnce) {
    int over = 0;
    mgr->CreateDiamondOrReviveCoinTrackMover(1, 4, {0.f, 0.f, 0.f}, engine::Action([&] { ++over; }), 30.f);
    EXPECT_TRUE(sounds.empty()); // only coins (type 0) play the gain sound
    ASSERT_TRUE(RunUntil([&] { return over > 0; }));
    world->RunFrames(30, 1.0 / 60.0);
    EXPECT_EQ(over, 1);
    const char* path = ResourceTrackMoverManager::kDiamondTemplate;
    EXPECT_EQ(mgr->Pool()->OutCount(path), 0u);
    size_t pooled = mgr->Pool()->PooledCount(path);
    EXPECT_GE(pooled, 1u);
    EXPECT_LE(pooled, 4u);

    // A second series flies again from the same objects.
    over = 0;
    mgr->CreateDiamondOrReviveCoinTrackMover(0, 2, {1.f, 0.f, 0.f}, engine::Action([&] { ++over; }), 0.f);
    ASSERT_TRUE(RunUntil([&] { return over > 0; }));
    EXPECT_EQ(mgr->Pool()->OutCount(path), 0u);
    // Two flights need at most two objects. If the first series left one, a second is made; if it
    // left two to four, those are enough and the count must not grow.
    EXPECT_EQ(mgr->Pool()->PooledCount(path), std::max<size_t>(pooled, 2u));
}

// With nowhere to fly to, nothing stays in the air, but the caller still gets its report within 30
// frames, half a second. Code waiting for the series would otherwise hang.
TEST_F(TrackMoverTest, MissingTargetEndsTheSeriesAtOnce) {
    target = nullptr;
    int over = 0;
    mgr->CreateDiamondOrReviveCoinTrackMover(0, 1, {0.f, 0.f, 0.f}, engine::Action([&] { ++over; }), 0.f);
    EXPECT_EQ(mgr->FlightsInAir(), 0u);
    ASSERT_TRUE(RunUntil([&] { return over > 0; }, 30));
    EXPECT_EQ(mgr->Pool()->OutCount(ResourceTrackMoverManager::kDiamondTemplate), 0u);
}

// Covers the two ways a flight can end inside StartMove itself: no target, and a start point equal
// to the target's place.
TEST_F(TrackMoverTest, FlightEndsAtOnceAndOnlyOnce) {
    struct Case {
        const char* name;
        bool withTarget;
        glm::vec3 start;
    } cases[] = {{"no target", false, {0.f, 0.f, 0.f}}, {"already at the target", true, {0.f, 6.f, 0.f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* go = mgr->Pool()->Get(ResourceTrackMoverManager::kDiamondTemplate);
        ASSERT_NE(go, nullptr);
        auto* mover = go->GetComponent<TrackMover>();
        ASSERT_NE(mover, nullptr);
        // This mover did not come from a series, so it is handed the pool it must return itself
        // to.
        mover->SetPool(mgr->SharedPool());
        go->GetTransform().SetPosition(c.start);
        int ended = 0;
        // The event has to be set before StartMove, because in both cases it fires during that
        // call.
        mover->destroyEvent = engine::Action([&] { ++ended; });
        mover->StartMove(c.withTarget ? &target->GetTransform() : nullptr, EndType::UI_TF);
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(mover->isStart);
        EXPECT_TRUE(mgr->Pool()->IsPooled(go));
        // Finishing a flight that has already ended must do nothing: a second event would count
        // one arrival twice.
        mover->Finish();
        world->RunFrames(5, 1.0 / 60.0);
        EXPECT_EQ(ended, 1);
    }
}

// Clearing in mid-series takes down the flight in the air and also stops the ones not yet
// launched; of the five, only the first ever left.
TEST_F(TrackMoverTest, ClearingStopsTheSeriesWithoutArrivals) {
    int over = 0;
    mgr->CreateDiamondOrReviveCoinTrackMover(0, 5, {0.f, 0.f, 0.f}, engine::Action([&] { ++over; }), 0.f);
    world->RunFrames(1, 1.0 / 60.0);
    ASSERT_EQ(mgr->FlightsInAir(), 1u);
    engine::GameObject* flying = mgr->allTrackObj.front().Get();
    auto* mover = flying->GetComponent<TrackMover>();
    int arrived = 0;
    // The test's counter replaces the event on the flying object, so an arrival after the clearing
    // would be seen here.
    mover->destroyEvent = engine::Action([&] { ++arrived; });
    mgr->ClearAllTrackMover();
    EXPECT_EQ(mgr->FlightsInAir(), 0u);
    world->RunFrames(60, 1.0 / 60.0);
    EXPECT_EQ(arrived, 0);
    // A cleared series still reports once, so a caller is not left waiting.
    EXPECT_EQ(over, 1); // the series reports when it next resumes
    EXPECT_EQ(mgr->FlightsInAir(), 0u);
    EXPECT_EQ(mgr->Pool()->OutCount(ResourceTrackMoverManager::kDiamondTemplate), 0u);
}

// A trail left on while a pooled object jumps back to the start would draw a line across the
// screen. It is therefore zero while the object rests and is set again shortly after launch.
TEST_F(TrackMoverTest, ReusedFlightGetsItsTrailBackAfterAMoment) {
    int over = 0;
    mgr->CreateDiamondOrReviveCoinTrackMover(0, 1, {0.f, 0.f, 0.f}, engine::Action([&] { ++over; }), 0.f);
    ASSERT_TRUE(RunUntil([&] { return over > 0; }));
    // Taken out only to look at its trail, then returned, so that the next series flies this same
    // object and the trail pointer stays the right one to check.
    engine::GameObject* go = mgr->Pool()->Get(ResourceTrackMoverManager::kDiamondTemplate);
    auto* trail = go->GetTransform().GetChild(0)->GetGameObject()->GetComponent<engine::TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    EXPECT_FLOAT_EQ(trail->time, 0.f); // no streak from where it landed
    mgr->Pool()->Return(go);
    over = 0;
    mgr->CreateDiamondOrReviveCoinTrackMover(0, 1, {0.f, 0.f, 0.f}, engine::Action([&] { ++over; }), 0.f);
    // Six frames are 0.1 s, by which time the trail must be back at its full 0.25.
    world->RunFrames(6, 1.0 / 60.0);
    EXPECT_FLOAT_EQ(trail->time, 0.25f);
}

// The camera a flight was given is kept across frames as a weak handle: once that camera is destroyed it
// reads as none and the next flight goes straight at its target instead of through freed memory.
TEST_F(TrackMoverTest, ADestroyedCameraReadsAsNoneAndTheFlightGoesStraight) {
    target->AddComponent<engine::Camera>(); // a target seen by a camera of its own is flown at through it
    engine::GameObject* camObject = world->CreateObject("flight camera");
    auto* camera = camObject->AddComponent<engine::Camera>();
    engine::GameObject* go = mgr->Pool()->Get(ResourceTrackMoverManager::kDiamondTemplate);
    ASSERT_NE(go, nullptr);
    auto* mover = go->GetComponent<TrackMover>();
    ASSERT_NE(mover, nullptr);
    mover->SetPool(mgr->SharedPool());
    mover->mCamera = camera;
    EXPECT_EQ(mover->mCamera.Get(), camera);

    world->Destroy(camObject);
    // The handle is read after a frame has run, so that the destruction has taken effect.
    world->RunFrames(1, 1.0 / 60.0);
    EXPECT_EQ(mover->mCamera.Get(), nullptr);

    go->GetTransform().SetPosition({0.f, 0.f, 0.f});
    mover->StartMove(&target->GetTransform(), EndType::UI_TF);
    // Straight means that the end point is the target's own world position, with no conversion
    // through a camera.
    EXPECT_EQ(mover->endPos, target->GetTransform().GetPosition());
}

} // namespace
