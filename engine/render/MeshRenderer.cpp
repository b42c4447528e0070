/*
 * Turns a renderer's template fields into a mesh and a material, each looked up in its library
 * when first needed. A resolved flag records that the lookup was made, even when it found nothing,
 * so it is not repeated on every draw. Writes through GetMaterial go to a private copy, which
 * DrawMaterial prefers to the shared material and then the default. The renderer is in the
 * component list only between OnEnable and OnDisable.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/ComponentList.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshLibrary.h"

namespace engine {

// Pointers and resolved flags are copied together, so a copy of a prepared template skips both
// lookups. The list slot starts fresh, as the copy has not joined the list.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other), castShadow(other.castShadow), m_meshName(other.m_meshName),
      m_meshParams(other.m_meshParams), m_materialName(other.m_materialName),
      m_shaderName(other.m_shaderName), m_color(other.m_color), m_emission(other.m_emission),
      m_tint(other.m_tint), m_transparent(other.m_transparent), m_mesh(other.m_mesh),
      m_meshResolved(other.m_meshResolved), m_shared(other.m_shared),
      m_materialResolved(other.m_materialResolved), m_subMaterials(other.m_subMaterials) {
    // A copied renderer gets a copy of the own material too, never a second owner of it.
    if (other.m_instance) m_instance = std::make_shared<Material>(*other.m_instance);
}

void MeshRenderer::Fields(FieldVisitor& v) {
    v("mesh", m_meshName);
    v("meshParams", m_meshParams);
    v("material", m_materialName);
    v("shader", m_shaderName);
    v("color", m_color);
    v("emission", m_emission);
    v("tint", m_tint);
    v("transparent", m_transparent);
    v("castShadow", castShadow);
}

void MeshRenderer::Awake() {
    ResolveMaterial();
}

void MeshRenderer::OnEnable() {
    ComponentList<MeshRenderer>::Instance().Add(this);
}

MeshRenderer::~MeshRenderer() {
    // Repeats the removal in OnDisable, so a renderer destroyed while still enabled leaves no
    // dangling entry.
    ComponentList<MeshRenderer>::Instance().Remove(this);
}

void MeshRenderer::OnDisable() {
    ComponentList<MeshRenderer>::Instance().Remove(this);
}

void MeshRenderer::ResolveMesh() {
    m_meshResolved = true;
    if (!m_meshName.empty()) m_mesh = MeshLibrary::Get(m_meshName, m_meshParams);
}

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> mesh) {
    m_mesh = std::move(mesh);
    m_meshResolved = true;
}

void MeshRenderer::SetMesh(const std::string& primitive, const std::vector<float>& params) {
    m_meshName = primitive;
    m_meshParams = params;
    // Only the request is stored; the next GetMesh does the lookup.
    m_meshResolved = false;
}

void MeshRenderer::ResolveMaterial() {
    if (m_materialResolved) return;
    // Set before the work because GetMaterial below calls this method again; with the flag still
    // false the two would recurse without end.
    m_materialResolved = true;
    const bool anyColour = m_color.a >= 0.f || m_emission.a >= 0.f || m_tint.a >= 0.f;
    if (!m_materialName.empty()) {
        m_shared = MaterialLibrary::Get(m_materialName);
        if (!m_shared) return;
        if (anyColour) {
            // Per-renderer colours over an asset: this renderer's own copy carries them.
            Material* own = GetMaterial();
            if (m_color.a >= 0.f) own->SetColor("_Color", m_color);
            if (m_emission.a >= 0.f) own->SetColor("_EmissionColor", m_emission);
            if (m_tint.a >= 0.f) own->SetColor("_TintColor", m_tint);
        }
        return;
    }
    // Leaving m_shared null here makes DrawMaterial use the default.
    if (m_shaderName.empty() && !anyColour) return;
    ShaderKind kind = ShaderKind::Lit;
    if (!m_shaderName.empty()) {
        if (auto k = Material::ShaderFromName(m_shaderName))
            kind = *k;
        else
            Log::Warn("MeshRenderer on " + (GetGameObject() ? GetGameObject()->GetName() : std::string("?")) +
                      ": unknown shader " + m_shaderName + "; lit is used");
    }
    auto inlineMaterial =
        std::make_shared<Material>(GetGameObject() ? GetGameObject()->GetName() : "inline", kind);
    inlineMaterial->SetTransparent(m_transparent);
    if (m_color.a >= 0.f) inlineMaterial->SetColor("_Color", m_color);
    if (m_emission.a >= 0.f) inlineMaterial->SetColor("_EmissionColor", m_emission);
    if (m_tint.a >= 0.f) inlineMaterial->SetColor("_TintColor", m_tint);
    m_shared = std::move(inlineMaterial);
}

Material* MeshRenderer::GetSharedMaterial() {
    ResolveMaterial();
    return m_shared.get();
}

const std::shared_ptr<Material>& MeshRenderer::SharedMaterialPtr() {
    ResolveMaterial();
    return m_shared;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    // Marks the material as resolved so that a later lookup does not replace the assigned one with
    // the template's.
    m_materialResolved = true;
    m_shared = std::move(material);
    // DrawMaterial checks the own copy first, so keeping it would hide the new material.
    m_instance.reset();
}

Material* MeshRenderer::GetMaterial() {
    ResolveMaterial();
    if (!m_instance) {
        // The default is copied too, because writing to it directly would recolour every renderer
        // that falls back to it.
        m_instance = std::make_shared<Material>(m_shared ? *m_shared : *MaterialLibrary::Default());
        m_instance->SetName(m_instance->Name() + " (Instance)");
    }
    return m_instance.get();
}

const Material& MeshRenderer::DrawMaterial() {
    if (m_instance) return *m_instance;
    ResolveMaterial();
    if (m_shared) return *m_shared;
    return *MaterialLibrary::Default();
}

} // namespace engine
