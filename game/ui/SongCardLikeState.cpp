/*
 * Flips the bound song's favourite mark on a tap and shows one of two icons to match. SetLikeState
 * binds a song and redraws; a click writes the flipped mark to the shared song data first and
 * redraws from it, so the icons follow the data.
 */
#include "game/ui/SongCardLikeState.h"

#include "engine/core/GameObject.h"
#include "game/data/SongData.h"
#include "game/shell/GameLog.h"
#include "game/ui/EventTriggerListener.h"

namespace TernGames {

void SongCardLikeState::Fields(engine::FieldVisitor& v) {
    v("m_enable", m_enable);
    v("m_disable", m_disable);
}

void SongCardLikeState::Start() {
    if (EventTriggerListener* l = EventTriggerListener::Get(GetGameObject()))
        l->onPointerClick.Add(
            EventTriggerListener::PointDelegate::Fn::Bind(this, &SongCardLikeState::OnClick));
}

void SongCardLikeState::OnClick(engine::ui::PointerEventData&) {
    if (!m_songData) {
        TernGameLibs::GameLog::Error("SongData is null!");
        return;
    }
    m_songData->SetFevorite(!m_songData->Fevorite());
    Refresh();
}

void SongCardLikeState::SetLikeState(const std::shared_ptr<SongData>& songData) {
    m_songData = songData;
    Refresh();
}

void SongCardLikeState::SetActive(bool active) {
    GetGameObject()->SetActive(active);
}

// With no song bound, fav is false and the m_disable icon shows.
void SongCardLikeState::Refresh() {
    const bool fav = m_songData && m_songData->Fevorite();
    if (engine::GameObject* go = m_enable.Get()) go->SetActive(fav);
    if (engine::GameObject* go = m_disable.Get()) go->SetActive(!fav);
}

} // namespace TernGames
