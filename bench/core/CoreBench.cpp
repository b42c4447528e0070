/*
 * Times the creation of 20,000 objects from a template, and one frame of a world that holds them.
 * Both benchmarks prepare their world through the same setup, which registers the component types
 * and installs a text loader before it loads the template that needs them. The template text is
 * built into the loader, so no file is read.
 */
#include <benchmark/benchmark.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// The empty Update is deliberate: the frame benchmark then measures the cost of reaching each
// component, not of work done in it.
struct Mover : Component {
    float speed = 1.f;
    void Fields(FieldVisitor& v) override { v("speed", speed); }
    void Update() override {}
};
struct Marker : Component {
    int id = 0;
    void Fields(FieldVisitor& v) override { v("id", id); }
};

void Setup(World& world) {
    ComponentRegistry::Register<Mover>("Mover");
    ComponentRegistry::Register<Marker>("Marker");
    world.SetTextLoader([](const std::string& p) -> std::optional<std::string> {
        if (p == "Bench/Tile")
            return R"({"name": "Tile", "tag": "SoundRoad",
                       "components": [{"type": "Mover", "speed": 2}, {"type": "Marker", "id": 3}]})";
        return std::nullopt;
    });
    world.Templates().Load("Bench/Tile");
}

// 20,000 instances of a cached template with two components each.
void BM_Instantiate20k(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        Setup(*world);
        state.ResumeTiming();
        for (int i = 0; i < 20000; ++i)
            benchmark::DoNotOptimize(world->Instantiate("Bench/Tile"));
        state.PauseTiming();
        // Destroyed while the timer is paused; left to the end of the scope, the teardown of
        // 20,000 objects would be timed too.
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate20k)->Unit(benchmark::kMillisecond);

// One frame (one fixed step) of a scene of 20,000 objects with empty updates.
void BM_Frame20k(benchmark::State& state) {
    World world;
    Setup(world);
    for (int i = 0; i < 20000; ++i)
        world.Instantiate("Bench/Tile");
    world.RunFrames(1);
    for (auto _ : state)
        world.RunFrames(1);
}
BENCHMARK(BM_Frame20k)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
