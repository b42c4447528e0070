/*
 * Fills a small world with renderers, particles and trails, has RenderList::Build turn it into
 * passes, batches and instances, and checks the counts and colours that come out. The fixture is
 * made anew for each test, so the world and the list start empty. Its helpers only create objects;
 * the checks read the result of the last Build, so a change to the world shows up only after
 * another one.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/DemoScene.h"

using namespace engine;

namespace {
struct RenderListTest : ::testing::Test {
    Camera* MakeCamera() {
        GameObject* go = world.CreateObject("cam");
        go->GetTransform().SetLocalPosition({0, 4.2f, -6.4f});
        go->GetTransform().SetLocalEulerAngles({24, 0, 0});
        Camera* c = go->AddComponent<Camera>();
        c->SetTargetSize(540, 960);
        return c;
    }
    // The material is taken as a shared pointer and moved on to the renderer, so a caller that
    // passes the same pointer several times gets boxes that share one material.
    MeshRenderer* MakeBox(glm::vec3 pos, std::shared_ptr<Material> m, const char* mesh = "box") {
        GameObject* go = world.CreateObject("box");
        go->GetTransform().SetLocalPosition(pos);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMesh(mesh);
        r->SetSharedMaterial(std::move(m));
        return r;
    }
    World world;
    RenderList list;
};
} // namespace

TEST_F(RenderListTest, ARoadOfTwoThousandTilesIsAFewInstancedDraws) {
    // Each of the 2000 tiles brings three renderers, itself and two strips, which gives the 6000
    // counted below.
    auto tiles = tt::test::DemoScene::BuildRoad(world, 2000, 6.f, 8);
    MakeCamera();
    // A stepped-on tile dims its own material copy; it must not leave the batch.
    Material* dimmed = tiles[3]->GetComponent<MeshRenderer>()->GetMaterial();
    // The search at the end compares with == against these same numbers, so the colour has to
    // reach the instance unchanged. It also needs tile 3 to be in view, because a culled tile
    // leaves no instance.
    dimmed->SetColor("_Color", glm::vec4(0.25f, 0.5f, 0.125f, 1.f));
    list.Build(world);

    ASSERT_EQ(list.passes.size(), 1u);
    EXPECT_EQ(list.stats.renderers, 6000) << "tiles and two strips each";
    EXPECT_EQ(list.stats.batches, 2) << "one batch for the tiles in 8 colours, one for the strips";
    EXPECT_LE(list.stats.DrawCalls(), 30);
    EXPECT_LT(list.stats.visible, 6000) << "tiles past the far plane are culled";
    EXPECT_GT(list.stats.visible, 300);
    EXPECT_EQ(list.stats.instances, list.stats.visible);

    bool foundDimmed = false;
    for (const InstanceData& d : list.instances)
        foundDimmed = foundDimmed || d.color == glm::vec4(0.25f, 0.5f, 0.125f, 1.f);
    EXPECT_TRUE(foundDimmed) << "the own copy's colour travels with the instance";
}

TEST_F(RenderListTest, CullingDropsWhatIsBehindOrOutsideTheMask) {
    MakeCamera();
    auto m = std::make_shared<Material>("m");
    MakeBox({0, 0, 10}, m);
    MakeBox({0, 0, -30}, m);  // behind the camera
    MakeBox({500, 0, 10}, m); // far off to the side
    MeshRenderer* hidden = MakeBox({0, 1, 10}, m);
    hidden->GetGameObject()->SetLayer(5);
    // Clears only bit 5, so the camera skips layer 5 and still sees the boxes on layer 0. Of the
    // four boxes just the first is left.
    world.Find("cam")->GetComponent<Camera>()->cullingMask = ~(1 << 5);
    list.Build(world);
    EXPECT_EQ(list.stats.visible, 1);

    hidden->GetGameObject()->SetLayer(0);
    MeshRenderer* off = MakeBox({0, 2, 10}, m);
    off->SetEnabled(false);
    // The second Build replaces the first result instead of adding to it: the first box and the
    // one moved back to layer 0 make 2.
    list.Build(world);
    EXPECT_EQ(list.stats.visible, 2) << "a disabled renderer is not drawn";
}

TEST_F(RenderListTest, BlendedDrawsComeAfterOpaqueOnesAndKeepTheirColours) {
    MakeCamera();
    auto glow = std::make_shared<Material>("glow", ShaderKind::Additive);
    glow->SetColor("_TintColor", {0.5f, 0.5f, 0.5f, 1.f});
    glow->SetColor("_Color", {1.f, 0.f, 1.f, 1.f});
    auto glass = std::make_shared<Material>("glass", ShaderKind::Unlit);
    glass->SetTransparent(true);
    auto solid = std::make_shared<Material>("solid");
    // The boxes are made in the order additive, alpha, opaque, the reverse of what is expected, so
    // creation order alone could not satisfy the checks.
    MakeBox({0, 0, 10}, glow, "sphere");
    MakeBox({1, 0, 10}, glass);
    MakeBox({2, 0, 10}, solid, "roundedBox");
    list.Build(world);
    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_EQ(list.batches[0].blend, BlendMode::Opaque);
    EXPECT_EQ(list.batches[1].blend, BlendMode::Alpha);
    EXPECT_EQ(list.batches[2].blend, BlendMode::Additive);
    // Worked per channel: (1, 0, 1, 1) x (0.5, 0.5, 0.5, 1) = (0.5, 0, 0.5, 1). The batch finds
    // its instances through firstInstance, an index into the list's shared array.
    EXPECT_EQ(list.instances[list.batches[2].firstInstance].color, glm::vec4(0.5f, 0.f, 0.5f, 1.f))
        << "additive colour is _Color x _TintColor";
}

TEST_F(RenderListTest, ParticlesAndTrailsShareOneDrawPerKind) {
    MakeCamera();
    for (int i = 0; i < 3; ++i) {
        GameObject* go = world.CreateObject("fx");
        go->GetTransform().SetLocalPosition({float(i), 0, 10});
        auto* p = go->AddComponent<ParticleSystem>();
        // With the rate at zero Emit is the only source, so the total is 3 x 10 = 30.
        p->rateOverTime = 0;
        p->Emit(10);
        auto* t = go->AddComponent<TrailRenderer>();
        t->Sample(0.0);
        go->GetTransform().SetLocalPosition({float(i), 1, 10});
        // The object moved up by one unit between the two samples, so each trail has two points
        // and one segment to draw.
        t->Sample(0.1);
    }
    list.Build(world);
    EXPECT_EQ(list.stats.particles, 30);
    EXPECT_EQ(list.stats.dynamicDraws, 2) << "one for the additive trails, one for the additive particles";
    size_t vertices = 0;
    for (const DynamicDraw& d : list.dynamics)
        vertices += d.vertexCount;
    // Six vertices for each of the 30 particles and six for each of the three trail segments: 180
    // + 18 = 198.
    EXPECT_EQ(vertices, 30u * 6 + 3u * 6);
}

TEST_F(RenderListTest, NoCameraNoPasses) {
    MakeBox({0, 0, 0}, std::make_shared<Material>("m"));
    list.Build(world);
    EXPECT_TRUE(list.passes.empty());
    EXPECT_EQ(list.stats.DrawCalls(), 0);
}
