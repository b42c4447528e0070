/*
 * Checks the life of pooled objects: built from a text template, handed out, returned, handed out
 * again, destroyed or forgotten. The fixture gives each test a new world whose text loader serves
 * two templates from memory, so the tests need no asset files. A component named in the coin
 * template counts its switch-ons and switch-offs, which shows what the pool did to an object
 * between two uses.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/pool/ObjectPool.h"

using namespace engine;

namespace {

// A get, a return and a second get leave enables at 2 and disables at 1, so the counts tell reuse
// from a new instance.
struct Flight : Component {
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

struct ObjectPoolTest : ::testing::Test {
    void SetUp() override {
        ComponentRegistry::Register<Flight>("PoolTestFlight");
        world.SetTextLoader([](const std::string& p) -> std::optional<std::string> {
            if (p == "Effect/ReceivedCoin")
                return R"({"name": "ReceivedCoin", "position": [0, 1, 0], "scale": [0.5, 0.5, 0.5],
                           "components": [{"type": "PoolTestFlight"}]})";
            if (p == "Effect/Hidden") return R"({"name": "Hidden", "active": false})";
            return std::nullopt;
        });
    }
    World world;
    // The pool is constructed from world, so it stands after it: members are built in this order
    // and destroyed in reverse, and the pool goes first.
    ObjectPool pool{world};
    const char* kCoin = "Effect/ReceivedCoin";
};

} // namespace

TEST_F(ObjectPoolTest, ReturnedObjectsAreDeactivatedAndHandedOutAgainLikeNew) {
    GameObject* canvas = world.CreateObject("Canvas");
    GameObject* go = pool.Get(kCoin, &canvas->GetTransform());
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->ActiveInHierarchy());
    EXPECT_EQ(go->GetTransform().GetParent(), &canvas->GetTransform());
    go->GetTransform().SetLocalPosition({300, 200, 0}); // it flew somewhere

    pool.Return(go);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(go->GetComponent<Flight>()->disables, 1);
    EXPECT_TRUE(pool.IsPooled(go));
    EXPECT_EQ(pool.PooledCount(kCoin), 1u);

    GameObject* again = pool.Get(kCoin);
    EXPECT_EQ(again, go) << "the returned instance is reused";
    EXPECT_TRUE(again->ActiveInHierarchy());
    // Get without a parent has to detach the object from the canvas it was first placed under.
    EXPECT_EQ(again->GetTransform().GetParent(), nullptr);
    EXPECT_EQ(again->GetTransform().GetLocalPosition(), glm::vec3(0, 1, 0)) << "back to the template's pose";
    EXPECT_EQ(again->GetTransform().GetLocalScale(), glm::vec3(0.5f));
    EXPECT_EQ(again->GetComponent<Flight>()->enables, 2);
    EXPECT_EQ(pool.OutCount(kCoin), 1u);
    EXPECT_EQ(pool.PooledCount(kCoin), 0u);
}

TEST_F(ObjectPoolTest, ASecondReturnIsIgnored) {
    GameObject* go = pool.Get(kCoin);
    pool.Return(go);
    pool.Return(go);
    EXPECT_EQ(go->GetComponent<Flight>()->disables, 1);
    EXPECT_EQ(pool.PooledCount(kCoin), 1u);
    GameObject* first = pool.Get(kCoin);
    // The pool held one object, so this second request has to build a new one; had the double
    // return stored it twice, go would come out here again.
    GameObject* second = pool.Get(kCoin);
    EXPECT_EQ(first, go);
    EXPECT_NE(second, go) << "one object is never handed out twice";
    EXPECT_NE(second, nullptr);
}

TEST_F(ObjectPoolTest, ObjectsDestroyedWhilePooledOrOutAreDropped) {
    GameObject* pooled = pool.Get(kCoin);
    GameObject* out = pool.Get(kCoin);
    pool.Return(pooled);
    world.Destroy(pooled); // e.g. its scene unloaded
    world.Destroy(out);
    // Destroy only marks the objects and the frame carries it out, so the raw pointers pooled and
    // out must not be used from here on.
    world.RunFrames(1);
    EXPECT_EQ(pool.PooledCount(kCoin), 0u);
    EXPECT_EQ(pool.OutCount(kCoin), 0u);
    GameObject* fresh = pool.Get(kCoin);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->ActiveInHierarchy());

    // Returned while its destruction is pending: not kept.
    world.Destroy(fresh);
    pool.Return(fresh);
    EXPECT_EQ(pool.PooledCount(kCoin), 0u);
    world.RunFrames(1);
    EXPECT_NE(pool.Get(kCoin), nullptr);
}

TEST_F(ObjectPoolTest, ForeignObjectsAndMissingTemplatesAreRefusedWithALogLine) {
    LogCapture log;
    GameObject* stranger = world.CreateObject("Stranger");
    pool.Return(stranger);
    EXPECT_TRUE(stranger->ActiveSelf());
    EXPECT_TRUE(log.Contains("Stranger was not made by this pool"));
    EXPECT_EQ(pool.Get("Effect/Nothing"), nullptr);
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(ObjectPoolTest, PrewarmedAndInactiveTemplatesComeOutActive) {
    pool.Prewarm(kCoin, 3);
    EXPECT_EQ(pool.PooledCount(kCoin), 3u);
    size_t before = world.ObjectCount();
    GameObject* go = pool.Get(kCoin);
    EXPECT_EQ(world.ObjectCount(), before) << "taken from the pool";
    EXPECT_TRUE(go->ActiveInHierarchy());
    GameObject* hidden = pool.Get("Effect/Hidden");
    ASSERT_NE(hidden, nullptr);
    // The template says active false, yet Get switches the object on.
    EXPECT_TRUE(hidden->ActiveSelf());
}

TEST_F(ObjectPoolTest, ClearDestroysWhatWaitsAndForgetsTheRest) {
    GameObject* waiting = pool.Get(kCoin);
    GameObject* out = pool.Get(kCoin);
    pool.Return(waiting);
    // Ref goes false once its object is gone, so it can be tested after the frame, when the raw
    // pointer waiting can no longer be read.
    Ref<GameObject> waitingRef(waiting);
    pool.Clear();
    EXPECT_TRUE(waiting->IsPendingDestroy());
    EXPECT_FALSE(out->IsPendingDestroy());
    EXPECT_FALSE(pool.Owns(out));
    world.RunFrames(1);
    EXPECT_FALSE(waitingRef);
}
