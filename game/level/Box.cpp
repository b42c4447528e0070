/*
 * Pays out a coin box when it is stepped on: the coins go to the player's balance and the run's
 * total, then the box bursts and hides.
 */
#include "game/level/Box.h"

#include "game/data/DataManager.h"
#include "game/level/ExplodEffect.h"
#include "game/level/GameManager.h"
#include "game/shell/SoundManager.h"

using TernGameLibs::SoundManager;

void Box::StepOn() {
    if (m_paid) return; // a box pays once, even if a second contact arrives before it hides
    m_paid = true;
    using TernGames::DataManager;
    DataManager::AddCoins(GoldNum);
    GameManager* gm = GameManager::Instance();
    if (gm) gm->CoinAddThisGame = DataManager::SaturatingAdd(gm->CoinAddThisGame, GoldNum, 0, DataManager::MaxCoins);
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound("settlement_star");
    if (ExplodEffect* effect = m_explodEffect.Get()) {
        LevelHost* host = gm ? &gm->Host() : nullptr;
        // Set before Explod so the burst finds it. It captures the host and not the box, which is
        // hidden by the time the coins fly.
        effect->BeforeDestroyAction = [host] {
            if (host) host->CoinFlight([host] { host->UpdateCoin(); });
        };
        effect->Explod();
    }
    GetGameObject()->SetActive(false);
}
