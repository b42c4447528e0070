/*
 * Flattens a world into arrays a backend can draw from without touching the scene. Build clears
 * everything, then runs BuildPass once per camera in depth order; each pass appends to the shared
 * arrays and keeps only its own ranges of batches and dynamic draws. Meshes are culled, given a
 * sort key and merged into instanced batches, while trails and particles become triangles built
 * for that camera. Batches hold plain mesh pointers, so the meshes must outlive the use of the
 * list.
 */
#include "engine/render/RenderList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/device/Screen.h"
#include "engine/render/ComponentList.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

// The additive shader decides before the transparency flag is looked at.
BlendMode BlendOf(const Material& m) {
    if (m.Shader() == ShaderKind::Additive) return BlendMode::Additive;
    return m.Transparent() ? BlendMode::Alpha : BlendMode::Opaque;
}

BlendMode BlendOf(ParticleBlend b) {
    return b == ParticleBlend::Alpha ? BlendMode::Alpha : BlendMode::Additive;
}

// Layers outside 0 to 31 have no bit in the mask and are shown to every camera; testing them first
// also avoids an invalid shift. Mask 5 shows layers 0 and 2.
bool InMask(int mask, int layer) {
    return layer < 0 || layer > 31 || (static_cast<uint32_t>(mask) >> layer) & 1u;
}

} // namespace

// Clearing the vectors keeps their memory for the next frame. Build starts with this, overlay
// included, so overlay content has to be added after Build.
void RenderList::Clear() {
    passes.clear();
    batches.clear();
    instances.clear();
    dynamics.clear();
    dynamicVertices.clear();
    overlay.Clear();
    stats = RenderStats{};
}

void RenderList::Build(World& world) {
    Clear();
    // The drawable: what the overlay covers, also when no camera draws (menus over nothing).
    screenSize = {std::max(1, Screen::Width()), std::max(1, Screen::Height())};
    std::vector<Camera*> cameras;
    // The component lists span worlds, so every walk in this code filters by world.
    for (Camera* c : ComponentList<Camera>::Instance().Items())
        if (&c->GetWorld() == &world) cameras.push_back(c);
    // Stable, so cameras of equal depth keep their list order and do not swap between frames.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* c : cameras)
        BuildPass(world, *c);
    stats.cameras = static_cast<int>(passes.size());
    stats.batches = static_cast<int>(batches.size());
    stats.instances = static_cast<int>(instances.size());
    stats.dynamicDraws = static_cast<int>(dynamics.size());
}

void RenderList::BuildPass(World& world, Camera& camera) {
    CameraPass pass;
    pass.view = camera.ViewMatrix();
    pass.projection = camera.ProjectionMatrix();
    pass.position = camera.GetTransform().GetPosition();
    pass.pixelRect = camera.PixelRect();
    pass.clear = camera.clearFlags;
    pass.clearColor = camera.backgroundColor;
    // Environment and light: the ones in this world (the current world may be another in tests).
    {
        const auto& envs = ComponentList<Environment>::Instance().Items();
        // Searched from the back, so the last environment in the list wins, whereas for lights
        // below the first one does.
        for (size_t i = envs.size(); i-- > 0;)
            if (&envs[i]->GetWorld() == &world) {
                pass.environment = envs[i]->settings;
                break;
            }
        pass.lightColor = glm::vec3(0.f);
        for (Light* l : ComponentList<Light>::Instance().Items())
            if (&l->GetWorld() == &world) {
                pass.lightDirection = glm::normalize(l->Direction());
                pass.lightColor = glm::vec3(l->color) * l->intensity;
                break;
            }
    }
    const Frustum frustum = Frustum::FromMatrix(pass.projection * pass.view);
    const int mask = camera.cullingMask;

    m_keys.clear();
    m_unsorted.clear();
    const auto& renderers = ComponentList<MeshRenderer>::Instance().Items();
    stats.renderers += static_cast<int>(renderers.size());
    for (MeshRenderer* r : renderers) {
        GameObject* go = r->GetGameObject();
        if (&go->GetWorld() != &world || !InMask(mask, go->GetLayer())) continue;
        const Mesh* mesh = r->GetMesh().get();
        if (!mesh) continue;
        const glm::mat4& model = go->GetTransform().LocalToWorld();
        // The bounds are moved into world space because the frustum comes from projection times
        // view and is in world space too.
        if (!frustum.Intersects(mesh->GetBounds().Transformed(model))) continue;
        ++stats.visible;
        const Material& main = r->DrawMaterial();
        const size_t subs = mesh->SubMeshCount();
        // The sub-mesh index must fit the low 8 bits of the key. Stopping at 255 also keeps 0xff
        // out of that byte, which the batch loop below relies on.
        for (size_t s = 0; s < subs && s < 255; ++s) {
            // A sub-mesh without a material of its own falls back to the renderer's main one.
            const Material& m = s < r->SubMeshMaterials().size() && r->SubMeshMaterials()[s]
                                    ? *r->SubMeshMaterials()[s]
                                    : main;
            const BlendMode blend = BlendOf(m);
            InstanceData d;
            d.model = model;
            d.color = m.Shader() == ShaderKind::Lit ? m.Albedo() : m.Albedo() * m.Tint();
            d.emission = m.Emission();
            // Opaque before blended; then by shader, mesh and sub-mesh, so equal draws are neighbours.
            const uint64_t key = (uint64_t(blend) << 60) | (uint64_t(m.Shader()) << 56) |
                                 (uint64_t(mesh->Id() & 0xffffffffu) << 8) | uint64_t(s);
            // The key holds blend in bits 60 to 63, shader in 56 to 59, mesh id in 8 to 39 and
            // sub-mesh in 0 to 7. An alpha material sets bit 60 and so sorts after all opaque
            // ones. The index lets the sort move small records instead of whole matrices.
            m_keys.push_back({key, static_cast<uint32_t>(m_unsorted.size()), mesh});
            m_unsorted.push_back(d);
        }
    }
    // std::sort may reorder equal keys, so the index breaks ties and instances keep the order they
    // were found in.
    std::sort(m_keys.begin(), m_keys.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    pass.firstBatch = static_cast<uint32_t>(batches.size());
    // No real key has all bits set, so the first item always opens a batch and batches.back()
    // below is valid.
    uint64_t last = ~0ull;
    for (const Keyed& k : m_keys) {
        if (k.key != last) {
            DrawBatch b;
            b.mesh = k.mesh;
            b.subMesh = static_cast<uint32_t>(k.key & 0xff);
            b.shader = static_cast<ShaderKind>((k.key >> 56) & 0xf);
            b.blend = static_cast<BlendMode>((k.key >> 60) & 0xf);
            b.firstInstance = static_cast<uint32_t>(instances.size());
            batches.push_back(b);
            last = k.key;
        }
        // Copied in sorted order so that a batch is one unbroken run: three objects with the same
        // key give one batch with instanceCount 3.
        instances.push_back(m_unsorted[k.index]);
        ++batches.back().instanceCount;
    }
    pass.batchCount = static_cast<uint32_t>(batches.size()) - pass.firstBatch;

    // Particles and trails: one draw per shape and blend for the whole camera.
    BillboardView view;
    const Transform& ct = camera.GetTransform();
    view.position = pass.position;
    view.right = ct.Right();
    view.up = ct.Up();
    view.forward = ct.Forward();
    // Zero stands for an orthographic camera, which has no view angle; a field of view of 60
    // degrees gives about 0.577.
    view.tanHalfFov = camera.orthographic ? 0.f : std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    view.time = world.Time().time;
    pass.firstDynamic = static_cast<uint32_t>(dynamics.size());
    // This order is the draw order: ribbons before discs and, within each, alpha before additive.
    // A camera gets at most four dynamic draws.
    for (DynamicDraw::Shape shape : {DynamicDraw::Shape::Ribbon, DynamicDraw::Shape::Disc})
        for (BlendMode blend : {BlendMode::Alpha, BlendMode::Additive}) {
            DynamicDraw d;
            d.shape = shape;
            d.blend = blend;
            // Taken before anything is appended, so the count below is just the growth of the
            // array. The sprites face this camera, so another camera needs its own vertices.
            d.firstVertex = static_cast<uint32_t>(dynamicVertices.size());
            if (shape == DynamicDraw::Shape::Disc) {
                for (ParticleSystem* p : ComponentList<ParticleSystem>::Instance().Items()) {
                    if (&p->GetWorld() != &world || BlendOf(p->blend) != blend) continue;
                    if (!InMask(mask, p->GetGameObject()->GetLayer())) continue;
                    stats.particles += p->ParticleCount();
                    p->GetMaterial();
                    p->AppendVertices(view, dynamicVertices);
                }
            } else {
                for (TrailRenderer* t : ComponentList<TrailRenderer>::Instance().Items()) {
                    if (&t->GetWorld() != &world || BlendOf(t->blend) != blend) continue;
                    if (!InMask(mask, t->GetGameObject()->GetLayer())) continue;
                    t->AppendVertices(view, dynamicVertices);
                }
            }
            d.vertexCount = static_cast<uint32_t>(dynamicVertices.size()) - d.firstVertex;
            // Combinations that produced no vertices are dropped, so the backend gets no empty
            // draws.
            if (d.vertexCount > 0) dynamics.push_back(d);
        }
    pass.dynamicCount = static_cast<uint32_t>(dynamics.size()) - pass.firstDynamic;
    passes.push_back(pass);
}

} // namespace engine
