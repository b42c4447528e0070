/*
 * Keeps one generator per piece type and places pieces through them: a build step asks
 * GetObstacleGen for a generator set to a position, then calls Generate on it. GeneratorByNote is
 * the entry point and creates the parents that the other pieces hang from. GenExtendRoad,
 * GenerateObstacleRoad and AnalysisAction each handle a single record and rely on the spacing and
 * timing values in the game manager.
 */
#pragma once
#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "game/level/IObstacleGen.h"
#include "game/level/RingData.h"
#include "game/shell/SceneSingleton.h"

namespace engine {
class MeshRenderer;
}

// Turns the current song's note chart into the level's road in one pass: tiles, obstacle strips, outer
// strips, boxes, flags, star thresholds and side decorations.
class RoadManager : public TernGameLibs::SceneSingleton<RoadManager> {
public:
    bool GenerateComplete() const { return m_generateComplete; }
    engine::GameObject* MapParent() const { return m_mapParent.Get(); }
    engine::GameObject* RouteParent() const { return m_routeParent.Get(); }

    void GeneratorByNote();
    void GenExtendRoad(int32_t endCount, float bpm, float minLength, int32_t startCount, glm::vec3 pos,
                       engine::Transform* soundRoadGoParent, const std::shared_ptr<RingData>& currentRingData,
                       engine::GameObject* obsRoadGoParentLeft, engine::GameObject* obsRoadGoParentRight,
                       int32_t roadNum);
    // j shifts the strips and outer pieces along z, and lengthZ multiplies their z scale, so both
    // must match the tile they border.
    std::array<engine::GameObject*, 2> GenerateObstacleRoad(const std::shared_ptr<RingData>& currRingData,
                                                            glm::vec3 pos, int32_t j,
                                                            engine::GameObject* soundRoadGo,
                                                            engine::GameObject* leftRdParent,
                                                            engine::GameObject* rightRdParent, float lengthZ);
    void AnalysisAction(const std::shared_ptr<RingData>& ringData, glm::vec3 pos, int32_t startCount,
                        int32_t endCount, engine::Transform* ObstacleParent);
    // Never returns null: the generator is created on first use and reused afterwards. Callers
    // share it, so a position holds only until the next call for the same T. The pointer survives
    // growth of m_obstacleGen, since the vector moves the owning pointers and not the generators.
    template <class T> T* GetObstacleGen(const glm::vec3& pos) {
        static_assert(std::is_base_of_v<IObstacleGen, T>);
        IObstacleGen* gen = nullptr;
        for (auto& [key, slot] : m_obstacleGen)
            if (key == &kGenKey<T>) {
                gen = slot.get();
                break;
            }
        if (!gen) gen = m_obstacleGen.emplace_back(&kGenKey<T>, std::make_unique<T>()).second.get();
        gen->SetPos(pos);
        return static_cast<T*>(gen);
    }
    // minLength must not be 0. A deltaTime of 0.5, bpm of 120 and minLength of 4 give 15.
    static float ComputeFowardLength(float deltaTime, float bpm, float minLength) {
        return deltaTime * bpm / minLength;
    }
    void ChangeColor(const std::shared_ptr<RingData>& ringData, engine::MeshRenderer* renderer);
    engine::GameObject* CombineRoad(engine::GameObject* roadParent, const std::string& tag);
    void EndGame() {}

private:
    void LinkTile(engine::GameObject* tile, const std::shared_ptr<RingData>& r, int32_t roadNum);

    // One address per generator type: the key of m_obstacleGen, compared without the type names.
    template <class T> static inline const char kGenKey = 0;

    bool m_generateComplete = false;
    engine::Ref<engine::GameObject> m_mapParent;
    engine::Ref<engine::GameObject> m_routeParent;
    // Generator type -> its one generator; a handful of entries, looked up for every piece.
    std::vector<std::pair<const void*, std::unique_ptr<IObstacleGen>>> m_obstacleGen;
    std::unique_ptr<MusicNoteGen> m_musicNoteGen;
};
