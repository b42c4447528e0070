/*
 * Merges in two stages: meshes are first grouped by material name and each group becomes a child
 * of a new "Combine" object, then mergeAll folds those children into one mesh on "Combine" itself.
 * Sources are collected before "Combine" exists, so the result never feeds back into the merge.
 * With no meshes to merge, an empty "Combine" is still returned.
 */
#include "game/level/MergeUtils.h"

#include <map>

#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace TernGameLibs {

engine::GameObject* MergeUtils::MergeMesh(engine::GameObject* parent, bool mergeAll, bool deleteChildren,
                                          bool mergeSubMeshes) {
    if (!parent) return nullptr;
    engine::World& world = parent->GetWorld();
    // Meshes by material name, with the material and each mesh's place relative to the parent.
    struct Group {
        std::shared_ptr<engine::Material> material;
        std::vector<engine::Mesh::MergePart> parts;
    };
    // An ordered map, so the groups, and with them the sub-meshes of the mergeAll stage, come out
    // sorted by material name.
    std::map<std::string, Group> groups;
    std::vector<engine::MeshRenderer*> renderers;
    parent->GetComponentsInChildren(renderers, true);
    const glm::mat4 toParent = parent->GetTransform().WorldToLocal();
    for (engine::MeshRenderer* r : renderers) {
        const auto& mesh = r->GetMesh();
        if (!mesh) continue;
        std::shared_ptr<engine::Material> material = r->SharedMaterialPtr();
        // The name alone decides the group: different materials with the same name share one, and
        // the first non-null material is used for all. Meshes without a material go under
        // "Default".
        std::string name = material ? material->Name() : std::string("Default");
        Group& g = groups[name];
        if (!g.material) g.material = material;
        // Goes from mesh space to world, then into the parent's space. With no rotation or scale,
        // a mesh at world x 12 under a parent at x 10 lands at x 2.
        g.parts.push_back({mesh, toParent * r->GetTransform().LocalToWorld(), -1});
    }

    engine::GameObject* combine = world.CreateObject("Combine", &parent->GetTransform());
    std::vector<engine::GameObject*> perMaterial;
    for (auto& [name, g] : groups) {
        engine::GameObject* child = world.CreateObject(name, &combine->GetTransform());
        auto* r = child->AddComponent<engine::MeshRenderer>();
        r->SetMesh(engine::Mesh::Merge(g.parts, mergeSubMeshes));
        r->SetSharedMaterial(g.material);
        r->castShadow = false;
        perMaterial.push_back(child);
    }
    if (mergeAll && !perMaterial.empty()) {
        std::vector<engine::Mesh::MergePart> parts;
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (engine::GameObject* child : perMaterial) {
            auto* r = child->GetComponent<engine::MeshRenderer>();
            // The identity matrix is enough because the first stage already moved the vertices
            // into the shared space.
            parts.push_back({r->GetMesh(), glm::mat4(1.f), -1});
            materials.push_back(r->SharedMaterialPtr());
            world.Destroy(child);
        }
        auto* r = combine->AddComponent<engine::MeshRenderer>();
        r->SetMesh(engine::Mesh::Merge(parts, false)); // one sub-mesh per former child
        if (!materials.empty()) r->SetSharedMaterial(materials.front());
        // Parts and materials were filled in the same loop, so entry i here belongs to sub-mesh i.
        r->SetSubMeshMaterials(materials);
        r->castShadow = false;
    }
    if (deleteChildren) {
        engine::Transform::ChildList children = parent->GetTransform().Children();
        // "Combine" is a child of parent too and has to be skipped, or the result would go with
        // the sources.
        for (engine::Transform* c : children)
            if (c->GetGameObject() != combine) world.Destroy(c->GetGameObject());
    }
    return combine;
}

} // namespace TernGameLibs
