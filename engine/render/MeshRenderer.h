#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/ComponentList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// Draws a mesh with a material. Template fields:
//   "mesh"        primitive name: "box", "roundedBox", "sphere", "capsule", "cylinder", "plane", "flag"
//   "meshParams"  the primitive's parameters (see Primitives.h), e.g. [0.15, 3, 2.4, 0.36, 2.4] for a
//                 2.4 x 0.36 x 2.4 roundedBox with edges of radius 0.15
//   "material"    a material asset name (assets/Materials/<name>.json); when empty the renderer makes an
//                 inline material from "shader" (lit, unlit or additive; default lit) and the colours below
//   "color", "emission", "tint"  per-renderer "_Color", "_EmissionColor", "_TintColor"; with an asset
//                 material they are written to the renderer's own copy, so the asset stays as it is
//   "transparent" alpha blending for an inline material
//   "castShadow"  kept for content; the renderer draws no shadows yet
//
// GetSharedMaterial() is the material as assigned (possibly shared by many renderers); GetMaterial()
// gives this renderer's own instance, copied from the shared one on first use.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other);

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    // A template's renderer finds its mesh and material once; its instances copy them.
    void PrepareTemplate() override {
        ResolveMesh();
        ResolveMaterial();
    }
    void OnEnable() override;
    void OnDisable() override;
    ~MeshRenderer() override;

    const std::shared_ptr<const Mesh>& GetMesh() {
        if (!m_meshResolved) ResolveMesh();
        return m_mesh;
    }
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    // By primitive name; the mesh is built once and shared.
    void SetMesh(const std::string& primitive, const std::vector<float>& params = {});

    Material* GetSharedMaterial();
    const std::shared_ptr<Material>& SharedMaterialPtr();
    // Assigns a shared material and drops this renderer's own copy.
    void SetSharedMaterial(std::shared_ptr<Material> material);
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
    // This renderer's own material instance.
    Material* GetMaterial();
    bool HasOwnMaterial() const { return static_cast<bool>(m_instance); }
    // The material drawn this frame: the own copy when there is one, else the shared one, else the default.
    const Material& DrawMaterial();

    // One material per sub-mesh of a merged mesh; sub-meshes past the list use the main material.
    void SetSubMeshMaterials(std::vector<std::shared_ptr<Material>> materials) {
        m_subMaterials = std::move(materials);
    }
    const std::vector<std::shared_ptr<Material>>& SubMeshMaterials() const { return m_subMaterials; }

    bool castShadow = true;

private:
    friend class ComponentList<MeshRenderer>;
    void ResolveMaterial();
    void ResolveMesh();

    std::string m_meshName;
    std::vector<float> m_meshParams;
    std::string m_materialName;
    std::string m_shaderName;
    glm::vec4 m_color{-1.f}, m_emission{-1.f}, m_tint{-1.f}; // negative alpha: not set
    bool m_transparent = false;

    std::shared_ptr<const Mesh> m_mesh;
    bool m_meshResolved = false;
    std::shared_ptr<Material> m_shared;
    std::shared_ptr<Material> m_instance;
    bool m_materialResolved = false;
    std::vector<std::shared_ptr<Material>> m_subMaterials;
    ListSlot m_listSlot;
};

} // namespace engine
