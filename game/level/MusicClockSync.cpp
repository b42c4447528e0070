#include "game/level/MusicClockSync.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/SoundManager.h"

void MusicClockSync::Update() {
    engine::World& world = GetWorld();
    GameManager* gm = GameManager::TryInstance();
    auto* sound = TernGameLibs::SoundManager::TryInstance();
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    engine::AudioSource* music = sound ? sound->audioSource : nullptr;
    if (!gm || !gm->IsInGame || !player || !player->CanMove() || !music || !music->IsPlaying() ||
        world.Time().timeScale == 0) {
        world.SetClockRate(1.0);
        return;
    }
    // Positive: the music is ahead of the run. The play time stands at the last fixed step; the part of
    // a step since then is still to come, so it counts as played.
    const double sinceStep = std::max(0.0, world.Time().time - world.Time().fixedTime);
    const double drift = music->GetTime() - (static_cast<double>(gm->PassTime) + sinceStep);
    if (std::abs(drift) > kJumpGap) {
        music->SetTime(gm->PassTime);
        world.SetClockRate(1.0);
        return;
    }
    world.SetClockRate(1.0 + std::clamp(drift * kGain, -kMaxRateChange, kMaxRateChange));
}

void MusicClockSync::OnDisable() {
    if (GetGameObject()) GetWorld().SetClockRate(1.0);
}
