/*
 * Ties a toggle to one character: switching it on runs Select, which loads the character and
 * announces the change; switching it off does nothing here.
 */
#include "game/ui/SelectPlayerBtn.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Toggle.h"
#include "game/data/ActorDataManager.h"
#include "game/level/PlayerMgr.h"

namespace TernGames {

void SelectPlayerBtn::Fields(engine::FieldVisitor& v) {
    v("m_playerId", m_playerId);
}

void SelectPlayerBtn::Awake() {
    m_toggle = GetComponent<engine::ui::Toggle>();
    if (m_toggle)
        m_toggle->onValueChanged.Add(
            engine::DelegateList<bool>::Fn::Bind(this, &SelectPlayerBtn::OnValueChanged));
}

void SelectPlayerBtn::OnValueChanged(bool on) {
    if (on) Select();
}

void SelectPlayerBtn::Select() {
    ActorDataManager& actors = ActorDataManager::Instance();
    // A locked character is still loaded and announced below, but the stored id in use stays as it
    // was.
    if (auto actor = actors.GetItem(m_playerId); actor && actor->IsUnlock())
        actors.SetPlayerIdInUse(m_playerId);
    PlayerMgr::Instance().LoadPlayer(m_playerId);
    GetWorld().Bus().Send("ChangePlayer");
}

} // namespace TernGames
