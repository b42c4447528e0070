/*
 * Subscribes Step to the game manager's update actions on start and unsubscribes an equal binding
 * on destruction.
 */
#include "game/level/Rotator.h"

#include "game/level/GameManager.h"

void Rotator::Start() {
    if (GameManager* gm = GameManager::Instance())
        gm->AddUpdateAction(engine::Action::Bind(this, &Rotator::Step));
}

void Rotator::OnDestroy() {
    if (GameManager* gm = GameManager::TryInstance())
        gm->RemoveUpdateAction(engine::Action::Bind(this, &Rotator::Step));
}
