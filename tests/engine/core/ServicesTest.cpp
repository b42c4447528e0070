/*
 * Checks how a World makes, replaces and tears down its services, and how game state reached
 * through WorldState lives and dies with the outermost world. The helper types append a line to
 * one global list as they go, so a test reads the teardown order by comparing that list. Held
 * writes through a static pointer, which a test aims at the same list and sets back to null. The
 * fixture empties the list before each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/WorldState.h"
#include "engine/core/ScopedService.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

struct Hooked {
    // tick is declared last but is built before this body runs, so the action added here is
    // complete.
    explicit Hooked(World& world) : world(world) { world.onLateFrame.Add(tick); }
    ~Hooked() {
        // The action captures this, so leaving it on the world's list would have later frames
        // count on a destroyed object.
        world.onLateFrame.Remove(tick);
        g_events.push_back("hooked gone");
    }
    World& world;
    int ticks = 0;
    Action tick = Action([this] { ++ticks; });
};

// Unlike Hooked it takes no World, so the two cover both ways Service can build one.
struct Named {
    Named() = default;
    explicit Named(std::string n) : name(std::move(n)) {}
    ~Named() { g_events.push_back(name + " gone"); }
    std::string name = "named";
};

struct Watcher : Component {
    void OnDestroy() override {
        const bool named = GetWorld().FindService<Named>() != nullptr;
        g_events.push_back(std::string("object gone, named ") + (named ? "alive" : "missing"));
    }
};

// Game state that records when it goes, and whether the world's objects were still there.
struct Held {
    static inline std::vector<std::string>* log = nullptr;
    std::string name;
    World* world = nullptr;
    ~Held() {
        // With log null nothing else is read; otherwise world must be null or still alive.
        if (log) log->push_back(name + (world && world->Find("watched") ? " gone, objects alive" : " gone"));
    }
};
// State is keyed by address, so the equal values do not matter.
const char kFirst = 0, kSecond = 0, kLate = 0, kObjects = 0;
Held& Make(const char& key, std::string name, WorldState::Lifetime life = WorldState::Lifetime::BeforeObjects) {
    Held& h = WorldState::Current().Get<Held>(&key, [] { return new Held(); }, life);
    h.name = std::move(name);
    h.world = World::Current();
    return h;
}

struct ServicesTest : ::testing::Test {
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

TEST_F(ServicesTest, GameStateGoesWithTheOutermostWorldAndANestedWorldSharesIt) {
    Held::log = &g_events;
    {
        World outer;
        outer.CreateObject("watched");
        Make(kFirst, "first");
        Make(kObjects, "scene", WorldState::Lifetime::AfterObjects);
        {
            World inner;
            EXPECT_EQ(&inner.State(), &outer.State());
            EXPECT_EQ(WorldState::Current().Get<Held>(&kFirst).name, "first") << "a nested world reads its parent's";
            // Make records the current world, here inner, which goes before this state does.
            // Aiming it at outer leaves the destructor a living world to search.
            Make(kSecond, "second").world = &outer;
        }
        EXPECT_TRUE(g_events.empty()) << "nothing goes with a nested world";
        EXPECT_EQ(outer.State().Size(), 3u);
    }
    // Made in the order first, scene, second: the two BeforeObjects entries go newest first, then
    // the objects, then scene.
    EXPECT_EQ(g_events, (std::vector<std::string>{"second gone, objects alive", "first gone, objects alive",
                                                  "scene gone"}));
    {
        World next;
        EXPECT_EQ(next.State().Size(), 0u) << "a new world starts clean";
        EXPECT_EQ(WorldState::Current().Get<Held>(&kFirst).name, "");
    }
    Held::log = nullptr;
}

TEST_F(ServicesTest, StateMadeWhileTheWorldGoesGoesWithIt) {
    struct Reviving {
        // Runs while the state is being torn down and adds an entry to it, which must go in that
        // same teardown.
        ~Reviving() { Make(kLate, "late"); }
    };
    Held::log = &g_events;
    {
        World world;
        const char key = 0;
        WorldState::Current().Get<Reviving>(&key);
    }
    EXPECT_EQ(g_events, std::vector<std::string>{"late gone"});
    Held::log = nullptr;
}
