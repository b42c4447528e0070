#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "game/level/ObjTagType.h"

namespace engine {
struct TemplateNode;
class World;
} // namespace engine

// Makes one kind of road piece from its template "InMap/<type name>", loaded on first use and kept.
class IObstacleGen {
public:
    explicit IObstacleGen(::ObstacleType type) : ObstacleType(type) {}
    virtual ~IObstacleGen() = default;

    ::ObstacleType ObstacleType;
    void SetPos(const glm::vec3& pos) { m_pos = pos; }

    // Extra height added to the piece's local position.
    virtual float GetObsHight() { return 1.f; }
    virtual engine::GameObject* Generate(engine::Transform* parent,
                                         std::vector<engine::GameObject*>* obsList);
    // Loads the template on first use; false (logged once) when there is none.
    bool LoadTemplate();
    std::string TemplatePath() const;

protected:
    glm::vec3 m_pos{0.f};
    bool m_reported = false; // a missing template is logged once, not for every piece
    // The loaded template, kept so that each piece is built from it without a lookup by path. It belongs
    // to the library of the world with serial m_templateWorld (a later world may reuse the address), so
    // another current world loads its own.
    const engine::TemplateNode* m_template = nullptr;
    uint64_t m_templateWorld = 0;
    std::string m_templatePath;
    engine::Ref<engine::GameObject> m_go; // the last piece made
};

class SoundRoadGen : public IObstacleGen {
public:
    SoundRoadGen() : IObstacleGen(::ObstacleType::SoundRoad) {}
    float GetObsHight() override { return 0.f; }
};
class ObstacleRoadGen : public IObstacleGen {
public:
    ObstacleRoadGen() : IObstacleGen(::ObstacleType::ObstacleRoad) {}
    float GetObsHight() override { return 0.f; }
};
class ObstacleOverSideGen : public IObstacleGen {
public:
    ObstacleOverSideGen() : IObstacleGen(::ObstacleType::ObstacleOverSide) {}
    float GetObsHight() override { return 0.f; }
};
class BoxGen : public IObstacleGen {
public:
    BoxGen() : IObstacleGen(::ObstacleType::Box) {}
    float GetObsHight() override { return 0.f; }
};
class FlagGen : public IObstacleGen {
public:
    FlagGen() : IObstacleGen(::ObstacleType::Flag) {}
    float GetObsHight() override { return 0.f; }
};

// Side decoration rows along both edges of the road, cycling through the level scene's templates.
class MusicNoteGen {
public:
    void Generate(engine::GameObject* parentLeft, engine::GameObject* parentRight, float offset);
    int32_t m_index = 0;
    int32_t m_zCnt = 0;

private:
    // The decoration templates as loaded, one per entry of the scene's array, so that each row is built
    // without looking its path up; made again when the world or the scene's array changes.
    const std::vector<const engine::TemplateNode*>& Templates(engine::World& world,
                                                              const std::vector<std::string>& paths);
    std::vector<const engine::TemplateNode*> m_templates;
    std::vector<std::string> m_templatePaths;
    uint64_t m_templateWorld = 0; // serial of the world whose library holds them
};
