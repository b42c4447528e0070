#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {
class MeshRenderer;
class Material;
} // namespace engine

// The level scene's road materials: chart colour n selects entry n - 1.
class ModifyColorManager : public engine::Component {
public:
    std::vector<std::string> m_roadMaterials; // material asset names

    static ModifyColorManager* Instance() { return s_instance; }
    const std::vector<std::shared_ptr<engine::Material>>& RoadMaterials() const { return m_materials; }

    // Puts road material color - 1 on the renderer; a colour outside the list keeps the template's
    // material and logs.
    static void ApplyRoadMaterial(int32_t color, engine::MeshRenderer* renderer);

    void Fields(engine::FieldVisitor& v) override { v("m_roadMaterials", m_roadMaterials); }
    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<std::shared_ptr<engine::Material>> m_materials;
    static inline ModifyColorManager* s_instance = nullptr;
};
