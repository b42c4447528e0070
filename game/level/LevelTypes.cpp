/*
 * Binds text names to the level's component classes in a single call, so that content can ask for
 * a component by its string. The effect components come from a list of their own, which the same
 * call pulls in at the end.
 */
#include "game/level/LevelTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "game/level/Box.h"
#include "game/level/CameraMgr.h"
#include "game/level/CharacterPose.h"
#include "game/level/EffectTypes.h"
#include "game/level/EndMusic.h"
#include "game/level/ExplodEffect.h"
#include "game/level/GameManager.h"
#include "game/level/GameScene.h"
#include "game/level/HitEffect.h"
#include "game/level/IPlayer.h"
#include "game/level/InputManager.h"
#include "game/level/ModifyColorManager.h"
#include "game/level/MusicClockSync.h"
#include "game/level/NormalRoad.h"
#include "game/level/ObstacleRoad.h"
#include "game/level/PlayerMgr.h"
#include "game/level/RoadManager.h"
#include "game/level/Rotator.h"
#include "game/level/SceneManager.h"
#include "game/level/SceneMusicNote.h"

// The strings are the lookup keys. A class renamed in C++ has to keep its string here, or the
// templates and scene files that use it must change too.
void LevelTypes::RegisterComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<NormalRoad>("NormalRoad");
    ComponentRegistry::Register<ObstacleRoad>("ObstacleRoad");
    ComponentRegistry::Register<Box>("Box");
    ComponentRegistry::Register<SceneMusicNote>("SceneMusicNote");
    ComponentRegistry::Register<EndMusic>("EndMusic");
    ComponentRegistry::Register<ExplodEffect>("ExplodEffect");
    ComponentRegistry::Register<HitEffect>("HitEffect");
    // Both classes add nothing to IPlayer, yet each needs an entry because templates name them
    // separately. IPlayer itself gets none.
    ComponentRegistry::Register<Player_1>("Player_1");
    ComponentRegistry::Register<Player_2>("Player_2");
    ComponentRegistry::Register<PlayerPos>("PlayerPos");
    ComponentRegistry::Register<UnShowInPlayScene>("UnShowInPlayScene");
    ComponentRegistry::Register<CMCamera>("CMCamera");
    ComponentRegistry::Register<GameCamera>("GameCamera");
    ComponentRegistry::Register<ModifyColorManager>("ModifyColorManager");
    ComponentRegistry::Register<SceneManager>("SceneManager");
    ComponentRegistry::Register<Rotator>("Rotator");
    ComponentRegistry::Register<MusicClockSync>("MusicClockSync");
    ComponentRegistry::Register<CharacterPose>("CharacterPose");
    ComponentRegistry::Register<GameScene>("GameScene");
    // Keeps callers to one call for both the level and the effect types.
    EffectTypes::RegisterComponents();
}
