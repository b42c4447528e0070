/*
 * Drives a World through object, component and scene lifetimes and checks what its callbacks,
 * handles and counters report. Tests build objects, then call RunFrames, because Start, queued
 * destroys and scene loads take effect in a frame and not in the call that asks for them. Small
 * components report back through a global event list, a counter or a vector lent by the test. The
 * fixture gives each test a new World and an empty list; the teardown test makes its own worlds so
 * that it can choose when one goes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// The fixture's world outlives the test body, so its probes can still append here afterwards; the
// clear in SetUp keeps those lines out of the next test.
std::vector<std::string> g_events;

struct Probe : Component {
    // Read at the time of each event. Awake and OnEnable run inside AddComponent on an active
    // object, before a test can assign an id, so those two are logged as "p".
    std::string id = "p";
    void Awake() override { g_events.push_back(id + ".Awake"); }
    void OnEnable() override { g_events.push_back(id + ".OnEnable"); }
    void Start() override { g_events.push_back(id + ".Start"); }
    void Update() override { g_events.push_back(id + ".Update"); }
    void FixedUpdate() override { g_events.push_back(id + ".FixedUpdate"); }
    void LateUpdate() override { g_events.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_events.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(id + ".OnDestroy"); }
    // Not a lifecycle hook: it runs only when bound to a message on the bus.
    void OnMessage(const std::any&) { g_events.push_back(id + ".OnMessage"); }
};

struct Stepper : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

// Registers a step action bound to itself on a list it does not own, as the game manager's clients do.
struct ListClient : Component {
    // Must be set before the first frame, since Start uses it unchecked.
    DelegateList<>* list = nullptr;
    int calls = 0;
    void Tick() { ++calls; }
    void Start() override { list->Add(Action::Bind(this, &ListClient::Tick)); }
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    World world;
};

} // namespace

TEST_F(WorldTest, LifecycleRunsInFrameOrder) {
    GameObject* go = world.CreateObject("probe");
    go->AddComponent<Probe>();
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    g_events.clear();
    world.RunFrames(1); // exactly one fixed step of 0.02 s
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
    g_events.clear();
    go->SetActive(false);
    world.RunFrames(1);
    go->SetActive(true);
    // The frame run while inactive adds nothing, and coming back gives OnEnable without a second
    // Awake.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.OnDisable", "p.OnEnable"}));
}

TEST_F(WorldTest, DestroyedObjectIsGoneAfterTheFrameAndItsActionsStop) {
    DelegateList<> stepActions;
    GameObject* go = world.CreateObject("client");
    auto* client = go->AddComponent<ListClient>();
    // Setting this after AddComponent is early enough, because Start waits for the next frame.
    client->list = &stepActions;
    auto* stepper = go->AddComponent<Stepper>();
    Ref<GameObject> handle(go);
    Ref<Stepper> stepperRef(stepper);

    world.RunFrames(1);
    stepActions.Invoke();
    EXPECT_EQ(client->calls, 1);

    world.Destroy(go);
    EXPECT_TRUE(handle) << "destruction waits for the end of the frame";
    // The object can still be read here, as it is only marked and queued.
    EXPECT_TRUE(go->IsPendingDestroy());
    world.RunFrames(1);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(stepperRef);
    EXPECT_EQ(stepActions.Count(), 0u) << "a destroyed component's step action goes with it";
    stepActions.Invoke(); // must not touch freed memory
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(WorldTest, DestroyingAParentTakesItsChildrenAndRunsHooksOnce) {
    GameObject* parent = world.CreateObject("parent");
    parent->AddComponent<Probe>()->id = "parent";
    GameObject* child = world.CreateObject("child", &parent->GetTransform());
    child->AddComponent<Probe>()->id = "child";
    world.RunFrames(1);
    g_events.clear();
    // The child is queued by itself and is also taken along by its parent, so its hooks could be
    // reached twice.
    world.Destroy(child);
    world.Destroy(parent);
    world.RunFrames(1);
    int destroys = 0;
    for (auto& e : g_events)
        destroys += e.ends_with("OnDestroy");
    // One for the child and one for the parent; 3 would mean the child's hook ran again.
    EXPECT_EQ(destroys, 2);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(WorldTest, FixedStepsFollowGameTimeWithCappedCatchUp) {
    auto* s = world.CreateObject("s")->AddComponent<Stepper>();
    world.RunFrames(1, 0.05); // 2.5 steps of time: two steps now, the half carries over
    EXPECT_EQ(s->steps, 2);
    world.RunFrames(1, 0.05);
    // The 0.01 s left over plus 0.05 s makes 0.06 s, which is three more steps: 2 + 3 = 5.
    EXPECT_EQ(s->steps, 5);
    s->steps = 0;
    world.RunFrames(1, 10.0); // a long stall runs at most maximumDeltaTime worth of steps
    // The frame is cut to 1/3 s, and 0.333 / 0.02 is 16.7, so 16 whole steps run instead of 500.
    EXPECT_EQ(s->steps, 16);
    EXPECT_NEAR(world.Time().deltaTime, 1.0 / 3.0, 1e-9);
}

TEST_F(WorldTest, ActiveFlagsFollowTheHierarchy) {
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = world.CreateObject("child", &parent->GetTransform());
    auto* probe = child->AddComponent<Probe>();
    parent->SetActive(false);
    // The parent's switch leaves the child's own flag alone; only the combined state changes,
    // which is why the child comes back without being touched.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_FALSE(probe->IsActiveAndEnabled());
    EXPECT_EQ(world.Find("parent/child"), nullptr) << "Find sees active objects only";
    parent->SetActive(true);
    EXPECT_TRUE(probe->IsActiveAndEnabled());
    EXPECT_EQ(world.Find("parent/child"), child);
}

TEST_F(WorldTest, ComponentAddedToAnInactiveObjectWakesWhenActivated) {
    GameObject* go = world.CreateObject("sleeper");
    go->SetActive(false);
    go->AddComponent<Probe>();
    // Awake is held back along with OnEnable while the object is inactive.
    EXPECT_TRUE(g_events.empty());
    go->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
}

TEST_F(WorldTest, PersistentObjectsSurviveTheirSceneUnloading) {
    auto op = world.LoadSceneAsync("Level");
    // The loader is set after the load was requested, which works because the scene's text is not
    // read until a frame runs.
    world.SetTextLoader([](const std::string& path) -> std::optional<std::string> {
        if (path == "Scenes/Level") return R"({"objects": [{"name": "a"}, {"name": "b"}]})";
        return std::nullopt;
    });
    world.RunFrames(1);
    ASSERT_TRUE(op->IsDone());
    Scene* level = world.GetScene("Level");
    ASSERT_NE(level, nullptr);
    GameObject* keeper = level->Find("a");
    ASSERT_NE(keeper, nullptr);
    world.DontDestroyOnLoad(keeper);
    // Handles and not raw pointers, since b is freed by the unload and must still be tested
    // afterwards.
    Ref<GameObject> keep(keeper), lose(level->Find("b"));
    world.UnloadSceneAsync("Level");
    world.RunFrames(2);
    EXPECT_TRUE(keep);
    EXPECT_FALSE(lose);
    EXPECT_EQ(world.GetScene("Level"), nullptr);
}

TEST_F(WorldTest, SceneLoadCompletesOnALaterFrameIntoTheActiveScene) {
    world.SetTextLoader([](const std::string& path) -> std::optional<std::string> {
        if (path == "Scenes/PlayScene_1")
            return R"({"objects": [{"name": "Road", "children": [{"name": "Tile"}]}]})";
        // This text is found but cannot be parsed, while a path answered with nullopt counts as
        // not found; the two failures log different messages.
        if (path == "Scenes/Broken") return "{ not json";
        return std::nullopt;
    });
    auto op = world.LoadSceneAsync("PlayScene_1");
    bool completed = false;
    op->OnCompleted([&] { completed = true; });
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(world.GetScene("PlayScene_1"), nullptr);
    world.RunFrames(1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->Progress(), 1.f);
    Scene* scene = world.GetScene("PlayScene_1");
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene->Find("Road/Tile"), nullptr);
    // New objects go into the active scene, so this decides where "made" ends up.
    ASSERT_TRUE(world.SetActiveScene(scene));
    GameObject* made = world.CreateObject("made");
    EXPECT_EQ(made->GetScene(), scene);

    LogCapture logs;
    auto bad = world.LoadSceneAsync("Broken");
    auto missing = world.LoadSceneAsync("Missing");
    world.RunFrames(1);
    // A failed load still finishes, so code waiting on the operation is not left hanging.
    EXPECT_TRUE(bad->IsDone());
    EXPECT_TRUE(logs.Contains("scene Broken: not valid JSON"));
    EXPECT_TRUE(logs.Contains("scene not found: Missing"));
}

TEST(WorldTeardown, PendingDestroysAndUnloadedScenesFreeEachObjectOnce) {
    {
        World w;
        GameObject* parent = w.CreateObject("parent");
        GameObject* child = w.CreateObject("child", &parent->GetTransform());
        child->AddComponent<Probe>();
        // Queues a component, its object and that object's parent, three overlapping requests that
        // must still free each thing once.
        w.Destroy(child->GetComponent<Probe>());
        w.Destroy(child);
        w.Destroy(parent);
    } // the world goes while destroys are still queued
    World w;
    w.SetTextLoader(
        [](const std::string&) -> std::optional<std::string> { return R"({"objects": [{"name": "a"}]})"; });
    w.LoadSceneAsync("S");
    w.RunFrames(1);
    GameObject* a = w.GetScene("S")->Find("a");
    w.Destroy(a);
    w.UnloadSceneAsync("S"); // frees a before its queued destroy comes round
    w.RunFrames(2);
    EXPECT_EQ(w.GetScene("S"), nullptr);
}

namespace {

// Notes what its object's parent looks like while it goes.
struct ParentWatcher : Component {
    // Must outlive the component, which writes through it on destruction.
    std::vector<std::string>* seen = nullptr;
    void OnDestroy() override {
        Transform* parent = GetTransform().GetParent();
        seen->push_back(GetGameObject()->GetName() + ":" + (parent ? parent->GetGameObject()->GetName() : "-"));
    }
};

} // namespace

TEST_F(WorldTest, ATornDownParentLetsGoOfAllItsChildrenInOrder) {
    std::vector<std::string> seen;
    GameObject* parent = world.CreateObject("parent");
    GameObject* other = world.CreateObject("other");
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        GameObject* c = world.CreateObject(std::string("c").append(std::to_string(i)), &parent->GetTransform());
        c->AddComponent<ParentWatcher>()->seen = &seen;
    }
    // A child moved elsewhere before the teardown is not the parent's to take.
    Transform* moved = parent->GetTransform().GetChild(7);
    // Takes c7 out of the parent's list, so 1999 of the 2000 children go with the parent.
    moved->SetParent(&other->GetTransform());
    world.RunFrames(1);
    world.Destroy(parent);
    world.RunFrames(1);
    ASSERT_EQ(seen.size(), static_cast<size_t>(n - 1));
    EXPECT_EQ(seen.front(), "c0:parent") << "children still know their parent while they go";
    // Entries 0 to 6 are c0 to c6, and with c7 moved away the next is c8.
    EXPECT_EQ(seen[7], "c8:parent") << "in the order they were made";
    EXPECT_EQ(seen.back(), "c" + std::to_string(n - 1) + ":parent");
    // What is left is other and the moved c7.
    EXPECT_EQ(world.ObjectCount(), 2u);
    EXPECT_EQ(other->GetTransform().ChildCount(), 1u);
    EXPECT_EQ(moved->GetParent(), &other->GetTransform());
    // Detaching from the back of a long list keeps the others in order.
    GameObject* last = world.CreateObject("last", &other->GetTransform());
    // This also removes the last ParentWatcher. It points at the local vector seen, which goes
    // before the fixture's world does.
    world.Destroy(moved->GetGameObject());
    world.RunFrames(1);
    ASSERT_EQ(other->GetTransform().ChildCount(), 1u);
    EXPECT_EQ(other->GetTransform().GetChild(0), &last->GetTransform());
}

namespace {
struct Shape : Component {};
struct Square : Shape {};
struct Circle : Shape {};
// Each N is a separate type unrelated to Shape, a cheap supply of components that do not match.
template <int N> struct Plain : Component {};

// The fold adds components from left to right, so a type's place in the template list is its index
// in Components().
template <class... T> GameObject* With(World& world) {
    GameObject* go = world.CreateObject("go");
    (go->AddComponent<T>(), ...);
    return go;
}
} // namespace

// GetComponent gives the first component that is a T, through bases too, however many other types it met
// before (it remembers the last few that were not a T).
TEST_F(WorldTest, GetComponentFindsTheFirstOfATypeOrItsDerivedOnes) {
    GameObject* a = With<Plain<1>, Circle, Square>(world);
    GameObject* b = With<Plain<2>, Plain<3>, Plain<4>, Plain<5>, Plain<6>, Square>(world);
    GameObject* c = With<Plain<6>, Plain<1>>(world);
    // Later rounds repeat each lookup once earlier misses may have been remembered, and the
    // answers must not change.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(a->GetComponent<Shape>(), a->Components()[1].get());
        EXPECT_EQ(a->GetComponent<Square>(), a->Components()[2].get());
        EXPECT_EQ(b->GetComponent<Shape>(), b->Components()[5].get());
        EXPECT_EQ(b->GetComponent<Circle>(), nullptr);
        EXPECT_EQ(c->GetComponent<Shape>(), nullptr);
        // Plain<1> was a miss when Shape was asked for, yet it is the match here, so a remembered
        // miss may count only for the type that was requested.
        EXPECT_EQ(c->GetComponent<Plain<1>>(), c->Components()[1].get());
        std::vector<Shape*> shapes;
        a->GetComponents(shapes);
        EXPECT_EQ(shapes.size(), 2u);
    }
    // A destroyed match is passed over for the next one.
    world.Destroy(a->GetComponent<Circle>());
    // No frame has run, so the destroyed Circle still holds index 1 and Square is still at index
    // 2; the lookup has to skip it.
    EXPECT_EQ(a->GetComponent<Shape>(), a->Components()[2].get());
}

// The counts a soak run watches for growth.
TEST_F(WorldTest, TagCountsAndHeldListenersAreWhatALeakWouldRaise) {
    GameObject* a = world.CreateObject("a");
    a->SetTag("Player");
    GameObject* b = world.CreateObject("b");
    b->SetTag("Player");
    b->SetActive(false);
    EXPECT_EQ(world.CountWithTag("Player"), 2u) << "inactive ones count too";
    world.Destroy(b);
    // The count drops at the Destroy call, without waiting for a frame.
    EXPECT_EQ(world.CountWithTag("Player"), 1u) << "a destroyed one no longer does";

    auto* probe = a->AddComponent<Probe>();
    world.Bus().AddListener("PlayerStartGame", MessageBus::Listener::Bind(probe, &Probe::OnMessage));
    world.Bus().AddListener("VIPFail", MessageBus::Listener::Bind(probe, &Probe::OnMessage));
    EXPECT_EQ(world.Bus().StoredListenerCount(), 2u);
    world.Destroy(a);
    world.RunFrames(1);
    // ListenerCount leaves out listeners whose target is gone, while StoredListenerCount still
    // includes them.
    EXPECT_EQ(world.Bus().ListenerCount("VIPFail"), 0u);
    EXPECT_EQ(world.Bus().StoredListenerCount(), 2u) << "held until the message is sent or removed";
    world.Bus().Send("PlayerStartGame");
    // Sending drops the dead listener of that message only; the one for VIPFail stays, so 2
    // becomes 1.
    EXPECT_EQ(world.Bus().StoredListenerCount(), 1u);
}
