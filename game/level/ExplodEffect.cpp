/*
 * Plays a one-time particle burst that travels with the runner and destroys its own object after
 * m_unShowTime seconds. Explod moves it under the runner's parent and hooks FollowRunner to the
 * player's update action, which OnDestroy unhooks; with no player the burst plays where it stands.
 */
#include "game/level/ExplodEffect.h"

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"

void ExplodEffect::Explod() {
    if (m_exploded) return;
    m_exploded = true;
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    if (player) {
        GetTransform().SetParent(player->GetTransform().GetParent());
        player->UpdateAction().Add(engine::Action::Bind(this, &ExplodEffect::FollowRunner));
    }
    // The piece it came from may be hidden right after; the burst shows on its own.
    if (!GetGameObject()->ActiveSelf()) GetGameObject()->SetActive(true);
    if (engine::ParticleSystem* p = m_effect.Get()) p->Play();
    StartRoutine(RemoveLater());
}

void ExplodEffect::FollowRunner() {
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    if (!player) return;
    // One fixed step of travel per call: at speed 16 and a 0.02 s step, 0.32 units.
    float dt = static_cast<float>(GetWorld().Time().fixedDeltaTime);
    GetTransform().Translate({0.f, 0.f, player->ForwardSpeed() * dt});
}

engine::Routine ExplodEffect::RemoveLater() {
    co_await engine::WaitSeconds(m_unShowTime);
    // Runs while the object still exists.
    if (BeforeDestroyAction) BeforeDestroyAction();
    GetWorld().Destroy(GetGameObject());
}

void ExplodEffect::OnDestroy() {
    if (IPlayer* player = PlayerMgr::Instance().CurrentPlayer())
        player->UpdateAction().Remove(engine::Action::Bind(this, &ExplodEffect::FollowRunner));
}
