/*
 * Loading a character clears both result flags, looks up its record and makes the object, at once
 * when its template path is cached and a frame later otherwise; the flags then tell waiting code
 * how the load ended. The ground marker is a separate object that copies the character's x and z
 * whenever the game manager runs its actions. It finds the character through the roster on each
 * step, so it keeps working when the character is replaced and rests while there is none.
 */
#include "game/level/PlayerMgr.h"

#include "game/data/ActorDataManager.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/shell/GameLog.h"

using namespace TernGameLibs;

void PlayerPos::Awake() {
    GetWorld().DontDestroyOnLoad(GetGameObject());
}

void PlayerPos::Start() {
    if (GameManager* gm = GameManager::Instance())
        gm->AddUpdateAction(engine::Action::Bind(this, &PlayerPos::OnStep));
    InitPosition();
    GetWorld().Bus().AddListener("ChangePlayer",
                                 engine::MessageBus::Listener::Bind(this, &PlayerPos::OnChangePlayer));
}

void PlayerPos::OnDestroy() {
    GameLog::Error("Destroy");
    if (GameManager* gm = GameManager::TryInstance())
        gm->RemoveUpdateAction(engine::Action::Bind(this, &PlayerPos::OnStep));
    GetWorld().Bus().RemoveListener("ChangePlayer",
                                    engine::MessageBus::Listener::Bind(this, &PlayerPos::OnChangePlayer));
}

// Takes the height too, which OnStep then leaves alone.
void PlayerPos::InitPosition() {
    if (IPlayer* p = PlayerMgr::Instance().CurrentPlayer())
        GetTransform().SetLocalPosition(p->GetTransform().GetLocalPosition());
}

void PlayerPos::OnStep() {
    IPlayer* p = PlayerMgr::Instance().CurrentPlayer();
    if (!p) return;
    glm::vec3 own = GetTransform().GetLocalPosition();
    glm::vec3 theirs = p->GetTransform().GetLocalPosition();
    // A marker at (0, 0.1, 5) with the character at (1, 2, 6) moves to (1, 0.1, 6), so a jump does
    // not lift it.
    GetTransform().SetLocalPosition({theirs.x, own.y, theirs.z});
}

void UnShowInPlayScene::Start() {
    GetWorld().Bus().AddListener("PlayerStartGame",
                                 engine::MessageBus::Listener::Bind(this, &UnShowInPlayScene::OnStart));
    GetWorld().Bus().AddListener("PlayerEndGame",
                                 engine::MessageBus::Listener::Bind(this, &UnShowInPlayScene::OnEnd));
}

void UnShowInPlayScene::OnDestroy() {
    GetWorld().Bus().RemoveListener("PlayerStartGame",
                                    engine::MessageBus::Listener::Bind(this, &UnShowInPlayScene::OnStart));
    GetWorld().Bus().RemoveListener("PlayerEndGame",
                                    engine::MessageBus::Listener::Bind(this, &UnShowInPlayScene::OnEnd));
}

void UnShowInPlayScene::OnStart(const std::any&) {
    for (auto& r : m_unShowGos)
        if (r) r->SetActive(false);
}

void UnShowInPlayScene::OnEnd(const std::any&) {
    // Switches on every listed object that still exists, even one that was already off before the
    // run.
    for (auto& r : m_unShowGos)
        if (r) r->SetActive(true);
}

void PlayerMgr::LoadPlayer(int32_t playerId) {
    if (m_currentPlayer) {
        // Asking for the character already present changes nothing, so the flags of its own load
        // stay as they are.
        if (CurrentActorData && playerId == CurrentActorData->Id) return;
        DestroyPlayer();
    }
    LoadPlayerComplete = false;
    LoadPlayerFail = false;
    // Counted before the record is looked up, so even a request that fails below cancels an older
    // one still waiting.
    ++m_request;
    CurrentActorData = TernGames::ActorDataManager::Instance().GetItem(playerId);
    if (!CurrentActorData) {
        FailLoad("PlayerMgr: no character record " + std::to_string(playerId));
        return;
    }
    auto cached = m_templateCache.find(playerId);
    engine::World* world = engine::World::Current();
    if (cached != m_templateCache.end() && world) {
        // The cache holds paths, not objects: a hit only skips the frame of waiting, and a new
        // instance is made each time.
        TakePlayer(world->Instantiate(cached->second));
        return;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        FailLoad("PlayerMgr: no game manager to load the character");
        return;
    }
    // The routine runs on the game manager, which is why a load that is not cached fails without
    // one.
    gm->StartRoutine(LoadPlayerAsync("Player/" + CurrentActorData->Model, playerId, m_request));
}

engine::Routine PlayerMgr::LoadPlayerAsync(std::string path, int32_t playerId, uint64_t request) {
    // Templates arrive a frame later, as an asynchronous load would.
    co_await engine::NextFrame();
    // If ids 3 and 5 are asked for in one frame as requests 1 and 2, the first wakes to find 2
    // here and ends without touching the flags, which now belong to the second.
    if (request != m_request) co_return; // a newer request took over
    engine::World* world = engine::World::Current();
    engine::GameObject* go = world ? world->Instantiate(path) : nullptr;
    if (!go) {
        FailLoad("PlayerMgr: character template missing: " + path);
        co_return;
    }
    // Stored only once an instance was made, so a missing template is tried again on the next
    // load.
    m_templateCache[playerId] = path;
    TakePlayer(go);
}

void PlayerMgr::TakePlayer(engine::GameObject* go) {
    if (!go) {
        FailLoad("PlayerMgr: the character could not be made");
        return;
    }
    IPlayer* player = go->GetComponent<IPlayer>();
    if (!player) {
        // An object without a runner is of no use to the roster, so it is removed instead of being
        // left in the scene.
        go->GetWorld().Destroy(go);
        FailLoad("PlayerMgr: " + go->GetName() + " has no runner");
        return;
    }
    m_currentPlayer.Reset(player);
    LoadPlayerComplete = true;
}

void PlayerMgr::FailLoad(const std::string& why) {
    GameLog::Error(why);
    LoadPlayerFail = true;
}

void PlayerMgr::DestroyPlayer() {
    if (IPlayer* p = m_currentPlayer.Get()) p->GetWorld().Destroy(p->GetGameObject());
    // Cleared by hand so that CurrentPlayer gives null from here on, whenever the object itself
    // goes.
    m_currentPlayer.Reset();
}

void PlayerMgr::LoadPlayerPos() {
    if (m_playerPos) return;
    IPlayer* p = CurrentPlayer();
    engine::World* world = engine::World::Current();
    if (!world) return;
    // The marker gets the character's parent because OnStep copies local positions, which match
    // only within the same parent.
    engine::Transform* parent = p ? p->GetTransform().GetParent() : nullptr;
    engine::GameObject* go = world->Instantiate("Player/PlayerPos", parent);
    if (!go) return;
    if (p) go->GetTransform().SetLocalPosition(p->GetTransform().GetLocalPosition());
    // The quaternion takes w first, so this is no rotation.
    go->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    m_playerPos.Reset(go->GetComponent<::PlayerPos>());
}

void PlayerMgr::SetPlayerPos(const glm::vec3& pos) {
    if (IPlayer* p = CurrentPlayer()) p->GetTransform().SetPosition(pos);
    // Remembered even when there is no character to move.
    CurrentPositionInUIWnd = pos;
}

void PlayerMgr::SetPlayerAngle(const glm::vec3& eulerAngle) {
    if (IPlayer* p = CurrentPlayer()) p->GetTransform().SetLocalEulerAngles(eulerAngle);
}
