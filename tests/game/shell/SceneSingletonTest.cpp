/*
 * Exercises two kinds of singleton against the lifetime of engine worlds. SceneSingleton is a
 * component that lives on a game object, so its tests create, duplicate, deactivate and destroy
 * objects and count the callbacks. Singleton is a plain object tied to the outermost world, so its
 * tests open and close worlds in sequence and nested. Destroying an object takes effect by the
 * next frame, which is why the tests run one before looking at the result.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "game/shell/SceneSingleton.h"
#include "game/shell/Singleton.h"

using namespace engine;
using TernGameLibs::SceneSingleton;

namespace {

// Counts the callbacks in statics, so the numbers can still be read after the instance that raised
// them is gone.
struct Counted : SceneSingleton<Counted> {
    static inline int inits = 0;
    static inline int destroys = 0;
    void Init() override { ++inits; }
    void OnSingletonDestroy() override { ++destroys; }
};

struct Plain : TernGameLibs::Singleton<Plain> {
    int value = 0;
};

class SceneSingletonTest : public ::testing::Test {
protected:
    // The counters outlive each test's world, so they are cleared here or one test's counts would
    // leak into the next.
    void SetUp() override {
        Counted::inits = 0;
        Counted::destroys = 0;
    }
};

} // namespace

TEST_F(SceneSingletonTest, SecondObjectDestroysItselfAndTheLiveInstanceStays) {
    World world;
    GameObject* first = world.CreateObject("first");
    Counted* live = first->AddComponent<Counted>();
    LogCapture log;
    GameObject* second = world.CreateObject("second");
    second->AddComponent<Counted>();
    // Taken while the duplicate still exists; the reference turns false once the object is
    // destroyed, where a raw pointer would dangle.
    Ref<GameObject> secondRef(second);

    EXPECT_TRUE(log.Contains("Another instance of "));
    EXPECT_TRUE(log.Contains("Counted is already exist! Destroying self..."));
    world.RunFrames(1);
    EXPECT_FALSE(secondRef) << "the duplicate is destroyed";
    EXPECT_EQ(Counted::TryInstance(), live) << "destroying the duplicate must not clear the live instance";
    EXPECT_EQ(Counted::Instance(), live);
    EXPECT_EQ(Counted::inits, 1);
    // The duplicate ran neither callback: Init stayed at one, and its removal did not count as the
    // end of the singleton.
    EXPECT_EQ(Counted::destroys, 0);
    EXPECT_EQ(first->GetScene(), &world.PersistentScene()) << "the instance survives scene changes";
}

TEST_F(SceneSingletonTest, InstanceMakesItsObjectOnceAndDestroyClearsIt) {
    World world;
    LogCapture log;
    Counted* made = Counted::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Counted::Instance(), made);
    EXPECT_TRUE(log.Contains("[Singleton] An instance of "));
    // The name is the type's full name followed by "(Singleton) ", trailing space included.
    EXPECT_EQ(made->GetGameObject()->GetName(), "(anonymous namespace)::Counted(Singleton) ");
    EXPECT_EQ(made->GetGameObject()->GetScene(), &world.PersistentScene());
    EXPECT_EQ(Counted::inits, 1);

    world.Destroy(made->GetGameObject());
    world.RunFrames(1);
    EXPECT_FALSE(Counted::HasInstance());
    EXPECT_EQ(Counted::destroys, 1);
    Counted* again = Counted::Instance();
    EXPECT_NE(again, nullptr);
    // The replacement made in the same world does not run Init again; a new world does, as
    // EveryNewWorldInitialisesAgain shows.
    EXPECT_EQ(Counted::inits, 1) << "Init runs once per process, not once per instance";
}

TEST_F(SceneSingletonTest, InstanceAdoptsAnInactiveObjectThatCarriesIt) {
    World world;
    GameObject* holder = world.CreateObject("holder");
    holder->SetActive(false);
    Counted* placed = holder->AddComponent<Counted>();
    LogCapture log;
    EXPECT_EQ(Counted::Instance(), placed);
    EXPECT_TRUE(log.Contains("[Singleton] Using instance already created: holder"));
    // Waking the adopted object must not make it take itself for a duplicate or run Init a second
    // time.
    holder->SetActive(true);
    EXPECT_EQ(Counted::TryInstance(), placed);
    EXPECT_EQ(Counted::inits, 1);
}

// Each test makes its own world, often at the address of the last one: a fresh world starts uninitialised.
TEST_F(SceneSingletonTest, EveryNewWorldInitialisesAgain) {
    // The counter is cleared once before the loop, so it climbs 1, 2, 3 with one Init for each
    // world.
    for (int round = 1; round <= 3; ++round) {
        auto world = std::make_unique<World>();
        ASSERT_NE(Counted::Instance(), nullptr);
        EXPECT_EQ(Counted::inits, round);
        world.reset();
        EXPECT_FALSE(Counted::HasInstance());
    }
}

TEST(Singleton, EachWorldInARowMakesItsOwnAndANestedWorldSharesItsParents) {
    for (int round = 1; round <= 2; ++round) {
        engine::World world;
        // Asked before Instance(), which would create the object and make the answer true.
        EXPECT_FALSE(Plain::HasInstance()) << "round " << round;
        // In round 2 a leftover from the first world would show 1 here instead of 0.
        EXPECT_EQ(Plain::Instance().value, 0) << "round " << round;
        Plain::Instance().value = round;
        Plain* held = &Plain::Instance();
        {
            engine::World nested;
            EXPECT_EQ(&Plain::Instance(), held);
            EXPECT_EQ(Plain::Instance().value, round);
        }
        EXPECT_EQ(&Plain::Instance(), held) << "a nested world's end leaves its parent's";
    }
}

// With no world alive, Instance() still hands out one shared object. The first world to start
// adopts it with its values, and from then on it ends with that world.
TEST(Singleton, WithoutAWorldOneDetachedInstanceThatTheNextWorldTakesOver) {
    Plain& detached = Plain::Instance();
    detached.value = 11;
    EXPECT_EQ(&Plain::Instance(), &detached);
    {
        engine::World world;
        EXPECT_EQ(&Plain::Instance(), &detached) << "what was set up before the world is the world's";
        EXPECT_EQ(Plain::Instance().value, 11);
    }
    EXPECT_FALSE(Plain::HasInstance()) << "and went with it";
}

TEST(Singleton, GoesWithTheLastWorldButNotWithANestedOne) {
    {
        engine::World outer;
        Plain::Instance().value = 3;
        {
            engine::World inner;
        }
        EXPECT_EQ(Plain::Instance().value, 3) << "an inner world (a chart check) leaves the game's singletons";
    }
    EXPECT_FALSE(Plain::HasInstance());
}
