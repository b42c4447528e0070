/*
 * Fills one song card from its SongData and acts on its buttons. OnAwake hooks the buttons up;
 * from then on a new table item is cast to a SongData and goes through OnSetSongData, which sets
 * the texts, cover, stars, delete button and difficulty picker before CheckShowBtn and CheckLock
 * choose what the lock state shows. The tap handlers read m_songData at the time of the tap, and
 * starting a song goes through Play, which does nothing during a run. Unlocking by coins or
 * advertisement binds the song again, so the buttons follow the new lock state.
 */
#include "game/ui/NormalSongCard.h"

#include "game/ui/UIItem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/data/DataManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/data/UILocalization.h"
#include "game/level/GameManager.h"
#include "game/level/GameScene.h"
#include "game/resources/SoundAssetManager.h"
#include "game/resources/SpriteManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/RewardedAd.h"
#include "game/shell/SoundManager.h"
#include "game/ui/ComMarquee.h"
#include "game/ui/HintBoxWnd.h"
#include "game/import/SongImportQueue.h"
#include "game/import/SongImporter.h"
#include "game/ui/ImportDifficultyPicker.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/SongCardLikeState.h"
#include "game/ui/SongCardPlayBtn.h"
#include "game/ui/SongCardStarPanel.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/UIResourceBar.h"
#include "game/ui/WindowManager.h"

namespace TernGames {

using TernGameLibs::GameLog;

namespace {
void Show(const engine::ObjectRef& r, bool on) {
    if (engine::GameObject* go = r.Get()) go->SetActive(on);
}

// Adds the action to the object's button; an unset reference or an object without a Button is
// passed over.
void OnClick(const engine::ObjectRef& r, engine::Action action) {
    engine::GameObject* go = r.Get();
    if (auto* b = go ? go->GetComponent<engine::ui::Button>() : nullptr) b->onClick.Add(std::move(action));
}

void SetLabel(const engine::ObjectRef& button, const char* key) {
    engine::GameObject* go = button.Get() ? button.Get()->FindChild("Label") : nullptr;
    LocalizationText::Set(go, key);
}

bool SettlementOpen() {
    // A window counts only while it still has its object, so an entry without one does not make
    // the settlement screen look open.
    for (const auto& w : WindowManager::AllWindows())
        if (w && w->WndObject() && w->TemplateName() == "SettlementWnd") return true;
    return false;
}

// Climbs the parent chain starting from the object itself, so an object counts as below itself. A
// null on either side gives false.
bool IsBelow(const engine::GameObject* go, const engine::GameObject* ancestor) {
    if (!ancestor) return false;
    for (const engine::Transform* t = go ? &go->GetTransform() : nullptr; t; t = t->GetParent())
        if (t->GetGameObject() == ancestor) return true;
    return false;
}
} // namespace

// Hands each reference to the visitor under its member's name; a new reference member needs its
// own line here to be visited.
void NormalSongCard::Fields(engine::FieldVisitor& v) {
    v("m_adBtnGo", m_adBtnGo);
    v("m_playBtnGo", m_playBtnGo);
    v("m_diamondBtnGo", m_diamondBtnGo);
    v("m_nameTxt", m_nameTxt);
    v("m_nameTextRts", m_nameTextRts);
    v("m_authorTxt", m_authorTxt);
    v("m_lockStateGo", m_lockStateGo);
    v("m_songCardLikeState", m_songCardLikeState);
    v("m_songCardPlayBtn", m_songCardPlayBtn);
    v("m_songCardStarPanel", m_songCardStarPanel);
    v("m_diamondTxt", m_diamondTxt);
    v("m_diamondRts", m_diamondRts);
    v("m_playRts", m_playRts);
    v("m_songImg", m_songImg);
    v("m_lockTagGo", m_lockTagGo);
    v("m_lockTagTxt", m_lockTagTxt);
    v("m_lockTagIcon", m_lockTagIcon);
    v("m_deleteBtnGo", m_deleteBtnGo);
    v("m_deleteIcon", m_deleteIcon);
}

void NormalSongCard::OnAwake() {
    OnClick(m_adBtnGo, engine::Action::Bind(this, &NormalSongCard::OnClickAdBtn));
    OnClick(m_playBtnGo, engine::Action::Bind(this, &NormalSongCard::OnClickPlayBtn));
    OnClick(m_diamondBtnGo, engine::Action::Bind(this, &NormalSongCard::OnClickDiamondBtn));
    OnClick(m_deleteBtnGo, engine::Action::Bind(this, &NormalSongCard::OnClickDeleteBtn));
    // Kept before CheckShowBtn can move the price button: an OnlyDiamond song puts it at the play
    // button's place, and a later DIAMOND song on the same card needs the original position back.
    if (engine::ui::RectTransform* rt = m_diamondRts.Get()) m_diamondAnchorOri = rt->GetAnchoredPosition();
    SetLabel(m_playBtnGo, "PLAY");
    SetLabel(m_adBtnGo, "FREE");
    // Decided once, when the card wakes, and reported with its clicks from then on; opening or
    // closing the settlement screen later does not change it.
    m_pageName = SettlementOpen() ? "SettlementWnd" : "SongListWnd";
}

void NormalSongCard::OnSetTableItem() {
    ISongCard::OnSetTableItem();
    // The cast gives null for an item that is no SongData, and OnSetSongData handles that case.
    m_songData = std::dynamic_pointer_cast<SongData>(m_tableItem);
    OnSetSongData();
}

// The Exist check comes first, so Instance is asked for only while the list is open. A card on the
// settlement screen fails the parent test even when a list is open too.
bool NormalSongCard::InSongList() const {
    return SongListWnd::Exist() && IsBelow(GetGameObject(), SongListWnd::Instance()->WndObject());
}

void NormalSongCard::OnSetSongData() {
    if (!m_songData) {
        GameLog::Error("NormalSongCard的SongData为空");
        // The looks stay; the preview must not go on playing a song the card no longer holds.
        if (SongCardPlayBtn* preview = m_songCardPlayBtn.Get()) preview->SetSongData(nullptr);
        return;
    }
    if (engine::ui::RectTransform* rt = m_nameTextRts.Get()) rt->SetAnchoredPosition({0.f, 0.f});
    if (engine::ui::Text* t = m_nameTxt.Get()) t->SetText(m_songData->Name);
    // The name swings when it is too long for its box; placed back at the start, it is judged again.
    if (engine::ui::RectTransform* rt = m_nameTextRts.Get())
        if (engine::Transform* box = rt->GetTransform().GetParent())
            if (auto* marquee = box->GetGameObject()->GetComponent<ComMarquee>();
                marquee && engine::ui::RectTransform::Of(box->GetGameObject())->Resolved())
                marquee->JudgeNeedMove();
    // An imported song has no artist on record; its card says whose it is, or that its chart is on the way.
    if (engine::ui::Text* t = m_authorTxt.Get())
        t->SetText(m_songData->importing ? UILocalization::Name("making_a_chart")
                   : m_songData->IsDIY() && m_songData->Author.empty() ? UILocalization::Name("my_songs")
                                                                       : m_songData->Author);
    if (SongCardPlayBtn* preview = m_songCardPlayBtn.Get()) preview->SetSongData(m_songData);
    if (TernGameRes::SpriteManager* sprites = TernGameRes::SpriteManager::Instance())
        sprites->SetCoverImage(m_songImg.Get(), m_songData->Cover, m_songData->CoverIndex);
    if (SongCardStarPanel* stars = m_songCardStarPanel.Get()) stars->SetStarNum(m_songData->StarNum());
    // Deleting is offered in the song list only, so an imported song suggested elsewhere shows no
    // delete button.
    Show(m_deleteBtnGo, m_songData->IsDIY() && InSongList());
    ShowDifficulty();
    // A recycled card must not carry an armed state over to the next song, or that song would be
    // deleted on its first tap.
    ArmDelete(false);
    CheckShowBtn();
    CheckLock();
    // Has to follow CheckShowBtn and CheckLock, which have just shown some of these objects by
    // lock state; run earlier, this hiding would be undone.
    if (m_songData->importing) {
        // Shown with its progress ring only: nothing on it can be played or bought yet.
        for (const auto* go : {&m_playBtnGo, &m_diamondBtnGo, &m_adBtnGo, &m_lockTagGo, &m_lockStateGo})
            Show(*go, false);
        if (SongCardLikeState* like = m_songCardLikeState.Get()) like->SetActive(false);
        if (SongCardStarPanel* stars = m_songCardStarPanel.Get()) stars->SetActive(false);
    }
}

// Shows the picker for imported songs in the list and hides one left from an earlier binding
// otherwise. It is made the first time it is needed and found again by its name under Info.
void NormalSongCard::ShowDifficulty() {
    const bool imported = (m_songData->IsDIY() || m_songData->importing) && InSongList();
    engine::GameObject* info = UIItem::Control("Info", GetGameObject());
    engine::GameObject* picker = info ? info->FindChild("Difficulty") : nullptr;
    if (!imported) {
        if (picker) picker->SetActive(false);
        return;
    }
    // The callback holds the card and not the song: OnPickDifficulty looks up m_songData when
    // tapped, so one picker serves each song the card is later bound to.
    if (!picker)
        picker = ImportDifficultyPicker::Ensure(info, [this](ImportDifficulty d) { OnPickDifficulty(d); });
    if (!picker) return;
    picker->SetActive(true);
    // The queue is asked by this name: Name while the song is importing or has no Note, otherwise
    // the Note. OnPickDifficulty must build the name the same way, or its picks would not be found
    // here.
    const std::string name = m_songData->importing || m_songData->Note.empty() ? m_songData->Name : m_songData->Note;
    const auto pick = SongImportQueue::Instance().PickFor(name);
    // A pick waiting in the queue wins over the rest, so the picker shows what the player chose
    // last and not the difficulty of the chart still stored.
    ImportDifficultyPicker::Show(picker, pick ? *pick
                                        : m_songData->importing ? SongImportQueue::Instance().DifficultyFor(name)
                                                                : SongImporter::StoredDifficulty(m_songData->SongId));
}

// Changes the difficulty of an imported song, but not during a run. A song still importing only
// has its setting changed, while a finished one is queued to be charted again.
void NormalSongCard::OnPickDifficulty(ImportDifficulty d) {
    if (!m_songData) return;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->IsInGame) return;
    SongImportQueue& queue = SongImportQueue::Instance();
    if (m_songData->importing) {
        // Still on its way: the import charts it at this difficulty.
        queue.SetDifficultyFor(m_songData->Name, d);
    } else {
        const std::string name = m_songData->Note.empty() ? m_songData->Name : m_songData->Note;
        const auto pick = queue.PickFor(name);
        // The waiting pick is compared before the stored difficulty. With A stored and B waiting,
        // tapping B does nothing, while tapping A queues the song again; with nothing waiting,
        // tapping A does nothing.
        if (pick ? *pick == d : SongImporter::StoredDifficulty(m_songData->SongId) == d) return;
        GameLog::Info(std::string("chart imported song ") + name + " again at " + ImportDifficultyName(d));
        queue.Rechart(name, d);
        HintBoxWnd::Show(UILocalization::Name("charting_your_song_again"));
    }
    engine::GameObject* info = UIItem::Control("Info", GetGameObject());
    ImportDifficultyPicker::Show(info ? info->FindChild("Difficulty") : nullptr, d);
}

// Sets the flag and the icon colour together, so a red icon means the next tap deletes; unarmed it
// is a faint white.
void NormalSongCard::ArmDelete(bool armed) {
    m_deleteArmed = armed;
    if (engine::ui::Image* icon = m_deleteIcon.Get())
        icon->SetColor(armed ? glm::vec4(0.98f, 0.3f, 0.35f, 1.f) : glm::vec4(1.f, 1.f, 1.f, 0.55f));
}

// The first tap arms the button and shows a hint, the second deletes. After the records are
// removed, the song is replaced as the current one and its audio let go before the list is
// rebuilt, so the refresh no longer meets it as current.
void NormalSongCard::OnClickDeleteBtn() {
    if (!m_songData || !m_songData->IsDIY()) return;
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->IsInGame) return;
    if (!m_deleteArmed) {
        ArmDelete(true);
        HintBoxWnd::Show(UILocalization::Name("tap_again_to_delete_this_song"));
        return;
    }
    // A copy of the pointer, because refreshing the list can bind this card to another song while
    // this one is still needed.
    const std::shared_ptr<SongData> song = m_songData;
    GameLog::Info("delete imported song " + song->Name);
    // Its records are kept under the file's name, which its title may differ from.
    SongDataManager::RemoveDIYSong(song->Note.empty() ? song->Name : song->Note, song->SongId);
    // The music scan would bring it straight back; a file dropped on the window later imports it again.
    engine::Prefs().SetInt("DIYremoved" + std::to_string(song->SongId), 1);
    auto& sounds = TernGameRes::SoundAssetManager::Instance();
    // Compared by id, so another SongData object for the same song also counts as current.
    const bool wasCurrent = gm->CurrentSongData() && gm->CurrentSongData()->SongId == song->SongId;
    if (wasCurrent) {
        if (auto* sound = TernGameLibs::SoundManager::TryInstance()) sound->StopMusic();
        // The song with sort id 1 takes over, so the game does not keep the deleted song as its
        // current one.
        gm->SetCurrentSongData(SongDataManager::Instance().GetSongBySortId(1));
    }
    if (sounds.CurrentDIYPath() == song->File) sounds.SetDIYAudio(nullptr, "");
    if (SongListWnd::Exist()) {
        SongListWnd::Instance()->RefreshSongs();
        // Needed only when the current song changed; otherwise the music was not stopped here. It
        // comes after the refresh, when the list no longer holds the deleted song.
        if (wasCurrent) SongListWnd::Instance()->PlayCurrentMusic();
    }
}

// Works out the four flags first and then applies each one, shown or hidden, so nothing stays from
// the previous song. Price buttons belong to the song list: outside it a DIAMOND song offers only
// the advertisement, and an OnlyDiamond song shows the lock tag.
void NormalSongCard::CheckShowBtn() {
    bool play = false, diamond = false, ad = false, tag = false;
    glm::vec2 diamondAt = m_diamondAnchorOri;
    if (m_songData->IsUnLock()) {
        play = true;
    } else {
        const bool inList = InSongList();
        switch (m_songData->LockType()) {
        case LOCKTYPE::OnlyDiamond:
            diamond = inList;
            tag = !inList;
            // With no advertisement button beside it, the price button takes the play button's
            // position.
            if (engine::ui::RectTransform* p = m_playRts.Get()) diamondAt = p->GetAnchoredPosition();
            break;
        case LOCKTYPE::OnlyAD:
            ad = true;
            break;
        case LOCKTYPE::DIAMOND:
            diamond = inList;
            ad = true;
            break;
        default:
            tag = true;
            break; // VIP, events, levels: nothing to pay here
        }
    }
    Show(m_playBtnGo, play);
    Show(m_diamondBtnGo, diamond);
    Show(m_adBtnGo, ad);
    Show(m_lockTagGo, tag);
    if (diamond) {
        if (engine::ui::Text* t = m_diamondTxt.Get()) t->SetText(std::to_string(m_songData->UnlockNum));
        if (engine::ui::RectTransform* rt = m_diamondRts.Get()) rt->SetAnchoredPosition(diamondAt);
    }
    // The name and author take the room of a price button that is not shown.
    if (engine::GameObject* info = UIItem::Control("Info", GetGameObject())) {
        auto* rt = engine::ui::RectTransform::Of(info);
        const float right = diamond ? kRightInsetTwoButtons : kRightInsetOneButton;
        // With a price button the right inset is 390: the width delta is -(224 + 390) = -614 and
        // the centre moves to (224 - 390) / 2 = -83. Without one it is 214, giving -438 and 5. The
        // height and the vertical position stay as they were.
        rt->SetSizeDelta({-(kLeftInset + right), rt->sizeDelta.y});
        rt->SetAnchoredPosition({(kLeftInset - right) * 0.5f, rt->GetAnchoredPosition().y});
    }
    if (tag) {
        // Only VIP gets the crown; the other tagged songs, an OnlyDiamond one outside the list
        // among them, read as locked.
        const bool vip = m_songData->LockType() == LOCKTYPE::VIP;
        if (engine::ui::Text* t = m_lockTagTxt.Get())
            LocalizationText::Set(t->GetGameObject(), vip ? "VIP" : "LOCKED");
        if (engine::ui::Image* i = m_lockTagIcon.Get()) i->SetSprite(vip ? "icon_crown" : "icon_lock");
    }
}

// The lock overlay is shown exactly when the heart and stars are hidden. The heart is given the
// song even while hidden, so it does not keep the last one's state.
void NormalSongCard::CheckLock() {
    const bool unlocked = m_songData->IsUnLock();
    Show(m_lockStateGo, !unlocked);
    if (SongCardLikeState* like = m_songCardLikeState.Get()) {
        like->SetActive(unlocked);
        like->SetLikeState(m_songData);
    }
    if (SongCardStarPanel* stars = m_songCardStarPanel.Get()) stars->SetActive(unlocked);
}

// Does nothing during a run, so a song unlocked by a late advertisement answer stays unlocked but
// does not interrupt the level.
void NormalSongCard::Play(const std::shared_ptr<SongData>& song) {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->IsInGame) return;
    gm->InitCurrentSongData(song);
}

// Updates the resource bar of the current scene when there is one, and otherwise asks the game's
// host to update the coins.
void NormalSongCard::RefreshCoins() {
    if (GameScene* scene = GameScene::Instance())
        if (UIResourceBar* bar = scene->ResourceBar()) {
            bar->UpdateCoin();
            return;
        }
    if (GameManager* gm = GameManager::TryInstance()) gm->Host().UpdateCoin();
}

void NormalSongCard::OnClickPlayBtn() {
    if (!m_songData) {
        GameLog::Error("SongData==null");
        return;
    }
    AnalyticDataHelper::SetButtonClick("000", m_pageName, m_songData->SongId);
    Play(m_songData);
}

void NormalSongCard::OnClickAdBtn() {
    if (!m_songData) {
        GameLog::Error("SongData==null");
        return;
    }
    AnalyticDataHelper::SetButtonClick("001", m_pageName, m_songData->SongId);
    std::shared_ptr<SongData> song = m_songData;
    // Unlocked since the buttons were last set, for example through another card: it plays at once
    // with no advertisement.
    if (song->IsUnLock()) {
        Play(song);
        return;
    }
    engine::Ref<NormalSongCard> self(this);
    // The answer may come frames later, when this card shows another song or is gone.
    TernGameLibs::RewardedAds::Current().Show(kAdPlacement, [song, self](TernGameLibs::RewardedAdResult r) {
        if (r != TernGameLibs::RewardedAdResult::Granted) {
            if (r == TernGameLibs::RewardedAdResult::Unavailable) HintBoxWnd::ShowKey(kAdUnavailableKey);
            return;
        }
        // The reward goes to the song asked for, whatever the card shows by now; the card is
        // redrawn only if it still exists and holds that same song.
        song->SetIsUnLock(true);
        if (NormalSongCard* card = self.Get(); card && card->m_songData == song) card->OnSetSongData();
        Play(song);
    });
}

// Pays from the coins and then plays; a song already unlocked is played without paying again.
void NormalSongCard::OnClickDiamondBtn() {
    if (!m_songData) {
        GameLog::Error("SongData==null");
        return;
    }
    AnalyticDataHelper::SetButtonClick("002", m_pageName, m_songData->SongId);
    std::shared_ptr<SongData> song = m_songData;
    if (!song->IsUnLock()) {
        // A negative price counts as 0, so buying can never add coins. With 50 coins and a price
        // of 30, 20 are left; having exactly the price is enough.
        const int price = std::max(0, song->UnlockNum);
        const int coins = DataManager::CoinCount();
        if (coins < price) {
            HintBoxWnd::ShowKey(kNotEnoughKey);
            return;
        }
        DataManager::SetCoinCount(coins - price);
        // Must come before OnSetSongData, which reads the lock state to swap the price button for
        // the play button.
        song->SetIsUnLock(true);
        RefreshCoins();
        OnSetSongData();
    }
    Play(song);
}

} // namespace TernGames
