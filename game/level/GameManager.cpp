/*
 * Runs a level from choosing the song to clearing up after it, and holds the tuning numbers the
 * run is built on. InitCurrentSongData picks the song and starts the load, StartGame brings in
 * character and camera, and PlayerStart registers the per-step updates. FixedUpdate then drives
 * those updates: CheckRingData walks the song's notes against PassTime, and short-lived step
 * entries work out each jump's falling gravity. The last note leads to WaitEndGame and EndGame,
 * and ClearDataEndGame resets the cursors, lists and clock for the next run. PassTime is in
 * seconds, note times are in milliseconds and CurrentBpm is in beats per millisecond.
 */
#include "game/level/GameManager.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/ActorDataManager.h"
#include "game/data/DataHooks.h"
#include "game/data/DataManager.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/level/CameraMgr.h"
#include "game/level/IPlayer.h"
#include "game/level/InputManager.h"
#include "game/level/MusicClockSync.h"
#include "game/level/PlayerMgr.h"
#include "game/level/RoadManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/SoundManager.h"

using TernGameLibs::GameLog;
using TernGameLibs::SoundManager;
using TernGames::SongData;

namespace {

// Decimal text to float, independent of the process locale; NaN when it is not a whole number.
float ParseFloat(const std::string& text) {
    // The whole text must be one number: "2.5 " is accepted, while "2.5x", "1,5" and empty text
    // give NaN.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    float v;
    in >> v;
    if (in.fail()) return std::numeric_limits<float>::quiet_NaN();
    in >> std::ws;
    if (!in.eof()) return std::numeric_limits<float>::quiet_NaN();
    return v;
}

} // namespace

void GameManager::Init() {
    GetGameObject()->AddComponent<MusicClockSync>();
    // Every song's tempo runs through the level's ratio; asked each time, so changes apply at once.
    TernGames::DataHooks::SetBpmRatio([] {
        // Without a manager the ratio falls back to 1, leaving tempos unchanged.
        GameManager* gm = GameManager::TryInstance();
        return gm ? gm->BpmRatio : 1.f;
    });
}

// The tolerance is relative: around 100 it is about 0.0001, and close to zero it shrinks to almost
// nothing. The tiny floor is what makes 0 equal to 0, since the comparison is a strict less-than.
bool GameManager::Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)),
                                      std::numeric_limits<float>::denorm_min() * 8.f);
}

void GameManager::InitData() {
    engine::World& world = GetWorld();
    auto text = world.LoadText("LocalData/GameData");
    if (!text) {
        GameLog::Error("GameData not found: LocalData/GameData");
        return;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        GameLog::Error("GameData is not a JSON object: LocalData/GameData");
        return;
    }
    GameDataJsonData = j;
    struct Key {
        const char* name;
        float GameManager::*field;
    };
    static const Key keys[] = {{"MinSpace", &GameManager::MinSpace},
                               {"horizontalSpace", &GameManager::horizontalSpace},
                               {"MinVerticalDis", &GameManager::MinVerticalDis},
                               {"JumpUpAngle", &GameManager::JumpUpAngle},
                               {"StepDownDis", &GameManager::StepDownDis},
                               {"OffsetXRatio", &GameManager::OffsetXRatio},
                               {"StepUpDelayTime", &GameManager::StepUpDelayTime},
                               {"ChangeColorRatio", &GameManager::ChangeColorRatio},
                               {"RunSpeed", &GameManager::RunSpeed}};
    // Each key stands alone: one that is missing or not a finite number is logged, and its field
    // keeps the value it had.
    for (const Key& k : keys) {
        auto it = j.find(k.name);
        if (it == j.end()) {
            GameLog::Error("GameData has no " + std::string(k.name));
            continue;
        }
        // Values are read as text then parsed, so both 2 and "2" are accepted.
        std::string textValue = it->is_string() ? it->get<std::string>() : it->dump();
        float v = ParseFloat(textValue);
        if (!std::isfinite(v)) {
            GameLog::Error("GameData " + std::string(k.name) + " is not a number: " + textValue);
            continue;
        }
        this->*k.field = v;
    }
}

// Reads up to six comma-separated numbers. "1,2,3" fails with a count of 3, and "1,,3" fails on
// the empty item. Reading stops at the sixth number, so anything after its comma is not looked at.
// why is written only on failure.
std::optional<std::array<float, 6>> GameManager::ParseChangeData(const std::string& dataStr, std::string& why) {
    std::array<float, 6> values{};
    size_t count = 0, start = 0;
    while (count < values.size()) {
        size_t comma = dataStr.find(',', start);
        std::string item =
            dataStr.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        float v = ParseFloat(item);
        if (!std::isfinite(v)) {
            why = "not a number: \"" + item + "\"";
            return std::nullopt;
        }
        values[count++] = v;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (count < values.size()) {
        why = "six numbers needed, got " + std::to_string(count);
        return std::nullopt;
    }
    return values;
}

// All or nothing: the six fields are assigned only once the whole text has parsed. The position in
// the text decides which field a number goes to, so the order below is part of the format.
bool GameManager::ChangeData(const std::string& dataStr) {
    std::string why;
    auto values = ParseChangeData(dataStr, why);
    if (!values) {
        GameLog::Error("ChangeData: " + why + "; nothing changed");
        return false;
    }
    MinSpace = (*values)[0];
    horizontalSpace = (*values)[1];
    MinVerticalDis = (*values)[2];
    JumpUpAngle = (*values)[3];
    StepDownDis = (*values)[4];
    OffsetXRatio = (*values)[5];
    return true;
}

// Until SetCurrentSongData has been given a song, each call looks the saved id up again and marks
// the result as playing; the result is not kept in m_currentSongData. A saved id of 0, or one that
// finds no song, falls back to sort id 1. The result can still be null.
std::shared_ptr<SongData> GameManager::CurrentSongData() {
    if (m_currentSongData) return m_currentSongData;
    auto& songs = TernGames::SongDataManager::Instance();
    int id = engine::Prefs().GetInt("CurrentSongData_Id", 0);
    std::shared_ptr<SongData> song = id == 0 ? songs.GetSongBySortId(1) : songs.GetItem(id);
    if (!song) song = songs.GetSongBySortId(1);
    if (song) song->IsPlay = true;
    return song;
}

void GameManager::SetCurrentSongData(const std::shared_ptr<SongData>& song) {
    // Null clears the current song but leaves the saved id, so CurrentSongData goes back to that
    // one.
    m_currentSongData = song;
    if (!song) return;
    song->IsPlay = true;
    engine::Prefs().SetInt("CurrentSongData_Id", song->SongId);
}

// World units per second. The factor is 8/60, which makes a beat eight units long at any tempo:
// 120 BPM gives 16 units per second. Without a song it is 0, so code that divides by it needs a
// song to be set.
float GameManager::ForwardSpeed() {
    auto song = CurrentSongData();
    return song ? song->GetBpm() * 0.13333334f : 0.f;
}

void GameManager::InitCurrentSongData(const std::shared_ptr<SongData>& songData) {
    // Ignores a second choice while a load is under way. StartGame and LoadFailAndBack lower the
    // flag again.
    if (m_isLoadAndEnterGame) return;
    if (!songData) {
        GameLog::Error("SongData==null");
        return;
    }
    m_isLoadAndEnterGame = true;
    // Has to be read before SetCurrentSongData replaces it; LoadFailAndBack returns to this song.
    LastSongData = CurrentSongData();
    if (LastSongData) LastSongData->IsPlay = false;
    SetCurrentSongData(songData);
    GameLog::Error("BPM:{0}", songData->GetBpm());
    // Beats per millisecond, to match the note times: 120 BPM gives 0.002. It is taken once here,
    // whereas ForwardSpeed asks the song at each call.
    CurrentBpm = songData->GetBpm() / 60000.f;
    Host().LoadSongData();
    songData->SetIsEntered(true);
}

// Undoes InitCurrentSongData: the failed song stops being marked as playing, the previous one
// becomes current and is saved again, and the flag is lowered so that another song can be chosen
// from the list.
void GameManager::LoadFailAndBack(const std::string& hintKey) {
    if (auto current = CurrentSongData()) current->IsPlay = false;
    if (LastSongData) SetCurrentSongData(LastSongData);
    m_isLoadAndEnterGame = false;
    Host().ShowHint(hintKey);
    Host().StopCheckLoaded();
    Host().HideLoadingAndCloseSettlement();
    LevelHost* host = &Host();
    Host().OpenSongListWnd([host] { host->AfterLoadFailSongListOpened(); });
}

void GameManager::StartGame() {
    m_isLoadAndEnterGame = false;
    StarCount = 0;
    CoinAddThisGame = 0;
    IsInGame = true;
    StartRoutine(StartGameRoutine());
}

// Brings things in one after another, checking once a frame: the character is loaded, placed and
// initialised, then the camera rig is loaded, and only then does the in-game window open.
engine::Routine GameManager::StartGameRoutine() {
    PlayerMgr& roster = PlayerMgr::Instance();
    roster.LoadPlayer(TernGames::ActorDataManager::Instance().PlayerIdInUse());
    while (!roster.LoadPlayerComplete) {
        if (roster.LoadPlayerFail) co_return; // the scene flow ends the load
        co_await engine::NextFrame();
    }
    roster.LoadPlayerPos();
    if (roster.CurrentActorData) roster.ActorIdInShow = roster.CurrentActorData->Id;
    if (IPlayer* p = roster.CurrentPlayer()) p->InitInGame();
    CameraMgr::Instance().LoadCMCamera();
    while (!CameraMgr::Instance().LoadComplete)
        co_await engine::NextFrame();
    OpenIngameWnd();
}

// Resets the run's counters as StartGame does, but loads neither character nor camera.
void GameManager::ClearDataStartGame() {
    StarCount = 0;
    CoinAddThisGame = 0;
    IsInGame = true;
}

void GameManager::OpenPrepareWnd(engine::Action onOpen) {
    SetInputDragHandler();
    Host().OpenPrepareWnd(std::move(onOpen));
}

void GameManager::OpenIngameWnd() {
    Host().OpenIngameWnd();
}

void GameManager::PlayerStart() {
    GetWorld().Bus().Send("PlayerStartGame");
    Host().ShowIngameWnd();
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    // The message has been sent and the window shown by now, but without a character no update is
    // registered, so the notes are not walked.
    if (!player) {
        GameLog::Error("PlayerStart: no character");
        return;
    }
    AddUpdateAction(engine::Action::Bind(player, &IPlayer::OnUpdate));
    AddUpdateAction(engine::Action::Bind(this, &GameManager::CheckRingData));
    player->StartGame();
}

void GameManager::SetInputDragHandler() {
    // Read once, when the handler is made; the lambda keeps this value. It scales only the
    // sideways movement, as RotateByDrag is given the raw delta.
    float multiplier = TernGames::DataManager::DragSensitive();
    GameLog::Error("SetInputDragHandler");
    // The character is looked up at each call: the input manager's controller keeps the first handler it
    // saw for the rest of the process, and the character may have been switched since.
    TernGameLibs::InputManager* input = TernGameLibs::InputManager::Instance();
    if (!input) return;
    input->dragHandler = TernGameLibs::DragHandler::Owned(this, [multiplier](float delta) {
        IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
        if (!player) return;
        player->GetTransform().Translate({delta * multiplier, 0.f, 0.f});
        player->RotateByDrag(delta);
    });
}

void GameManager::FixedUpdate() {
    m_updateAction.Invoke();
    // Walking backwards lets an entry be erased without skipping its neighbour, and entries added
    // by an event wait for the next step.
    for (size_t i = m_stepActionList.size(); i-- > 0;) {
        if (i >= m_stepActionList.size()) continue; // an entry's event emptied the list
        // This copy keeps the entry alive while its own event runs, even if that event empties the
        // list.
        std::shared_ptr<FixedStepEntry> entry = m_stepActionList[i];
        if (entry->CanStepUpdate)
            entry->Event.Invoke();
        else
            m_stepActionList.erase(m_stepActionList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Two cursors move through RingDataArray, each by one note per call at most. m_ringDataNextIndex
// runs ahead and announces notes that are coming up; m_ringDataIndex follows and closes notes
// whose time is over. Neither goes back, so the array must be in time order: a late note would
// hold up those behind it.
void GameManager::CheckRingData() {
    const float t = PassTime * 1000.f;
    const int32_t n = static_cast<int32_t>(RingDataArray.size());
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    if (m_ringDataNextIndex < n) {
        const auto& r = RingDataArray[static_cast<size_t>(m_ringDataNextIndex)];
        // The lead is the time needed to run MinSpace: with MinSpace 8 at 120 BPM it is 8 / 16 s,
        // or 500 ms before the note starts.
        if (t + MinSpace * 1000.f / ForwardSpeed() >= static_cast<float>(r->StartTime)) {
            auto last = r->lastRingData.lock();
            if (last && last->Extend == 1 && player) player->CheckExtendRingData(r);
            m_currentRingData = r;
            ++m_ringDataNextIndex;
        }
    }
    if (m_ringDataIndex < n) {
        const auto& c = RingDataArray[static_cast<size_t>(m_ringDataIndex)];
        // A held note closes at its EndTime. Any other closes an eighth of a beat after its start,
        // which is 62.5 ms at 120 BPM.
        if (c->IsHeld() && t >= static_cast<float>(c->EndTime)) {
            m_currentRingData = c;
            if (player) player->CheckEndTimeRingData(c);
            ++m_ringDataIndex;
        } else if (!c->IsHeld() && t >= static_cast<float>(c->StartTime) + 0.125f / CurrentBpm) {
            m_currentRingData = c;
            if (c->Extend == 0 && player) player->CheckNonExtendRingData(c);
            ++m_ringDataIndex;
        }
    }
    // No next note means the song's last one has been reached. Removing this update first makes
    // sure the ending is started once.
    if (m_currentRingData && !m_currentRingData->NextRingData.lock()) {
        RemoveUpdateAction(engine::Action::Bind(this, &GameManager::CheckRingData));
        Host().HideIngamePauseButton();
        StartRoutine(WaitEndGame());
    }
}

namespace {

// Replays the rising half of a jump on real physics steps to find the gravity of its falling half.
struct GravityComputation {
    float totalTime = 0;
    float halfNeedTime = 0;
    float height = 0;
    float flySpeed = 0;
    float downForce = 0;
    float flyUpTime = 0;
    float flyDownTime = 0;
    int upCount = 0;
    float flyGravity = 0;
    bool canSet = true;
    bool reachedPos = false;
    float posTime = 0;
    std::shared_ptr<RingData> ringData;
    FixedStepEntry* entry = nullptr;

    // While rising, the speed drops by downForce per step, not per second, and stops at 0, so the
    // height depends on the length of the fixed step. The first step past halfNeedTime works out
    // the gravity once. The entry retires at posTime, but not before that step: a posTime within
    // the rising half only sets reachedPos.
    void Step(GameManager& gm, float dt) {
        totalTime += dt;
        if (halfNeedTime > totalTime) {
            height += dt * flySpeed;
            flyUpTime += dt;
            if (downForce == 0) downForce = 0.23f;
            flySpeed = flySpeed - downForce > 0 ? flySpeed - downForce : 0.f;
            if (totalTime >= posTime) reachedPos = true;
            ++upCount;
            return;
        }
        if (canSet) {
            // height - 1.5 is the distance the falling half must cover: the rise, less the climb to the
            // next tile (see the set-up).
            float a = halfNeedTime * 1000.f * gm.CurrentBpm / GameManager::MinLength;
            float t = a / gm.ForwardSpeed();
            // The constant acceleration that covers the distance from rest in time t, from h = g *
            // t * t / 2. If the sum reached 4.5, the fall covers 3 units, and a t of 0.5 s needs a
            // gravity of 24.
            float g = 2.f * (height - 1.5f) / (t * t);
            flyGravity = g;
            ringData->FlyGravity = g;
            canSet = false;
        }
        flyDownTime += dt;
        if (totalTime >= posTime) {
            // Clearing the event stops further steps; the lowered flag makes FixedUpdate erase the
            // entry on its next pass.
            entry->Event.Clear();
            entry->CanStepUpdate = false;
        }
    }
};

} // namespace

void GameManager::ComputeAfterNonExtendHeight(float flySpeed, float posTime,
                                              const std::shared_ptr<RingData>& ringData) {
    // The last note has no next tile to land on, so no computation is queued.
    auto next = ringData ? ringData->NextRingData.lock() : nullptr;
    if (!next) return;
    // The computation lives in its step entry's block: one allocation per jump, and the step action
    // holds a plain pointer (small enough to be stored without one of its own).
    struct Jump {
        FixedStepEntry entry;
        GravityComputation comp;
    };
    auto jump = std::make_shared<Jump>();
    GravityComputation* comp = &jump->comp;
    // Half the gap between the two notes, in seconds: starts at 1000 and 1500 ms give 0.25.
    comp->halfNeedTime = static_cast<float>(next->StartTime - ringData->StartTime) * 0.5f * 0.001f;
    // The fall has to end at the next tile's height: it covers the rise minus the climb. (Adding the climb
    // instead would land a jump up below its tile and a jump down above it, each fixed only by the snap.)
    comp->height = 1.5f - MinVerticalDis * static_cast<float>(next->Height - ringData->Height);
    comp->flySpeed = flySpeed;
    comp->posTime = posTime;
    comp->ringData = ringData;
    // Shares ownership of the whole Jump block while pointing at its entry, so comp lives exactly
    // as long as the entry does. The pointer back from comp is a plain one, as an owning one would
    // keep the block alive for good.
    std::shared_ptr<FixedStepEntry> entry(jump, &jump->entry);
    entry->Index = static_cast<int32_t>(m_stepActionList.size());
    entry->CanStepUpdate = true;
    comp->entry = entry.get();
    entry->Event.Add(engine::Action::Owned(
        this, [this, comp] { comp->Step(*this, static_cast<float>(GetWorld().Time().fixedDeltaTime)); }));
    m_stepActionList.push_back(std::move(entry));
}

// The same free-fall formula for a forward distance: 8 units at 16 units per second take 0.5 s, so
// a height of 3 gives 24. distanceZ must not be 0.
float GameManager::GetGravity(float distanceZ, float height) {
    float speed = ForwardSpeed();
    float t = distanceZ / speed;
    return 2.f * height / (t * t);
}

// Compares with a tolerance, so a value that differs only by float rounding is not listed twice.
void GameManager::AddStarValue(float value) {
    for (float v : StarValues)
        if (Approximately(v, value)) return;
    StarValues.push_back(value);
}

// Stops the runner but does not end the run: PassTime, the note cursors and the registered updates
// are left as they are while the revive window is open.
void GameManager::StepOnObstacle() {
    PlayerMgr& roster = PlayerMgr::Instance();
    roster.PlayerHandle.DieCmd.Excute();
    if (IPlayer* p = roster.CurrentPlayer()) p->SetCanMove(false);
    Host().OpenReviveWnd();
}

void GameManager::PlayMusic() {
    auto song = CurrentSongData();
    SoundManager* sound = SoundManager::Instance();
    if (!song || !sound) return;
    if (song->IsDIY())
        sound->PlayMusicDIY(false, PassTime);
    else
        sound->PlayMusic(song->File, PassTime, false);
}

void GameManager::StopMusic() {
    if (SoundManager* sound = SoundManager::Instance()) sound->StopMusic();
}

engine::Routine GameManager::WaitEndGame() {
    // The leading cursor can reach the last note while it is still MinSpace away; the wait covers
    // that distance and one unit more.
    co_await engine::WaitSeconds((MinSpace + 1.f) / ForwardSpeed());
    PlayerMgr& roster = PlayerMgr::Instance();
    // The wait and the jump onto the last tile end at about the same moment: the runner comes down on
    // that tile before it stops, or the last note would never be landed.
    for (IPlayer* p = roster.CurrentPlayer(); p && p->CanMove() && p->IsJumping(); p = roster.CurrentPlayer())
        co_await engine::NextFrame();
    roster.PlayerHandle.IdleCmd.Excute();
    if (IPlayer* p = roster.CurrentPlayer()) p->SetCanMove(false);
    // Leaves the idle character in view for a moment before the level is cleared away.
    co_await engine::WaitSeconds(1.2);
    EndGame();
}

// StarCount and CoinAddThisGame are not touched by the clearing; they are reset only when a run
// starts, so they still hold this run's results when the settlement window opens.
void GameManager::EndGame() {
    ClearDataEndGame();
    Host().OpenSettlementWnd();
}

void GameManager::EndGameReturnSongList() {
    PlayerMgr::Instance().PlayerHandle.IdleCmd.Excute();
    ClearDataEndGame();
    Host().OpenSongListWnd([] {});
}

// Serves both endings. After a full song CheckRingData has already removed itself, but a run left
// early still has it registered, so it is removed here as well. The character is looked up once
// and its update unhooked before its EndGame is called.
void GameManager::ClearDataEndGame() {
    GetWorld().Bus().Send("PlayerEndGame");
    Host().CloseLevelWindows();
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    if (player) RemoveUpdateAction(engine::Action::Bind(player, &IPlayer::OnUpdate));
    RemoveUpdateAction(engine::Action::Bind(this, &GameManager::CheckRingData));
    RingDataArray.clear();
    PassTime = 0;
    DrawnLead = 0;
    m_ringDataIndex = 0;
    m_ringDataNextIndex = 0;
    // Drops jumps that are still being computed. FixedUpdate checks its index against the list's
    // size for the case where this happens during its walk.
    m_stepActionList.clear();
    if (player) player->EndGame();
    if (RoadManager* road = RoadManager::TryInstance()) road->EndGame();
    if (auto* input = TernGameLibs::InputManager::TryInstance()) input->isInputEnable = false;
    Host().UnloadActiveScene();
    IsInGame = false;
    StarValues.clear();
}
