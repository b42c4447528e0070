#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// Everything every recorder saw, in delivery order: "receiver<-other".
std::vector<std::string>* g_log = nullptr;

struct Recorder : Component {
    std::vector<std::string> seen;
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        seen.push_back(other.GetGameObject()->GetName());
        if (g_log) g_log->push_back(GetGameObject()->GetName() + "<-" + other.GetGameObject()->GetName());
        if (onEnter) onEnter(other);
    }
};

struct Forward : Component {
    float speed = 10.f;
    void FixedUpdate() override {
        GetTransform().Translate({0, 0, speed * static_cast<float>(GetWorld().Time().deltaTime)});
    }
};

struct PhysicsWorldTest : ::testing::Test {
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }

    GameObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size = glm::vec3(1.f),
                    const std::string& tag = "Untagged") {
        GameObject* go = world.CreateObject(name);
        go->SetTag(tag);
        go->GetTransform().SetLocalPosition(pos);
        go->AddComponent<BoxCollider>()->SetSize(size);
        go->AddComponent<Recorder>();
        return go;
    }
    static Recorder& Rec(GameObject* go) { return *go->GetComponent<Recorder>(); }

    std::vector<std::string> log;
    World world;
};

} // namespace

TEST_F(PhysicsWorldTest, MovingBoxEntersEachTileOnceInOrderAndBothSidesHear) {
    std::vector<GameObject*> tiles;
    for (int i = 0; i < 5; ++i) // 2 units long, 2 units apart
        tiles.push_back(Box("tile" + std::to_string(i), {0, 0, 4.f + 4.f * i}, {2, 1, 2}, "SoundRoad"));
    GameObject* runner = Box("runner", {0, 0, 0}, {1, 1, 1}, "Player");
    runner->AddComponent<Forward>()->speed = 10.f; // 0.2 units a step: several steps inside each tile
    world.RunFrames(150);

    EXPECT_EQ(Rec(runner).seen, (std::vector<std::string>{"tile0", "tile1", "tile2", "tile3", "tile4"}));
    for (GameObject* t : tiles)
        EXPECT_EQ(Rec(t).seen, std::vector<std::string>{"runner"}) << t->GetName();
    EXPECT_EQ(PhysicsWorld::Of(world).ContactCount(), 0u) << "the runner has left the last tile";
}

TEST_F(PhysicsWorldTest, OtherVolumeGivesItsObjectTagAndComponents) {
    GameObject* tile = Box("tile", {0, 0, 0}, {2, 1, 2}, "SoundRoad");
    GameObject* runner = Box("runner", {0, 0, 0}, {1, 1, 1}, "Player");
    std::string tag;
    bool hasRecorder = false;
    Rec(runner).onEnter = [&](Collider& other) {
        tag = other.GetGameObject()->GetTag();
        hasRecorder = other.GetComponent<Recorder>() != nullptr;
    };
    world.RunFrames(1);
    EXPECT_EQ(tag, "SoundRoad");
    EXPECT_TRUE(hasRecorder);
    EXPECT_TRUE(PhysicsWorld::Of(world).IsTouching(*tile->GetComponent<Collider>(),
                                                   *runner->GetComponent<Collider>()));
}

TEST_F(PhysicsWorldTest, VolumesMadeOverlappingInOneFrameEnterOnTheFirstStepOnly) {
    // Static pairs: nothing moves, yet both sides get exactly one enter.
    GameObject* road = Box("road", {0, 0, 0}, {2, 1, 2}, "SoundRoad");
    GameObject* note = Box("note", {1.5f, 0, 0}, {2, 1, 2}, "MusicNote");
    GameObject* far = Box("far", {50, 0, 0});
    world.RunFrames(1);
    EXPECT_EQ(Rec(road).seen, std::vector<std::string>{"note"});
    EXPECT_EQ(Rec(note).seen, std::vector<std::string>{"road"});
    world.RunFrames(20);
    EXPECT_EQ(Rec(road).seen.size(), 1u) << "no repeat while the overlap lasts";
    EXPECT_TRUE(Rec(far).seen.empty());

    // One made later, inside a frame's Update, overlapping the first two.
    struct Spawner : Component {
        std::function<void()> f;
        void Update() override {
            if (f) f();
            f = nullptr;
        }
    };
    world.CreateObject("spawner")->AddComponent<Spawner>()->f = [&] { Box("late", {0.5f, 0, 0}); };
    world.RunFrames(2);
    EXPECT_EQ(Rec(road).seen, (std::vector<std::string>{"note", "late"}));
    EXPECT_EQ(Rec(note).seen, (std::vector<std::string>{"road", "late"}));
}

TEST_F(PhysicsWorldTest, TouchingFacesAreNoContact) {
    GameObject* a = Box("a", {0, 0, 0}, {2, 1, 2});
    Box("b", {0, 0, 2}, {2, 1, 2}); // edge to edge
    world.RunFrames(2);
    EXPECT_TRUE(Rec(a).seen.empty());
}

TEST_F(PhysicsWorldTest, SwitchedOffOrInactiveVolumesTakeNoPart) {
    GameObject* tile = Box("tile", {0, 0, 0}, {3, 1, 2});
    GameObject* off = Box("off", {0, 0, 0});
    GameObject* hidden = Box("hidden", {1.5f, 0, 0}); // touches the tile only
    off->GetComponent<BoxCollider>()->SetEnabled(false);
    hidden->SetActive(false);
    world.RunFrames(3);
    EXPECT_EQ(Rec(tile).seen.size(), 0u);
    EXPECT_TRUE(Rec(off).seen.empty()) << "a switched-off volume gets nothing";
    EXPECT_EQ(PhysicsWorld::Of(world).ColliderCount(), 1u);

    // Switching back on while overlapping is a new overlap.
    off->GetComponent<BoxCollider>()->SetEnabled(true);
    hidden->SetActive(true);
    world.RunFrames(1);
    EXPECT_EQ(Rec(tile).seen, (std::vector<std::string>{"off", "hidden"}));
    EXPECT_EQ(Rec(off).seen, std::vector<std::string>{"tile"});

    // Off and on again: enters again.
    off->GetComponent<BoxCollider>()->SetEnabled(false);
    world.RunFrames(1);
    off->GetComponent<BoxCollider>()->SetEnabled(true);
    world.RunFrames(1);
    EXPECT_EQ(Rec(off).seen, (std::vector<std::string>{"tile", "tile"}));
}

TEST_F(PhysicsWorldTest, SeparatingAndMeetingAgainEntersAgain) {
    GameObject* a = Box("a", {0, 0, 0});
    GameObject* b = Box("b", {0, 0, 0});
    world.RunFrames(1);
    b->GetTransform().SetLocalPosition({0, 0, 5});
    world.RunFrames(1);
    EXPECT_EQ(PhysicsWorld::Of(world).ContactCount(), 0u);
    b->GetTransform().SetLocalPosition({0, 0.5f, 0});
    world.RunFrames(1);
    EXPECT_EQ(Rec(a).seen, (std::vector<std::string>{"b", "b"}));
}

TEST_F(PhysicsWorldTest, MovingAParentMovesTheVolumesUnderIt) {
    GameObject* root = world.CreateObject("MapParent");
    GameObject* tile = world.CreateObject("tile", &root->GetTransform());
    tile->AddComponent<BoxCollider>();
    tile->AddComponent<Recorder>();
    GameObject* runner = Box("runner", {0, 0, 20});
    world.RunFrames(1);
    EXPECT_TRUE(Rec(runner).seen.empty());
    root->GetTransform().SetLocalPosition({0, 0, 20});
    world.RunFrames(1);
    EXPECT_EQ(Rec(runner).seen, std::vector<std::string>{"tile"});

    // A turn of the parent about up moves a child that sits off the axis.
    GameObject* side = world.CreateObject("side", &root->GetTransform());
    side->GetTransform().SetLocalPosition({0, 0, 10}); // world (0, 0, 30)
    side->AddComponent<BoxCollider>();
    side->AddComponent<Recorder>();
    GameObject* probe = Box("probe", {10, 0, 20});
    world.RunFrames(1);
    EXPECT_TRUE(Rec(probe).seen.empty());
    root->GetTransform().SetLocalEulerAngles({0, 90, 0}); // forward turns to the right: side at (10, 0, 20)
    world.RunFrames(1);
    EXPECT_EQ(Rec(probe).seen, std::vector<std::string>{"side"});
}

TEST_F(PhysicsWorldTest, ShapeChangesAreNoticed) {
    GameObject* a = Box("a", {0, 0, 0});
    Box("b", {3, 0, 0});
    world.RunFrames(1);
    EXPECT_TRUE(Rec(a).seen.empty());
    a->GetComponent<BoxCollider>()->SetSize({6, 1, 1});
    world.RunFrames(1);
    EXPECT_EQ(Rec(a).seen, std::vector<std::string>{"b"});
}

TEST_F(PhysicsWorldTest, EntersOfOneStepGoInCreationOrder) {
    // Made in a scrambled spatial order; the runner lands on all three at once.
    GameObject* c = Box("c", {0, 0, 1});
    GameObject* a = Box("a", {0, 0, -1});
    GameObject* b = Box("b", {0, 0, 0});
    GameObject* runner = Box("runner", {0, 0, 50}, {1, 1, 4});
    world.RunFrames(1);
    log.clear();
    runner->GetTransform().SetLocalPosition({0, 0, 0});
    world.RunFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"c<-runner", "runner<-c", "a<-runner", "runner<-a", "b<-runner",
                                             "runner<-b"}));
    (void)a, (void)b, (void)c;
}

TEST_F(PhysicsWorldTest, HandlersThatSwitchOffOrDestroyAreSafe) {
    // The tile switches itself off on contact (a tile counts once), the box hides itself and destroys
    // another piece's volume, and a fourth piece destroys the runner: later deliveries to or from them are
    // skipped, nothing crashes.
    GameObject* tile = Box("tile", {-3, 0, 0}, {2, 1, 2}, "SoundRoad");
    GameObject* box = Box("box", {0, 0, 0}, {2, 1, 2}, "Box");
    GameObject* late = Box("late", {6, 0, 0}, {2, 1, 2});
    GameObject* killer = Box("killer", {3, 0, 0}, {2, 1, 2});
    GameObject* runner = Box("runner", {0, 0, 30}, {13, 1, 1});
    Rec(tile).onEnter = [&](Collider&) { tile->GetComponent<BoxCollider>()->SetEnabled(false); };
    Rec(killer).onEnter = [&](Collider& other) { world.Destroy(other.GetGameObject()); };
    Rec(box).onEnter = [&](Collider&) {
        box->SetActive(false);
        world.Destroy(late->GetComponent<BoxCollider>());
    };
    world.RunFrames(1);
    EXPECT_TRUE(log.empty());
    runner->GetTransform().SetLocalPosition({0, 0, 0});
    world.RunFrames(1);
    // Older volumes first; each switches off before the runner's side of its pair is delivered.
    EXPECT_EQ(log, (std::vector<std::string>{"tile<-runner", "box<-runner", "killer<-runner"}));
    EXPECT_EQ(world.Find("runner"), nullptr);
    world.RunFrames(3);
    EXPECT_EQ(PhysicsWorld::Of(world).ColliderCount(), 1u) << "only the killer's volume is left";
    EXPECT_EQ(PhysicsWorld::Of(world).ContactCount(), 0u);
}

TEST_F(PhysicsWorldTest, DestroyedVolumesDropOut) {
    GameObject* a = Box("a", {0, 0, 0});
    GameObject* b = Box("b", {0, 0, 0});
    world.RunFrames(1);
    world.Destroy(b);
    world.RunFrames(1);
    EXPECT_EQ(PhysicsWorld::Of(world).ContactCount(), 0u);
    EXPECT_EQ(PhysicsWorld::Of(world).ColliderCount(), 1u);
    Box("c", {0, 0, 0}); // reuses the freed slot
    world.RunFrames(1);
    EXPECT_EQ(Rec(a).seen, (std::vector<std::string>{"b", "c"}));

    // A component destroyed on its own (not its object) lets go too.
    world.Destroy(a->GetComponent<BoxCollider>());
    world.RunFrames(1);
    EXPECT_EQ(PhysicsWorld::Of(world).ColliderCount(), 1u);
}

TEST(PhysicsWorldLifetime, AWorldMadeWhereAnOldOneWasGetsAFreshContactSystem) {
    std::optional<World> world;
    world.emplace();
    world->CreateObject("a")->AddComponent<BoxCollider>();
    EXPECT_EQ(PhysicsWorld::Of(*world).ColliderCount(), 1u);
    EXPECT_EQ(PhysicsWorld::Find(*world), &PhysicsWorld::Of(*world));
    world.reset();
    world.emplace(); // the same storage, so the same address
    EXPECT_EQ(PhysicsWorld::Find(*world), nullptr) << "the old contact system went with its world";
    world->CreateObject("b")->AddComponent<BoxCollider>();
    EXPECT_EQ(PhysicsWorld::Of(*world).ColliderCount(), 1u);
}

// The grid's bookkeeping against a brute-force check: random boxes (some huge) wander for many steps;
// every step the set of touching pairs must match, and every pair that started to overlap gets exactly
// one enter on each side.
TEST_F(PhysicsWorldTest, AgreesWithBruteForceWhileBoxesWander) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-20.f, 20.f), step(-1.5f, 1.5f), size(0.2f, 5.f);
    std::vector<GameObject*> boxes;
    PhysicsWorld::Of(world).SetCellSize(2.f);
    for (int i = 0; i < 120; ++i) {
        glm::vec3 s(size(rng), size(rng), size(rng));
        if (i % 40 == 0) s = {60, 2, 300}; // spans far more cells than the grid keeps per volume
        boxes.push_back(Box(std::string("b").append(std::to_string(i)), {pos(rng), pos(rng) * 0.1f, pos(rng)}, s));
    }
    std::set<std::pair<size_t, size_t>> before;
    std::vector<size_t> heard(boxes.size(), 0);
    size_t total = 0;
    for (int frame = 0; frame < 120; ++frame) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (rng() % 3 != 0) continue; // most stay put in a given step
            auto& t = boxes[i]->GetTransform();
            glm::vec3 p = t.GetLocalPosition() + glm::vec3(step(rng), 0, step(rng));
            t.SetLocalPosition(glm::clamp(p, glm::vec3(-25.f), glm::vec3(25.f)));
        }
        if (frame % 17 == 0) { // switch a few off and on again
            auto* c = boxes[static_cast<size_t>(frame / 17 % 5)]->GetComponent<BoxCollider>();
            c->SetEnabled(!c->IsEnabled());
        }
        world.RunFrames(1);

        std::vector<std::optional<Bounds>> bounds;
        for (GameObject* g : boxes) {
            auto* c = g->GetComponent<BoxCollider>();
            bounds.push_back(c->IsEnabled() ? std::optional(c->WorldBounds()) : std::nullopt);
        }
        std::set<std::pair<size_t, size_t>> now;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (bounds[i] && bounds[j] && bounds[i]->Overlaps(*bounds[j])) now.insert({i, j});
        total += now.size();
        ASSERT_EQ(PhysicsWorld::Of(world).ContactCount(), now.size()) << "frame " << frame;
        for (auto [i, j] : now)
            if (!before.count({i, j})) {
                ++heard[i];
                ++heard[j];
            }
        for (size_t i = 0; i < boxes.size(); ++i)
            ASSERT_EQ(Rec(boxes[i]).seen.size(), heard[i]) << "box " << i << " frame " << frame;
        before = std::move(now);
    }
    EXPECT_GT(total, 1000u) << "the scene should keep many pairs touching";
}

namespace {

TEST_F(PhysicsWorldTest, ManyVolumesOnOneSpotKeepEveryPairOnceThroughChurn) {
    // A clique: every pair is one contact, found and dropped however many share the spot.
    const int n = 120;
    std::vector<GameObject*> boxes;
    for (int i = 0; i < n; ++i)
        boxes.push_back(Box(std::string("b").append(std::to_string(i)), {0, 0, 0}));
    world.RunFrames(1);
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    EXPECT_EQ(physics.ContactCount(), static_cast<size_t>(n * (n - 1) / 2));
    for (GameObject* b : boxes)
        EXPECT_EQ(Rec(b).seen.size(), static_cast<size_t>(n - 1)) << b->GetName();

    // Every third one leaves, every fifth one moves away: the rest still touch each other exactly once.
    std::set<int> gone, away;
    for (int i = 0; i < n; i += 3) {
        world.Destroy(boxes[static_cast<size_t>(i)]);
        gone.insert(i);
    }
    for (int i = 1; i < n; i += 5) {
        if (gone.count(i)) continue;
        boxes[static_cast<size_t>(i)]->GetTransform().SetLocalPosition({100.f + 3.f * static_cast<float>(i), 0, 0});
        away.insert(i);
    }
    world.RunFrames(2);
    const size_t left = static_cast<size_t>(n) - gone.size() - away.size();
    EXPECT_EQ(physics.ContactCount(), left * (left - 1) / 2);
    for (int i = 0; i < n; ++i) {
        if (gone.count(i) || away.count(i)) continue;
        for (int j = i + 1; j < n; ++j) {
            if (gone.count(j)) continue;
            const bool touching = physics.IsTouching(*boxes[size_t(i)]->GetComponent<BoxCollider>(),
                                                     *boxes[size_t(j)]->GetComponent<BoxCollider>());
            ASSERT_EQ(touching, !away.count(j)) << i << " " << j;
        }
    }
    // Coming back enters again, once per pair.
    for (int i : away)
        boxes[static_cast<size_t>(i)]->GetTransform().SetLocalPosition({0, 0, 0});
    world.RunFrames(1);
    const size_t back = static_cast<size_t>(n) - gone.size();
    EXPECT_EQ(physics.ContactCount(), back * (back - 1) / 2);
}

} // namespace

// Volumes share their object's transform: each still follows the object after the other is switched off,
// and the freed registrations of one object serve a later one without it hearing the first one's moves.
TEST_F(PhysicsWorldTest, VolumesSharingAnObjectFollowItThroughSwitchingAndReuse) {
    GameObject* pair = Box("pair", {0, 0, 0});
    auto* first = pair->GetComponent<BoxCollider>();
    auto* second = pair->AddComponent<BoxCollider>();
    second->SetCenter({0, 0, 4});
    GameObject* near = Box("near", {0, 0, 10});
    world.RunFrames(1);
    EXPECT_TRUE(Rec(near).seen.empty());

    // The first volume off: moving the object still moves the second.
    first->SetEnabled(false);
    pair->GetTransform().SetLocalPosition({0, 0, 6}); // the second volume sits on near
    world.RunFrames(1);
    EXPECT_EQ(Rec(near).seen, std::vector<std::string>{"pair"});

    // The other way round.
    second->SetEnabled(false);
    first->SetEnabled(true);
    world.RunFrames(1);
    pair->GetTransform().SetLocalPosition({0, 0, 10});
    world.RunFrames(1);
    EXPECT_EQ(Rec(near).seen, (std::vector<std::string>{"pair", "pair"}));

    // Everything on pair off; a new object takes over the freed registration.
    first->SetEnabled(false);
    GameObject* late = Box("late", {0, 0, 30});
    world.RunFrames(1);
    pair->GetTransform().SetLocalPosition({0, 0, 30});
    world.RunFrames(1);
    EXPECT_TRUE(Rec(late).seen.empty());
    late->GetTransform().SetLocalPosition({0, 0, 10});
    world.RunFrames(1);
    EXPECT_EQ(Rec(late).seen, std::vector<std::string>{"near"});
    EXPECT_EQ(PhysicsWorld::Of(world).ColliderCount(), 2u);
}
