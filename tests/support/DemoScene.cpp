/*
 * Assembles a demo scene in code: Build fills the given World with lights, road, decorations,
 * runner and camera, and hands back pointers to the parts a caller may want to drive. BuildRoad
 * can also be run alone. Positions come from indices through LaneX, with no random numbers, so the
 * same arguments give the same layout. The forward motion comes from DemoMover on the runner's
 * rig; body, burst and camera are children of that rig and travel with it.
 */
#include "tests/support/DemoScene.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

namespace tt::test {
using namespace engine;
namespace {

// Moves the runner forward and bobs it, so the trail and the camera have something to follow.
class DemoMover : public Component {
public:
    // Units per second along Z; Build replaces the default with its own argument.
    float speed = 10.f;
    void Update() override {
        // The bob is worked out from absolute time, so its height does not depend on the frame
        // rate. Forward motion is summed from deltaTime instead: at speed 10, a frame of 0.02 s
        // adds 0.2 to z.
        const double t = GetWorld().Time().time;
        Transform& tr = GetTransform();
        glm::vec3 p = tr.GetLocalPosition();
        p.z += speed * static_cast<float>(GetWorld().Time().deltaTime);
        tr.SetLocalPosition(p);
        // The rig keeps its height and x, and just this child bobs, so the camera, a sibling of
        // the body, does not shake. Without a child of that name the rig still moves forward.
        if (GameObject* body = GetGameObject()->FindChild("Body")) {
            glm::vec3 b = body->GetTransform().GetLocalPosition();
            // The absolute value turns the sine into bounces between 0.55 and 1.05, one every
            // pi/5, about 0.63 s. The sway below runs from -0.6 to 0.6 over about 3.14 s; z is
            // left as it was.
            b.y = 0.55f + 0.5f * std::abs(static_cast<float>(std::sin(t * 5.0)));
            b.x = 0.6f * static_cast<float>(std::sin(t * 2.0));
            body->GetTransform().SetLocalPosition(b);
        }
    }
};

// The default emission is black with alpha 1, so a material glows only when the caller passes a
// colour.
std::shared_ptr<Material> MakeMaterial(const std::string& name, ShaderKind kind, glm::vec4 color,
                                       glm::vec4 emission = glm::vec4(0.f, 0.f, 0.f, 1.f)) {
    auto m = std::make_shared<Material>(name, kind);
    m->SetColor("_Color", color);
    m->SetColor("_EmissionColor", emission);
    return m;
}

// Creates one object with a mesh. Position, scale and angles are set as local values, so they are
// relative to `parent`; the meaning of `params` depends on the named mesh, and some callers pass
// an empty list.
GameObject* Piece(World& world, const std::string& name, Transform* parent, const char* mesh,
                  std::vector<float> params, std::shared_ptr<Material> material, glm::vec3 pos,
                  glm::vec3 scale, glm::vec3 euler = glm::vec3(0.f)) {
    GameObject* go = world.CreateObject(name, parent);
    go->GetTransform().SetLocalPosition(pos);
    go->GetTransform().SetLocalScale(scale);
    go->GetTransform().SetLocalEulerAngles(euler);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetMesh(mesh, params);
    // Moves this function's own shared_ptr; the caller's copy stays valid, so one material can
    // serve many pieces.
    r->SetSharedMaterial(std::move(material));
    return go;
}

// Sideways offset of the road at tile `i`. The two sines keep it within -3 to 3, and LaneX(0) is
// 0, so the road starts under the runner, whose rig stays at x 0. Tiles, pillars, box and flag all
// use it to line up.
float LaneX(int i) {
    return 2.2f * std::sin(static_cast<float>(i) * 0.55f) + 0.8f * std::sin(static_cast<float>(i) * 1.7f);
}

} // namespace

const std::vector<glm::vec4>& DemoScene::RoadColours() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. Build takes entry 1 for the burst, so the order matters there too.
    static const std::vector<glm::vec4> colours = {
        {0.98f, 0.34f, 0.62f, 1.f}, // pink
        {0.22f, 0.82f, 0.96f, 1.f}, // cyan
        {1.00f, 0.80f, 0.28f, 1.f}, // amber
        {0.62f, 0.44f, 1.00f, 1.f}, // violet
        {0.34f, 0.94f, 0.62f, 1.f}, // mint
    };
    return colours;
}

std::vector<GameObject*> DemoScene::BuildRoad(World& world, int count, float spacing, int colours) {
    std::vector<std::shared_ptr<Material>> road;
    const auto& palette = RoadColours();
    // At least one material is made even for `colours` of 0 or less, because the tile loop takes
    // an index modulo road.size().
    for (int c = 0; c < std::max(1, colours); ++c) {
        // Beyond five colours the palette starts again: with 7, c = 5 gets pink once more, but as
        // a separate material named Road_6.
        glm::vec4 col = palette[static_cast<size_t>(c) % palette.size()];
        road.push_back(MakeMaterial("Road_" + std::to_string(c + 1), ShaderKind::Lit, col,
                                    glm::vec4(glm::vec3(col) * 0.22f, 1.f)));
    }
    auto strip =
        MakeMaterial("ObstacleRoad", ShaderKind::Lit, {0.16f, 0.11f, 0.26f, 1.f}, {0.20f, 0.02f, 0.10f, 1.f});
    GameObject* root = world.CreateObject("RouteParent");
    std::vector<GameObject*> tiles;
    // `count` must not be negative: as size_t it would become huge and reserve would throw. Zero
    // gives just the empty root and an empty result.
    tiles.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float x = LaneX(i), z = static_cast<float>(i) * spacing;
        // Names count from 1 and indices from 0, so road_1 is tile 0. With five materials tile 5
        // is pink again and shares its material with tile 0.
        GameObject* tile = Piece(world, "road_" + std::to_string(i + 1), &root->GetTransform(), "roundedBox",
                                 {0.16f, 3, 2.4f, 0.36f, 2.4f}, road[static_cast<size_t>(i) % road.size()],
                                 {x, 0.f, z}, glm::vec3(1.f));
        tiles.push_back(tile);
        // Strips sit 1.75 to either side of the tile's centre and 0.05 lower. Their names repeat
        // for every tile and they are not in the result, so a caller finds them through the root.
        for (float side : {-1.f, 1.f})
            Piece(world, side < 0 ? "obsroad_left" : "obsroad_right", &root->GetTransform(), "roundedBox",
                  {0.08f, 2, 0.7f, 0.2f, 2.4f}, strip, {x + side * 1.75f, -0.05f, z}, glm::vec3(1.f));
    }
    return tiles;
}

DemoScene::Built DemoScene::Build(World& world, float speed) {
    // Holds plain pointers and frees nothing; they are usable only while the objects in the world
    // exist.
    Built built;
    GameObject* env = world.CreateObject("Environment");
    env->AddComponent<Environment>();

    GameObject* sun = world.CreateObject("MainLight");
    sun->GetTransform().SetLocalEulerAngles({50.f, -35.f, 0.f});
    auto* light = sun->AddComponent<Light>();
    light->color = {1.f, 0.93f, 0.86f, 1.f};
    light->intensity = 1.05f;

    // With the default spacing of 6 the tiles run from z = 0 to 354, so at speed 10 the runner
    // reaches the last one after 35.4 s.
    built.tiles = BuildRoad(world, 60);
    // The tiles already run over have sunk and dimmed, as in play.
    for (int i = 0; i < 2; ++i) {
        Transform& t = built.tiles[static_cast<size_t>(i)]->GetTransform();
        t.SetLocalPosition(t.GetLocalPosition() + glm::vec3(0.f, -0.28f, 0.f));
        // Tiles 0, 5, 10 and so on were given the same material, so whether this dimming stays on
        // one tile depends on GetMaterial returning a material of the renderer's own.
        Material* m = built.tiles[static_cast<size_t>(i)]->GetComponent<MeshRenderer>()->GetMaterial();
        // Halves red, green and blue and keeps alpha: pink's 0.98 becomes 0.49.
        m->SetColor("_Color", m->GetColor("_Color") * glm::vec4(0.5f, 0.5f, 0.5f, 1.f));
        m->SetColor("_EmissionColor", m->GetColor("_EmissionColor") * glm::vec4(0.5f, 0.5f, 0.5f, 1.f));
    }

    // Side decorations: glowing pillars below the road's edges.
    auto glowA =
        MakeMaterial("NoteA", ShaderKind::Lit, {0.30f, 0.22f, 0.60f, 1.f}, {0.28f, 0.16f, 0.62f, 1.f});
    auto glowB =
        MakeMaterial("NoteB", ShaderKind::Lit, {0.55f, 0.20f, 0.50f, 1.f}, {0.55f, 0.10f, 0.42f, 1.f});
    GameObject* notes = world.CreateObject("MusicNotes");
    // Pairs stand 12 apart, twice the tile spacing, so pair k is level with tile 2k; hence LaneX(k
    // * 2). Half of that offset lets them follow the bends more gently than the road.
    for (int k = 0; k < 30; ++k)
        for (float side : {-1.f, 1.f}) {
            // Height between 1.2 and 2.1. Adding `side` shifts the sine so that left and right
            // differ; at k = 0 both come to about 1.96.
            const float h = 1.2f + 0.9f * std::abs(std::sin(static_cast<float>(k) * 1.3f + side));
            // Centre and Y scale both use h * 0.5, which keeps the foot at -2 for a mesh two units
            // tall.
            Piece(world, "note", &notes->GetTransform(), "cylinder", {}, k % 2 ? glowA : glowB,
                  {side * 6.3f + LaneX(k * 2) * 0.5f, -2.f + h * 0.5f, static_cast<float>(k) * 12.f},
                  {0.5f, h * 0.5f, 0.5f});
            // The cap takes the other glow colour, and its centre is 0.3, half its scale, above -2
            // + h.
            Piece(world, "noteCap", &notes->GetTransform(), "sphere", {}, k % 2 ? glowB : glowA,
                  {side * 6.3f + LaneX(k * 2) * 0.5f, -2.f + h + 0.3f, static_cast<float>(k) * 12.f},
                  glm::vec3(0.6f));
        }

    // A box and a flag on the road ahead.
    auto gold = MakeMaterial("Box", ShaderKind::Lit, {1.f, 0.76f, 0.25f, 1.f}, {0.45f, 0.28f, 0.02f, 1.f});
    // Over tile 4. The 6 here and in flagAt repeats BuildRoad's default spacing and must change
    // with it.
    const glm::vec3 boxAt(LaneX(4), 0.85f, 4 * 6.f);
    Piece(world, "Box", nullptr, "roundedBox", {0.18f, 3}, gold, boxAt, glm::vec3(0.75f), {20.f, 45.f, 0.f});
    auto pole = MakeMaterial("Pole", ShaderKind::Lit, {0.85f, 0.85f, 0.9f, 1.f});
    auto cloth = MakeMaterial("Flag", ShaderKind::Lit, {1.f, 0.3f, 0.42f, 1.f}, {0.4f, 0.06f, 0.12f, 1.f});
    const glm::vec3 flagAt(LaneX(7) + 0.9f, 0.18f, 7 * 6.f);
    // An empty parent, so pole and cloth are placed relative to one point beside the centre of
    // tile 7.
    GameObject* flag = world.CreateObject("Flag");
    flag->GetTransform().SetLocalPosition(flagAt);
    Piece(world, "pole", &flag->GetTransform(), "cylinder", {}, pole, {0.f, 0.9f, 0.f}, {0.07f, 0.9f, 0.07f});
    Piece(world, "qizhi", &flag->GetTransform(), "flag", {1.f, 0.6f, 0.1f}, cloth, {0.03f, 1.45f, 0.f},
          glm::vec3(1.f), {0.f, -20.f, 0.f});

    // The runner: a rig that moves forward, carrying the character and the camera.
    GameObject* rig = world.CreateObject("Runner");
    rig->GetTransform().SetLocalPosition({0.f, 0.18f, 0.f});
    rig->AddComponent<DemoMover>()->speed = speed;
    built.runner = rig;
    // DemoMover looks this child up by the name "Body"; under another name the bob stops. Its
    // local x and y are overwritten on each update.
    GameObject* body = world.CreateObject("Body", &rig->GetTransform());
    auto skin = MakeMaterial("Runner", ShaderKind::Lit, {0.96f, 0.95f, 1.f, 1.f}, {0.10f, 0.10f, 0.16f, 1.f});
    auto visor = MakeMaterial("Visor", ShaderKind::Lit, {0.12f, 0.9f, 1.f, 1.f}, {0.1f, 0.6f, 0.8f, 1.f});
    Piece(world, "torso", &body->GetTransform(), "capsule", {}, skin, {0.f, 0.45f, 0.f},
          {0.5f, 0.36f, 0.42f});
    Piece(world, "head", &body->GetTransform(), "sphere", {}, skin, {0.f, 1.08f, 0.f}, glm::vec3(0.5f));
    Piece(world, "visor", &body->GetTransform(), "roundedBox", {0.06f, 3, 0.36f, 0.14f, 0.16f}, visor,
          {0.f, 1.1f, 0.2f}, glm::vec3(1.f));
    // `side` mirrors the limbs: arms at x -0.33 and 0.33, tilted by -18 and 18.
    for (float side : {-1.f, 1.f}) {
        Piece(world, "arm", &body->GetTransform(), "capsule", {}, skin, {side * 0.33f, 0.52f, 0.f},
              {0.14f, 0.2f, 0.14f}, {0.f, 0.f, side * 18.f});
        Piece(world, "leg", &body->GetTransform(), "capsule", {}, skin, {side * 0.13f, 0.05f, 0.f},
              {0.16f, 0.16f, 0.16f});
    }
    // On the body rather than the rig, so the trail shows the bounce and sway; its end colour has
    // alpha 0 and fades out.
    auto* trail = body->AddComponent<TrailRenderer>();
    trail->time = 0.35f;
    trail->startWidth = 0.45f;
    trail->endWidth = 0.05f;
    trail->startColor = {0.35f, 0.85f, 1.f, 0.85f};
    trail->endColor = {0.7f, 0.3f, 1.f, 0.f};

    // Child of the rig, not of the body, so the effect keeps its height while the character
    // bounces.
    GameObject* burstGo = world.CreateObject("HitEffect", &rig->GetTransform());
    burstGo->GetTransform().SetLocalPosition({0.f, 0.2f, 0.f});
    auto* burst = burstGo->AddComponent<ParticleSystem>();
    burst->looping = true;
    burst->duration = 0.45f;
    burst->rateOverTime = 0.f;
    burst->bursts = {0.f, 48.f};
    burst->startLifetime = {0.35f, 0.8f};
    burst->startSpeed = {2.5f, 5.5f};
    burst->startSize = {0.2f, 0.4f};
    burst->startColor = RoadColours()[1];
    burst->startColor2 = {1.f, 1.f, 1.f, 1.f};
    burst->colorOverLifetime = {{1.f, 1.f, 1.f, 1.f}, {1.f, 1.f, 1.f, 0.8f}, {1.f, 1.f, 1.f, 0.f}};
    burst->sizeOverLifetime = {1.f, 0.4f};
    burst->gravity = 0.8f;
    burst->shapeAngle = 55.f;
    burst->shapeRadius = 0.5f;
    burst->worldSpace = false;
    built.burst = burst;

    GameObject* camGo = world.CreateObject("Main Camera", &rig->GetTransform());
    camGo->SetTag("MainCamera");
    // Above and behind the rig, since the runner moves towards positive z.
    camGo->GetTransform().SetLocalPosition({0.f, 4.2f, -6.4f});
    camGo->GetTransform().SetLocalEulerAngles({24.f, 0.f, 0.f});
    built.camera = camGo->AddComponent<Camera>();
    built.camera->fieldOfView = 58.f;
    return built;
}

} // namespace tt::test
