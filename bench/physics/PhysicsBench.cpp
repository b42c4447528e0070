#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

struct Counter : Component {
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

constexpr int kRows = 10000; // five volumes a row: tile, two obstacle strips, two outer strips
constexpr float kRowSpacing = 8.f;
constexpr float kStep = 16.f * 0.02f; // forward speed 16 at 50 steps a second

void AddVolume(World& world, Transform* parent, glm::vec3 pos, glm::vec3 size) {
    GameObject* go = world.CreateObject("piece", parent);
    go->GetTransform().SetLocalPosition(pos);
    go->AddComponent<BoxCollider>()->SetSize(size);
}

// 50,000 static volumes under one root.
void LayRoad(World& world) {
    GameObject* road = world.CreateObject("MapParent");
    Transform* root = &road->GetTransform();
    for (int i = 0; i < kRows; ++i) {
        float z = i * kRowSpacing;
        AddVolume(world, root, {0, 0, z}, {2, 0.4f, 2});
        AddVolume(world, root, {-2.2f, 0, z}, {1.6f, 0.4f, 2});
        AddVolume(world, root, {2.2f, 0, z}, {1.6f, 0.4f, 2});
        AddVolume(world, root, {-6, 0, z}, {4, 0.4f, kRowSpacing});
        AddVolume(world, root, {6, 0, z}, {4, 0.4f, kRowSpacing});
    }
}

// The road and the runner at its start; the first step settles the static pairs.
GameObject* BuildRoad(World& world) {
    LayRoad(world);
    GameObject* runner = world.CreateObject("runner");
    runner->GetTransform().SetLocalPosition({0, 0.3f, 0});
    runner->AddComponent<BoxCollider>()->SetSize({0.8f, 1.6f, 0.8f});
    runner->AddComponent<Counter>();
    PhysicsWorld::Of(world).Step();
    return runner;
}

// One fixed step of contacts: the runner moves one step's distance, then the contact pass.
void BM_ContactStep50kStaticOneMover(benchmark::State& state) {
    World world;
    GameObject* runner = BuildRoad(world);
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    Transform& t = runner->GetTransform();
    float z = 0;
    for (auto _ : state) {
        z += kStep;
        if (z > kRows * kRowSpacing) z = 0;
        t.SetLocalPosition({0, 0.3f, z});
        physics.Step();
    }
    state.counters["enters"] = runner->GetComponent<Counter>()->enters;
}
BENCHMARK(BM_ContactStep50kStaticOneMover)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// A whole frame of the world loop (one fixed step) around the same scene, for comparison.
void BM_Frame50kStaticOneMover(benchmark::State& state) {
    World world;
    GameObject* runner = BuildRoad(world);
    Transform& t = runner->GetTransform();
    float z = 0;
    for (auto _ : state) {
        z += kStep;
        if (z > kRows * kRowSpacing) z = 0;
        t.SetLocalPosition({0, 0.3f, z});
        world.RunFrames(1);
    }
}
BENCHMARK(BM_Frame50kStaticOneMover)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The first step after a whole road appears at once: every volume is new and static pairs are found.
void BM_FirstStepOfANewRoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        LayRoad(*world);
        PhysicsWorld& physics = PhysicsWorld::Of(*world);
        state.ResumeTiming();
        physics.Step();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstStepOfANewRoad)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
