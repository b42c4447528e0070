/*
 * Gives road tiles their material by colour number. Awake loads the named materials and claims the
 * shared instance if none is set, and ApplyRoadMaterial reads from that instance. On failure it
 * logs an error and leaves the tile as it was.
 */
#include "game/level/ModifyColorManager.h"

#include "engine/render/Material.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "game/shell/GameLog.h"

using TernGameLibs::GameLog;

void ModifyColorManager::Awake() {
    if (!s_instance) s_instance = this;
    m_materials.clear();
    for (const std::string& name : m_roadMaterials) {
        auto m = engine::MaterialLibrary::Get(name);
        if (!m) GameLog::Error("road material missing: " + name);
        // A missing material still takes its slot as null, so later colours keep their numbers.
        m_materials.push_back(m);
    }
}

void ModifyColorManager::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

void ModifyColorManager::ApplyRoadMaterial(int32_t color, engine::MeshRenderer* renderer) {
    if (!renderer) return;
    ModifyColorManager* holder = s_instance;
    if (!holder) {
        GameLog::Error("no road materials in the level scene; the tile keeps its material");
        return;
    }
    const auto& list = holder->m_materials;
    // Colours count from 1: with 5 materials, 1 picks index 0, while 0 and 6 are refused.
    if (color < 1 || static_cast<size_t>(color) > list.size() || !list[static_cast<size_t>(color - 1)]) {
        GameLog::Error("road colour {0} is outside the {1} road materials; the tile keeps its material",
                       color, list.size());
        return;
    }
    renderer->SetSharedMaterial(list[static_cast<size_t>(color - 1)]);
}
