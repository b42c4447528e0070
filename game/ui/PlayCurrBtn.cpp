/*
 * Shows the current song's name on a button and starts that song when tapped. Start hooks up the
 * tap and listens for ChangePlaySong, whose arrival reads the name from GameManager again;
 * OnDestroy ends the listening.
 */
#include "game/ui/PlayCurrBtn.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/SongData.h"
#include "game/level/GameManager.h"
#include "game/ui/CalibrationWnd.h"
#include "game/ui/SettingsWnd.h"

namespace TernGames {

void PlayCurrBtn::Fields(engine::FieldVisitor& v) {
    v("m_nameTxt", m_nameTxt);
    v("m_button", m_button);
    v("m_nameTxtRts", m_nameTxtRts);
}

void PlayCurrBtn::Start() {
    // References the template left unset are filled from this object and from the name's own
    // object; ones already set are kept.
    if (!m_button.Get()) m_button.Set(GetComponent<engine::ui::Button>());
    if (!m_nameTxtRts.Get() && m_nameTxt.Get())
        m_nameTxtRts.Set(m_nameTxt->GetComponent<engine::ui::RectTransform>());
    Refresh();
    if (engine::ui::Button* b = m_button.Get())
        b->onClick.Add(engine::Action::Bind(this, &PlayCurrBtn::OnClick));
    GetWorld().Bus().AddListener("ChangePlaySong",
                                 engine::MessageBus::Listener::Bind(this, &PlayCurrBtn::OnChangePlaySong));
}

void PlayCurrBtn::OnDestroy() {
    // Bound from the same object and method as in Start; the two must stay alike for the removal
    // to find its listener.
    GetWorld().Bus().RemoveListener("ChangePlaySong",
                                    engine::MessageBus::Listener::Bind(this, &PlayCurrBtn::OnChangePlaySong));
}

// Reads the name afresh from GameManager and keeps no copy of the song; with no manager or no song
// the text is empty.
void PlayCurrBtn::Refresh() {
    GameManager* gm = GameManager::Instance();
    std::shared_ptr<SongData> song = gm ? gm->CurrentSongData() : nullptr;
    if (engine::ui::Text* t = m_nameTxt.Get()) t->SetText(song ? song->Name : "");
}

void PlayCurrBtn::OnChangePlaySong(const std::any&) {
    // A long name may have been shifted, so the new one starts from the origin.
    if (engine::ui::RectTransform* rt = m_nameTxtRts.Get()) rt->SetAnchoredPosition({0.f, 0.f});
    Refresh();
}

void PlayCurrBtn::OnClick() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->IsInGame) return;
    // The settings and the calibration hold the song list until they close.
    if (SettingsWnd::Exist() || CalibrationWnd::Exist()) return;
    gm->InitCurrentSongData(gm->CurrentSongData());
}

} // namespace TernGames
