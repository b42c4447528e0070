#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/ISongCard.h"
#include "game/ui/SongCardLikeState.h"
#include "game/ui/SongCardPlayBtn.h"
#include "game/ui/SongCardStarPanel.h"

namespace TernGames {

class SongData;
enum class ImportDifficulty;

// The song card of the song list and of the settlement screen's suggestions: cover, name, author, best
// stars, favourite heart, preview button, and by lock state a play button, a price button (paid from the
// profile's coins) or an advertisement button. Every binding sets all of it, so a recycled card never
// shows the previous song's state.
class NormalSongCard : public ISongCard {
public:
    static constexpr const char* kNotEnoughKey = "not_enough_coins";
    static constexpr const char* kAdUnavailableKey = "ad_not_ready_please_try_later";
    static constexpr const char* kAdPlacement = "unlock";
    // Insets of the name and author block: past the cover on the left, and on the right past one price
    // button or two (the card template's layout).
    static constexpr float kLeftInset = 224.f;
    static constexpr float kRightInsetOneButton = 214.f;
    static constexpr float kRightInsetTwoButtons = 390.f;

    engine::ObjectRef m_adBtnGo;
    engine::ObjectRef m_playBtnGo;
    engine::ObjectRef m_diamondBtnGo;
    engine::ComponentRef<engine::ui::Text> m_nameTxt;
    engine::ComponentRef<engine::ui::RectTransform> m_nameTextRts;
    engine::ComponentRef<engine::ui::Text> m_authorTxt;
    engine::ObjectRef m_lockStateGo;
    engine::ComponentRef<SongCardLikeState> m_songCardLikeState;
    engine::ComponentRef<SongCardPlayBtn> m_songCardPlayBtn;
    engine::ComponentRef<SongCardStarPanel> m_songCardStarPanel;
    engine::ComponentRef<engine::ui::Text> m_diamondTxt;
    engine::ComponentRef<engine::ui::RectTransform> m_diamondRts;
    engine::ComponentRef<engine::ui::RectTransform> m_playRts;
    engine::ComponentRef<engine::ui::Image> m_songImg;
    // Locked songs with no price to pay (VIP, events, levels) show a tag in the buttons' place.
    engine::ObjectRef m_lockTagGo;
    engine::ComponentRef<engine::ui::Text> m_lockTagTxt;
    engine::ComponentRef<engine::ui::Image> m_lockTagIcon;
    // Imported songs only: deletes the song, on a second tap so one slip loses nothing.
    engine::ObjectRef m_deleteBtnGo;
    engine::ComponentRef<engine::ui::Image> m_deleteIcon;

    void Fields(engine::FieldVisitor& v) override;

    const std::shared_ptr<SongData>& Song() const { return m_songData; }
    const std::string& PageName() const { return m_pageName; }
    glm::vec2 DiamondAnchorOri() const { return m_diamondAnchorOri; }

    void OnClickPlayBtn();
    void OnClickAdBtn();
    void OnClickDiamondBtn();
    void OnClickDeleteBtn();
    // Imported songs only: the player's difficulty, charted again from the stored analysis.
    void OnPickDifficulty(ImportDifficulty d);

protected:
    void OnAwake() override;
    void OnSetTableItem() override;

private:
    void ArmDelete(bool armed);
    void ShowDifficulty();
    void OnSetSongData();
    void CheckShowBtn();
    void CheckLock();
    // A SongListWnd is open and this card is one of its own.
    bool InSongList() const;
    static void Play(const std::shared_ptr<SongData>& song);
    static void RefreshCoins();

    glm::vec2 m_diamondAnchorOri{0.f};
    std::shared_ptr<SongData> m_songData;
    std::string m_pageName = "SongListWnd";
    bool m_deleteArmed = false;
};

} // namespace TernGames
