#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Delegate.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/level/EndType.h"
#include "game/shell/SceneSingleton.h"

namespace engine {
class Camera;
class ObjectPool;
} // namespace engine

// Sends reward flights (coins) from a point of the screen to the resource bar's currency icon, one every
// 0.15 s, and tells the caller when the last one has landed.
class ResourceTrackMoverManager : public TernGameLibs::SceneSingleton<ResourceTrackMoverManager> {
public:
    static constexpr const char* kDiamondTemplate = "Effect/ReceivedCoin";
    static constexpr const char* kOverTemplate = "Effect/ReceivedFX2";

    bool isOver = false;
    std::string diamondObj = kDiamondTemplate;
    // Set on the object; kept for the templates' sake, not flown here.
    std::string PointParticles, reviveCoin, snowflakeObj, diamondOverEffect;
    std::string OverObj = kOverTemplate;
    std::vector<engine::Ref<engine::GameObject>> allTrackObj;

    void SetIsStop(bool stop) { isStop = stop; }

    // Where coin flights land (the resource bar's GetDiamondTF) and the interface camera they go
    // through (the UI root's main camera). Set by the game's host; without a target a flight ends at once.
    std::function<engine::Transform*()> targetProvider;
    std::function<engine::Camera*()> cameraProvider;
    // How the gain sound is played; the sound manager unless replaced (tests record it instead).
    std::function<void(const std::string&)> playSound;

    void Init() override;
    void Fields(engine::FieldVisitor& v) override;

    // type 0 is coins (plays "add_diamond"); overEvent runs once the last flight landed or the series
    // was stopped.
    void CreateDiamondOrReviveCoinTrackMover(int type, int num, glm::vec3 pos, engine::Action overEvent,
                                             float startAngle);
    void CreateDiamondTrackMover(int type, glm::vec3 pos, bool isLast, float startAngle);
    void CreateTrackMover(engine::Camera* camera, glm::vec3 pos, engine::Transform* targetTF,
                          float startAngle, EndType eType, engine::GameObject* go,
                          std::function<void()> overFunc);
    // Stops the series and destroys every flight in the air; those never report their arrival.
    void ClearAllTrackMover();

    engine::ObjectPool* Pool() const { return m_pool.get(); }
    std::weak_ptr<engine::ObjectPool> SharedPool() const { return m_pool; }
    size_t FlightsInAir();

private:
    engine::Routine CreateMutipleDiamondTrackMover(int type, int num, glm::vec3 pos, engine::Action overEvent,
                                                   float startAngle);
    void RemoveFlight(engine::GameObject* go);

    bool isStop = false;
    std::shared_ptr<engine::ObjectPool> m_pool;
};
