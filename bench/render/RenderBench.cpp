#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/GlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/SdlApp.h"
#include "tests/support/DemoScene.h"

using namespace engine;

namespace {

// A 2,000-note road as the level builds it: per note a tile, two obstacle strips and (full) two outer
// strips, plus side decorations every other note; a few effects, and the follow camera near the start.
void BuildLevel(World& world, bool full = true) {
    auto tiles = tt::test::DemoScene::BuildRoad(world, 2000, 8.f, 8);
    auto outer = std::make_shared<Material>("ObstacleSide");
    auto note = std::make_shared<Material>("MusicNote");
    note->SetColor("_EmissionColor", {0.3f, 0.1f, 0.5f, 1.f});
    for (size_t i = 0; full && i < tiles.size(); ++i) {
        const glm::vec3 p = tiles[i]->GetTransform().GetLocalPosition();
        for (float side : {-1.f, 1.f}) {
            GameObject* o = world.CreateObject("outer");
            o->GetTransform().SetLocalPosition(p + glm::vec3(side * 2.6f, -0.05f, 0.f));
            auto* r = o->AddComponent<MeshRenderer>();
            r->SetMesh("box");
            r->SetSharedMaterial(outer);
            if (i % 2 == 0) {
                GameObject* n = world.CreateObject("note");
                n->GetTransform().SetLocalPosition({side * 6.3f, -2.f, p.z});
                auto* nr = n->AddComponent<MeshRenderer>();
                nr->SetMesh("cylinder");
                nr->SetSharedMaterial(note);
            }
        }
    }
    // Stepped-on tiles near the start have their own dimmed material copies.
    for (size_t i = 0; i < 20; ++i)
        tiles[i]->GetComponent<MeshRenderer>()->GetMaterial()->SetColor("_Color", glm::vec4(0.4f));
    for (int i = 0; i < 4; ++i) {
        GameObject* fx = world.CreateObject("fx");
        fx->GetTransform().SetLocalPosition({0.f, 0.5f, 20.f + 8.f * float(i)});
        auto* ps = fx->AddComponent<ParticleSystem>();
        ps->rateOverTime = 0;
        ps->Emit(50);
    }
    GameObject* cam = world.CreateObject("Main Camera");
    cam->GetTransform().SetLocalPosition({0.f, 4.2f, 60.f});
    cam->GetTransform().SetLocalEulerAngles({24.f, 0.f, 0.f});
    cam->AddComponent<Camera>()->SetTargetSize(540, 960);
}

void BM_PrepareRoadFrame(benchmark::State& state) {
    World world;
    BuildLevel(world, state.range(0) != 0);
    RenderList list;
    for (auto _ : state) {
        list.Build(world);
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.counters["renderers"] = list.stats.renderers;
    state.counters["visible"] = list.stats.visible;
    state.counters["draw_calls"] = list.stats.DrawCalls();
}
BENCHMARK(BM_PrepareRoadFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole frame through the GL backend on whatever driver is there (Mesa's llvmpipe in CI): prepare,
// upload, draw 540x960 and swap, in an offscreen window.
void BM_OffscreenFrame(benchmark::State& state) {
    World world;
    BuildLevel(world);
    SdlAppOptions o;
    o.offscreen = true;
    o.pace = false;
    o.vsync = false;
    auto app = SdlApp::Create(world, o);
    if (!app) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    world.Find("Main Camera")->GetComponent<Camera>()->SetTargetSize(0, 0);
    app->RunFrames(3);
    for (auto _ : state)
        app->RunFrames(1);
    state.counters["draw_calls"] = app->Backend().LastDrawCalls();
}
BENCHMARK(BM_OffscreenFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The process's resident memory now, in MB (Linux; 0 elsewhere).
double ResidentMb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        std::getline(in, key);
    }
    return 0.0;
}

// Memory over a long unpaced run: 600 frames with the backend's bound on queued frames (arg 1) and
// without it (arg 0), the largest resident size seen against the size before the first frame.
void BM_OffscreenFrameMemory(benchmark::State& state) {
    World world;
    BuildLevel(world);
    SdlAppOptions o;
    o.offscreen = true;
    o.pace = false;
    o.vsync = false;
    auto app = SdlApp::Create(world, o);
    if (!app) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    world.Find("Main Camera")->GetComponent<Camera>()->SetTargetSize(0, 0);
    app->Backend().SetMaxFramesInFlight(state.range(0) ? GlBackend::kFramesInFlight : 0);
    app->RunFrames(3);
    const double before = ResidentMb();
    double peak = before;
    for (auto _ : state) {
        for (int i = 0; i < 600; ++i) {
            app->RunFrames(1);
            peak = std::max(peak, ResidentMb());
        }
    }
    app->Backend().SetMaxFramesInFlight(GlBackend::kFramesInFlight);
    app->RunFrames(3); // drains the queue before the next run measures
    state.counters["rss_growth_mb"] = peak - before;
    state.counters["frames_in_flight"] = static_cast<double>(app->Backend().FramesInFlight());
}
BENCHMARK(BM_OffscreenFrameMemory)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Log::SetStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
