/*
 * A series routine takes flights from the pool one by one, aims each at the currency icon and
 * gives its mover an end callback. The flight marked as last sets isOver, and the routine waits
 * for that, or for isStop, before it runs the caller's overEvent. Both flags belong to the manager
 * and not to one series. Init makes the pool, so it has to come before the first flight.
 */
#include "game/level/ResourceTrackMoverManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Camera.h"
#include "game/level/TrackMover.h"
#include "game/shell/SoundManager.h"

void ResourceTrackMoverManager::Fields(engine::FieldVisitor& v) {
    v("PointParticles", PointParticles);
    v("reviveCoin", reviveCoin);
    v("snowflakeObj", snowflakeObj);
    v("diamondOverEffect", diamondOverEffect);
}

void ResourceTrackMoverManager::Init() {
    m_pool = std::make_shared<engine::ObjectPool>(GetWorld());
    allTrackObj.clear();
}

size_t ResourceTrackMoverManager::FlightsInAir() {
    // Flights destroyed elsewhere leave empty references behind, which must not be counted.
    std::erase_if(allTrackObj, [](const engine::Ref<engine::GameObject>& r) { return !r.Get(); });
    return allTrackObj.size();
}

void ResourceTrackMoverManager::CreateDiamondOrReviveCoinTrackMover(int type, int num, glm::vec3 pos,
                                                                    engine::Action overEvent,
                                                                    float startAngle) {
    // Lifts the stop left by an earlier ClearAllTrackMover, which would end the new series before
    // its first flight.
    isStop = false;
    StartRoutine(CreateMutipleDiamondTrackMover(type, num, pos, std::move(overEvent), startAngle));
    if (type == 0) {
        if (playSound)
            playSound("add_diamond");
        else if (auto* sound = TernGameLibs::SoundManager::Instance())
            sound->PlaySound("add_diamond");
    }
}

engine::Routine ResourceTrackMoverManager::CreateMutipleDiamondTrackMover(int type, int num, glm::vec3 pos,
                                                                          engine::Action overEvent,
                                                                          float startAngle) {
    while (num > 0 && !isStop) {
        // For num 3 the flights leave at about 0, 0.15 and 0.3 s, and the third, sent when num is
        // 1, is the last.
        CreateDiamondTrackMover(type, pos, num == 1, startAngle);
        co_await engine::WaitSeconds(0.15);
        --num;
    }
    while (!isOver && !isStop)
        co_await engine::NextFrame();
    // Reached after a stop as well, so the caller hears of the end either way.
    if (overEvent) overEvent();
}

void ResourceTrackMoverManager::CreateDiamondTrackMover(int type, glm::vec3 pos, bool isLast,
                                                        float startAngle) {
    (void)type; // coins and revive coins share the one flight template
    // Cleared as the last flight leaves, so the wait in the series cannot end on the result of an
    // earlier one.
    if (isLast) isOver = false;
    engine::GameObject* go = m_pool ? m_pool->Get(diamondObj, &GetTransform()) : nullptr;
    if (!go) {
        // A last flight that cannot be made counts as landed, or the series would go on waiting;
        // an earlier one is simply left out.
        isOver = isLast ? true : isOver;
        return;
    }
    engine::Transform* target = targetProvider ? targetProvider() : nullptr;
    engine::Camera* camera = cameraProvider ? cameraProvider() : nullptr;
    if (!target) {
        // No mover has taken the object yet, so it has to be handed back to the pool here.
        m_pool->Return(go);
        isOver = isLast ? true : isOver;
        return;
    }
    CreateTrackMover(camera, pos, target, startAngle, EndType::UI_TF, go, [this, isLast] {
        if (isLast) isOver = true;
    });
}

void ResourceTrackMoverManager::CreateTrackMover(engine::Camera* camera, glm::vec3 pos,
                                                 engine::Transform* targetTF, float startAngle, EndType eType,
                                                 engine::GameObject* go, std::function<void()> overFunc) {
    if (!go) return;
    auto* mover = go->GetComponent<TrackMover>();
    if (!mover) {
        engine::Log::Error("[ResourceTrackMover] " + go->GetName() + " has no TrackMover");
        // Only an object of this pool is returned; one the caller brought from elsewhere stays
        // with the caller. The end is still reported, so a waiting series can finish.
        if (m_pool && m_pool->Owns(go)) m_pool->Return(go);
        if (overFunc) overFunc();
        return;
    }
    go->GetTransform().SetPosition(camera ? camera->ScreenToWorldPoint(camera->WorldToScreenPoint(pos))
                                          : pos);
    allTrackObj.emplace_back(go);
    go->GetTransform().SetEulerAngles({startAngle, 90.f, 0.f});
    mover->SetPool(m_pool);
    // Set before StartMove, so the callback is in place from the first moment of the flight. It
    // reports the arrival first and then takes the flight off the list.
    mover->destroyEvent = engine::Action([this, go, overFunc] {
        if (overFunc) overFunc();
        RemoveFlight(go);
    });
    mover->mCamera = camera;
    mover->StartMove(targetTF, eType);
}

void ResourceTrackMoverManager::RemoveFlight(engine::GameObject* go) {
    std::erase_if(allTrackObj,
                  [go](const engine::Ref<engine::GameObject>& r) { return !r.Get() || r.Get() == go; });
}

void ResourceTrackMoverManager::ClearAllTrackMover() {
    // The series routine sees this when it next wakes, sends no more flights and runs its
    // overEvent.
    isStop = true;
    for (auto& ref : allTrackObj)
        if (engine::GameObject* go = ref.Get()) {
            if (auto* mover = go->GetComponent<TrackMover>()) {
                // The callback would also erase from the list this loop is walking.
                mover->destroyEvent = nullptr; // removal is not an arrival
                mover->isStart = false;
            }
            GetWorld().Destroy(go);
        }
    allTrackObj.clear();
}
