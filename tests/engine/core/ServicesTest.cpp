/*
 * Checks how long services and static state last relative to the worlds that use them. Destructors
 * and OnDestroy write to one shared event list, and the tests read teardown order from it. A world
 * destroys its objects first, then its services from newest to oldest, and the last world to go
 * runs the reset list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ResetList.h"
#include "engine/core/ScopedService.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

struct Hooked {
    // tick is built before this body runs, though it is declared last. The same stored action is
    // used to add and remove, since a fresh lambda would not compare equal and the entry would
    // stay.
    explicit Hooked(World& world) : world(world) { world.onLateFrame.Add(tick); }
    ~Hooked() {
        world.onLateFrame.Remove(tick);
        g_events.push_back("hooked gone");
    }
    World& world;
    int ticks = 0;
    Action tick = Action([this] { ++ticks; });
};

struct Named {
    Named() = default;
    explicit Named(std::string n) : name(std::move(n)) {}
    ~Named() { g_events.push_back(name + " gone"); }
    std::string name = "named";
};

struct Watcher : Component {
    void OnDestroy() override {
        // Looks the service up while the object is going, which shows that services outlast
        // objects.
        const bool named = GetWorld().FindService<Named>() != nullptr;
        g_events.push_back(std::string("object gone, named ") + (named ? "alive" : "missing"));
    }
};

struct Counter {
    static inline int resets = 0;
    static inline int alive = 0;
    static void Reset() {
        ++resets;
        alive = 0;
    }
    static void Make() {
        alive = 1;
        ResetList::Add(&Reset);
    }
};

struct ServicesTest : ::testing::Test {
    // Clears at the start because worlds and services that end with a test's body still log after
    // its last check.
    void SetUp() override { g_events.clear(); }
};

} // namespace

TEST_F(ServicesTest, MadeOnceOnFirstUseAndRunWithTheWorldsHooks) {
    World world;
    EXPECT_EQ(world.FindService<Hooked>(), nullptr);
    Hooked& h = world.Service<Hooked>();
    EXPECT_EQ(&world.Service<Hooked>(), &h);
    EXPECT_EQ(world.FindService<Hooked>(), &h);
    world.RunFrames(3);
    EXPECT_EQ(h.ticks, 3);
}

TEST_F(ServicesTest, GoWithTheWorldAfterItsObjectsNewestFirst) {
    {
        World world;
        world.Service<Named>();
        world.Service<Hooked>();
        world.CreateObject("watched")->AddComponent<Watcher>();
    }
    EXPECT_EQ(g_events, (std::vector<std::string>{"object gone, named alive", "hooked gone", "named gone"}));
}

TEST_F(ServicesTest, AReplacedServiceGoesAtOnceAndAScopedOneGivesBackWhatItReplaced) {
    World world;
    world.SetService(std::make_unique<Named>("first"));
    world.SetService(std::make_unique<Named>("second"));
    EXPECT_EQ(g_events, std::vector<std::string>{"first gone"});
    EXPECT_EQ(world.Service<Named>().name, "second");
    {
        Named mine("mine");
        // mine is only borrowed and is declared first, so the scope ends and puts "second" back
        // before mine is destroyed.
        ScopedService<Named> scoped(world, mine);
        EXPECT_EQ(&world.Service<Named>(), &mine);
    }
    EXPECT_EQ(world.Service<Named>().name, "second");
    auto held = std::make_unique<World>();
    auto scoped = std::make_unique<ScopedService<Named>>(*held, std::make_shared<Named>("late"));
    held.reset(); // the world went first: the scope's end touches nothing
    scoped.reset();
    EXPECT_EQ(g_events.back(), "late gone");
}

TEST_F(ServicesTest, TheLastWorldClearsTheResetListAndANestedOneDoesNot) {
    // Statics keep their values between tests in one process, so the count starts from zero here.
    Counter::resets = 0;
    {
        World outer;
        Counter::Make();
        {
            World inner;
        }
        // outer is still alive when inner goes, so nothing is reset yet. The fixture holds no
        // world of its own, which is what lets outer be the last one.
        EXPECT_EQ(Counter::alive, 1);
    }
    EXPECT_EQ(Counter::alive, 0);
    EXPECT_EQ(Counter::resets, 1);
    EXPECT_FALSE(ResetList::Contains(&Counter::Reset)) << "added again only when made again";
    { World next; }
    EXPECT_EQ(Counter::resets, 1);
}
