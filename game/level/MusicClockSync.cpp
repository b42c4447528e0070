/*
 * Each update eases the drawn lead first, then compares the heard music with the play time and
 * applies the follower's answer: a seek of the music when one is given, and a rate for the world
 * clock. When the run, the runner, the music or the time scale stands still, the clock returns to
 * rate 1 and the follower is told to align afresh.
 */
#include "game/level/MusicClockSync.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/data/DataManager.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/SoundManager.h"

void MusicClockSync::UpdateDrawnLead() {
    GameManager* gm = GameManager::TryInstance();
    if (!gm) return;
    const double speed = gm->ForwardSpeed();
    const double moved = std::abs(gm->PassTime - m_leadPassTime) * speed;
    // Stored before the early return, so play time that changes outside a run is not taken for
    // distance on the first frame inside one.
    m_leadPassTime = gm->PassTime;
    if (!gm->IsInGame || !std::isfinite(moved)) return;
    const double target = speed * static_cast<double>(TernGames::DataManager::VisualOffsetMs()) / 1000.0;
    const double step = kLeadEase * moved;
    // At speed 10 a 50 ms offset gives a target of 0.5; a frame that moves 0.2 may shift the lead
    // by 0.02, so reaching it from zero takes 25 such frames.
    gm->DrawnLead = std::clamp(target, gm->DrawnLead - step, gm->DrawnLead + step);
}

void MusicClockSync::Update() {
    UpdateDrawnLead();
    engine::World& world = GetWorld();
    GameManager* gm = GameManager::TryInstance();
    auto* sound = TernGameLibs::SoundManager::TryInstance();
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    engine::AudioSource* music = sound ? sound->audioSource : nullptr;
    const bool inGame = gm && gm->IsInGame;
    if (inGame && !m_wasInGame) m_follower.ResetReport();
    m_wasInGame = inGame;
    if (!inGame || !player || !player->CanMove() || !music || !music->IsPlaying() ||
        world.Time().timeScale == 0) {
        world.SetClockRate(1.0);
        m_follower.Restart();
        return;
    }
    // The play time stands at the last fixed step; the part of a step since then is still to come, so it
    // counts as played. The music should be heard that far in plus the player's own output latency.
    const double sinceStep = std::max(0.0, world.Time().time - world.Time().fixedTime);
    // With 10.00 s played, 0.01 s since the step and a 30 ms offset, the music should be heard at
    // 10.04 s.
    const double target = static_cast<double>(gm->PassTime) + sinceStep +
                          static_cast<double>(TernGames::DataManager::AudioOffsetMs()) / 1000.0;
    const auto step = m_follower.Update(music->GetTime(), music->IsHeardSinceSeek(), music->GetLatency(),
                                        music->GetPace(), target, world.Time().unscaledDeltaTime);
    if (step.seekTo) music->SetTime(*step.seekTo);
    world.SetClockRate(step.rate);
}

void MusicClockSync::OnDisable() {
    // The rate belongs to the world and would otherwise keep its last correction once the updates
    // stop.
    if (GetGameObject()) GetWorld().SetClockRate(1.0);
}
