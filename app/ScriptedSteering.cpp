#include "app/ScriptedSteering.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/device/Screen.h"
#include "engine/physics/BoxCollider.h"
#include "game/data/DataManager.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/NormalRoad.h"
#include "game/level/PlayerMgr.h"

namespace {
constexpr int kFinger = engine::Input::kTouchBase;
constexpr float kFullWidthSeconds = 0.15f;

// The runner's point on the road: the middle of its trigger volume.
bool RunnerPoint(IPlayer* p, glm::vec3& out) {
    if (!p) return false;
    if (auto* c = p->GetComponent<engine::BoxCollider>()) {
        engine::Bounds b = c->WorldBounds();
        out = (b.min + b.max) * 0.5f;
    } else {
        out = p->GetTransform().GetPosition();
    }
    return true;
}
} // namespace

ScriptedSteering::ScriptedSteering(engine::World& world) : m_world(world) {
    world.onInput.Add(engine::Action::Bind(this, &ScriptedSteering::OnInput));
}

ScriptedSteering::~ScriptedSteering() {
    m_world.onInput.Remove(engine::Action::Bind(this, &ScriptedSteering::OnInput));
}

void ScriptedSteering::SetActive(bool active) {
    m_active = active;
}

bool ScriptedSteering::TargetX(float& x) {
    GameManager* gm = GameManager::TryInstance();
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    glm::vec3 at;
    if (!gm || !RunnerPoint(player, at)) return false;
    // The first tile whose far end is still ahead: the one under the runner, or the next it lands on.
    // The search starts a little before the record the chart check reached, so it stays short. A tile
    // the chart check has not yet passed is still to be landed on however far its end is behind: the
    // runner comes down on it with the middle of its volume past the end, so by distance alone the
    // finger would leave the lane just before the landing, or just after, by the rounding of the
    // runner's place.
    const auto& records = gm->RingDataArray;
    const size_t reached = static_cast<size_t>(std::max(0, gm->RingDataIndex()));
    size_t first = reached >= 2 ? reached - 2 : 0;
    for (size_t i = first; i < records.size(); ++i) {
        NormalRoad* road = records[i]->NormalRoad.Get();
        if (!road) continue;
        engine::Transform& t = road->GetTransform();
        glm::vec3 p = t.GetPosition();
        float endZ = p.z + t.GetLocalScale().z; // the tile's holders are unscaled
        if (endZ + 0.05f < at.z && i < reached) continue;
        x = p.x;
        return true;
    }
    return false;
}

void ScriptedSteering::OnInput() {
    // engine::Input applied its queue just before this hook, so these events count from the next frame,
    // and the input manager turns them into movement on the fixed step after that. The finger is therefore
    // placed open loop: runner x = anchor x + finger travel / width * sensitivity.
    const float width = static_cast<float>(engine::Screen::Width());
    const float y = static_cast<float>(engine::Screen::Height()) * 0.3f;
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    glm::vec3 at;
    const bool haveRunner = RunnerPoint(player, at);
    if (!m_active || !haveRunner) {
        if (m_down) engine::Input::InjectPointer(engine::PointerEvent::Kind::Up, kFinger, {m_fingerX, y});
        m_down = false;
        return;
    }
    const float sensitivity = TernGames::DataManager::DragSensitive();
    if (sensitivity <= 0) return;
    ++m_sinceMove;
    const float expected = m_anchorX + (m_fingerX - m_anchorFinger) / width * sensitivity;
    // Something else moved the runner (a revive): start a fresh drag from where it is now.
    const bool drifted = m_down && m_sinceMove > 3 && std::abs(expected - at.x) > 0.05f;
    if (!m_down || drifted) {
        if (m_down) engine::Input::InjectPointer(engine::PointerEvent::Kind::Up, kFinger, {m_fingerX, y});
        m_fingerX = width * 0.5f;
        m_anchorFinger = m_fingerX;
        m_anchorX = at.x;
        m_sinceMove = 0;
        engine::Input::InjectPointer(engine::PointerEvent::Kind::Down, kFinger, {m_fingerX, y});
        m_down = true;
        return;
    }
    float target;
    if (!TargetX(target)) return;
    const float wantFinger = m_anchorFinger + (target - m_anchorX) / sensitivity * width;
    const float dt = static_cast<float>(m_world.Time().unscaledDeltaTime);
    const float maxPx = width * dt / kFullWidthSeconds;
    const float movePx = std::clamp(wantFinger - m_fingerX, -maxPx, maxPx);
    if (std::abs(movePx) < 0.01f) return;
    if (m_fingerX + movePx < 0.f || m_fingerX + movePx > width) {
        // Out of screen: lift; the next frame puts the finger down again in the middle.
        engine::Input::InjectPointer(engine::PointerEvent::Kind::Up, kFinger, {m_fingerX, y});
        m_down = false;
        return;
    }
    m_fingerX += movePx;
    m_sinceMove = 0;
    engine::Input::InjectPointer(engine::PointerEvent::Kind::Move, kFinger, {m_fingerX, y});
}
