/*
 * Builds road pieces and side decorations from templates that are kept after the first load. For a
 * road piece the caller sets a position with SetPos, then Generate loads the template if needed
 * and places a copy under the parent. MusicNoteGen makes one decoration row per call, a copy on
 * each edge, and its counters carry the place in the cycle and along the road to the next call.
 * Both caches belong to one world's serial and are filled again under another.
 */
#include "game/level/IObstacleGen.h"

#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "game/level/GameManager.h"
#include "game/level/SceneManager.h"
#include "game/level/SceneMusicNote.h"
#include "game/shell/GameLog.h"

// These strings are part of the template paths built by TemplatePath, so changing one changes
// which template is looked for.
const char* ObstacleTypeName(ObstacleType type) {
    switch (type) {
    case ObstacleType::SoundRoad:
        return "SoundRoad";
    case ObstacleType::ObstacleRoad:
        return "ObstacleRoad";
    case ObstacleType::ObstacleOverSide:
        return "ObstacleOverSide";
    case ObstacleType::Box:
        return "Box";
    case ObstacleType::Flag:
        return "Flag";
    }
    return "Unknown";
}

// Returns null, with obsList untouched, when there is no template or no copy could be made. The
// position is local to the parent and raised by GetObsHight: with the base value of 1, a y of 2
// becomes 3.
engine::GameObject* IObstacleGen::Generate(engine::Transform* parent,
                                           std::vector<engine::GameObject*>* obsList) {
    if (!LoadTemplate()) return nullptr;
    engine::GameObject* go =
        engine::World::Current()->Templates().Instantiate(*m_template, parent, m_templatePath);
    if (!go) return nullptr;
    go->GetTransform().SetLocalPosition({m_pos.x, m_pos.y + GetObsHight(), m_pos.z});
    if (obsList) obsList->push_back(go);
    m_go.Reset(go);
    return go;
}

std::string IObstacleGen::TemplatePath() const {
    return std::string("InMap/") + ObstacleTypeName(ObstacleType);
}

bool IObstacleGen::LoadTemplate() {
    engine::World* world = engine::World::Current();
    if (!world) return false;
    if (m_template && m_templateWorld == world->Serial()) return true;
    m_templatePath = TemplatePath();
    if (const engine::TemplateNode* node = world->Templates().Load(m_templatePath)) {
        m_template = node;
        m_templateWorld = world->Serial();
        return true;
    }
    // Only the message is limited to once; each later call tries the load again.
    if (!m_reported)
        TernGameLibs::GameLog::Error("撞击点预制体为空，类型 {0}，是不是预制体名字没配！",
                                     ObstacleTypeName(ObstacleType));
    m_reported = true;
    return false;
}

void MusicNoteGen::Generate(engine::GameObject* parentLeft, engine::GameObject* parentRight, float offset) {
    SceneManager* scene = SceneManager::TryInstance();
    engine::World* world = engine::World::Current();
    if (!scene || scene->MusicNoteGoArray.empty() || !world || !parentLeft || !parentRight) return;
    // The scene's list may have shrunk since the last row; the cycle starts again rather than read past it.
    if (m_index < 0 || m_index >= static_cast<int32_t>(scene->MusicNoteGoArray.size())) m_index = 0;
    const size_t index = static_cast<size_t>(m_index);
    const engine::TemplateNode* node = Templates(*world, scene->MusicNoteGoArray)[index];
    const std::string& path = scene->MusicNoteGoArray[index];
    // m_zCnt goes on counting when m_index wraps, so a repeated template still lands further
    // along. With a spacing of 12, row 3 stands 36 units forward; an offset of 1 puts it 7.3 to
    // each side.
    const float k = static_cast<float>(m_zCnt);
    const float space = static_cast<float>(GameManager::Instance()->MusicNoteSpace);
    struct Side {
        engine::GameObject* parent;
        float dir;
        int32_t leftRight;
    };
    for (Side side : {Side{parentLeft, -1.f, 1}, Side{parentRight, 1.f, 2}}) {
        engine::GameObject* go =
            node ? world->Templates().Instantiate(*node, &side.parent->GetTransform(), path) : nullptr;
        // A missing template leaves a gap: the counters below still advance, so later rows keep
        // their places.
        if (!go) continue;
        engine::Transform& t = go->GetTransform();
        // forward * k * space + outward * (offset + 6.3) + down * 2, along the piece's own axes
        t.SetLocalPosition(glm::vec3(0.f));
        t.Translate(glm::vec3(side.dir * (offset + 6.3f), -2.f, k * space));
        if (auto* note = go->GetComponent<SceneMusicNote>()) note->LeftRight = side.leftRight;
    }
    ++m_index;
    ++m_zCnt;
    if (m_index >= static_cast<int32_t>(scene->MusicNoteGoArray.size())) m_index = 0;
}

const std::vector<const engine::TemplateNode*>& MusicNoteGen::Templates(engine::World& world,
                                                                        const std::vector<std::string>& paths) {
    // The whole path list is compared, so replacing one entry also reloads. A failed load keeps
    // its null entry, which keeps the indexes in line with the paths.
    if (m_templateWorld != world.Serial() || m_templatePaths != paths) {
        m_templates.clear();
        for (const std::string& path : paths)
            m_templates.push_back(world.Templates().Load(path));
        m_templatePaths = paths;
        m_templateWorld = world.Serial();
    }
    return m_templates;
}
