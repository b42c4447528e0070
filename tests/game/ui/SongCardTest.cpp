/*
 * Checks what a song card shows and does for each kind of song, button tap and advert result.
 * MakeSong builds the data, MakeCard creates the card inside the song list or on its own, and Bind
 * hands it the song and runs a frame so that Tap can reach its buttons. The outcome is read back
 * from the card's objects, the preference store, the recorded analytics events and gm, which tells
 * whether a game is being started and with which song. Coins and advert results have to be set
 * before the tap that uses them. Two tables of cases drive the lock state and advert tests.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/analytics/AnalyticServices.h"
#include "game/data/DataManager.h"
#include "game/data/UILocalization.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/RewardedAd.h"
#include "game/ui/HintBoxWnd.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SongListWnd.h"
#include "tests/game/ui/SongListFixture.h"

using namespace TernGames;

namespace {

// An unset reference counts as hidden, so a false result does not prove that the object exists.
bool Shown(const engine::ObjectRef& r) {
    return r.Get() && r.Get()->ActiveSelf();
}

// Apart from lock and price, the fields follow from the id, so a test can foretell them: id 2 is
// named "Song 2". The id also begins the preference keys the tests read, such as "6_IsUnLock".
std::shared_ptr<SongData> MakeSong(int id, LOCKTYPE lock, int price = 0) {
    auto s = std::make_shared<SongData>();
    s->SongId = id;
    s->SortId = id;
    s->Name = "Song " + std::to_string(id);
    s->Author = "Band " + std::to_string(id);
    // The remainder keeps the number between 1 and 6: id 5 gives song06 and id 8 wraps round to
    // song03.
    s->Cover = "song0" + std::to_string(id % 6 + 1);
    s->CoverIndex = id % 10;
    s->File = "song0" + std::to_string(id % 6 + 1);
    s->Note = s->File;
    s->UnlockType = static_cast<int>(lock);
    s->UnlockNum = price;
    return s;
}

class SongCardTest : public SongListFixture {
protected:
    void SetUp() override {
        SongListFixture::SetUp();
        // UseRecorder returns a reference, so events only points at the recorder and the fixture
        // does not delete it.
        events = &AnalyticServices::UseRecorder();
        AnalyticDataHelper::Instance(); // reporting on, as on a first start
    }
    // A card in the open song list, or on its own as the settlement screen shows them.
    NormalSongCard* MakeCard(bool inList) {
        engine::GameObject* parent = root->SafeLayer(ECanvasLayer::SubWindow);
        // Where the card sits changes what it offers: a DIAMOND song shows its price button in the
        // list but not outside it.
        if (inList) {
            GlobalFunc::OpenWnd<SongListWnd>();
            parent = SongListWnd::Instance()->WndObject();
        }
        engine::GameObject* go = world->Instantiate("UI/Item/NormalSongCard", &parent->GetTransform());
        EXPECT_NE(go, nullptr);
        Frame();
        // A failed creation is recorded above without stopping the test, so the caller can receive
        // null.
        return go ? go->GetComponent<NormalSongCard>() : nullptr;
    }
    // Takes the general item type, not SongData, so that a test can also bind something that is no
    // song.
    void Bind(NormalSongCard* card, std::shared_ptr<ITableItem> item) {
        card->SetTableItem(std::move(item));
        Frame(); // laid out, so its buttons can be tapped
    }
    TernGames::EventRecorder* events = nullptr;
    // Gives the properties of the clicks on one button, in the order Find returns them. In these
    // tests "000" is the play button, "001" the advert button and "002" the price button. An event
    // without a button_id is compared as "" and so left out.
    std::vector<nlohmann::json> ClickRecords(const std::string& id) const {
        std::vector<nlohmann::json> out;
        for (auto& r : events->Find("button_click"))
            if (r["properties"].value("button_id", "") == id) out.push_back(r["properties"]);
        return out;
    }
    int Clicks(const std::string& id) const {
        return static_cast<int>(ClickRecords(id).size());
    }
};

// One row of what a card shows for a song's lock state.
struct ButtonCase {
    // The first three fields set up the card, and the others are what it must then show.
    LOCKTYPE lock;
    bool unlocked;
    bool inList;
    bool play, diamond, ad, tag;
    bool diamondAtPlay; // the price button moved to the play button's place
};

// Joins the card fixture with the table's rows, and each row runs as a test of its own with a
// fresh SetUp.
class SongCardButtons : public SongCardTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(SongCardButtons, ShowTheButtonsOfTheLockStateAndNothingLeftOver) {
    const ButtonCase c = GetParam();
    NormalSongCard* card = MakeCard(c.inList);
    ASSERT_NE(card, nullptr);
    // First an unlocked song with a favourite and stars, so leftovers of it would show.
    auto before = MakeSong(1, LOCKTYPE::OPEN);
    before->SetFevorite(true);
    before->SetStarNum(3);
    Bind(card, before);
    // Makes sure the first song really left its play button on, otherwise finding it hidden later
    // would prove nothing about rebinding.
    ASSERT_TRUE(Shown(card->m_playBtnGo));

    auto song = MakeSong(2, c.lock, 150);
    // The unlock is set on the song and its lock type stays, so a VIP song that is unlocked must
    // look like an open one.
    if (c.unlocked) song->SetIsUnLock(true);
    Bind(card, song);
    EXPECT_EQ(Shown(card->m_playBtnGo), c.play);
    EXPECT_EQ(Shown(card->m_diamondBtnGo), c.diamond);
    EXPECT_EQ(Shown(card->m_adBtnGo), c.ad);
    EXPECT_EQ(Shown(card->m_lockTagGo), c.tag);
    // An OPEN song counts as unlocked even with its flag false. The lock sign is the opposite of
    // the favourite and star panels: a locked song shows the sign, any other shows the two panels.
    const bool locked = !c.unlocked && c.lock != LOCKTYPE::OPEN;
    EXPECT_EQ(Shown(card->m_lockStateGo), locked);
    EXPECT_EQ(card->m_songCardLikeState->GetGameObject()->ActiveSelf(), !locked);
    EXPECT_EQ(card->m_songCardStarPanel->GetGameObject()->ActiveSelf(), !locked);
    EXPECT_EQ(card->m_nameTxt->text, "Song 2");
    // The play button on the card keeps its own song, which must be replaced along with the
    // card's.
    EXPECT_EQ(card->m_songCardPlayBtn->Song(), song);
    if (c.diamond) {
        EXPECT_EQ(card->m_diamondTxt->text, "150");
        // A DIAMOND song in the list also has an advert button, so its price stays at the original
        // anchor. An OnlyDiamond song has neither play nor advert button, and its price takes the
        // play button's place.
        const glm::vec2 want =
            c.diamondAtPlay ? card->m_playRts->GetAnchoredPosition() : card->DiamondAnchorOri();
        EXPECT_EQ(card->m_diamondRts->GetAnchoredPosition(), want);
    }
}

// Outside the list no price is offered: DIAMOND keeps just its advert button and OnlyDiamond falls
// back to the tag. VIP, Activity and Level songs show the tag while locked.
INSTANTIATE_TEST_SUITE_P(LockStates, SongCardButtons,
                         ::testing::Values(
                             // lock, unlocked, in list: play, diamond, ad, tag, diamond at play
                             ButtonCase{LOCKTYPE::OPEN, false, true, true, false, false, false, false},
                             ButtonCase{LOCKTYPE::DIAMOND, false, true, false, true, true, false, false},
                             ButtonCase{LOCKTYPE::DIAMOND, false, false, false, false, true, false, false},
                             ButtonCase{LOCKTYPE::DIAMOND, true, false, true, false, false, false, false},
                             ButtonCase{LOCKTYPE::OnlyAD, false, true, false, false, true, false, false},
                             ButtonCase{LOCKTYPE::OnlyAD, false, false, false, false, true, false, false},
                             ButtonCase{LOCKTYPE::OnlyDiamond, false, true, false, true, false, false, true},
                             ButtonCase{LOCKTYPE::OnlyDiamond, false, false, false, false, false, true,
                                        false},
                             ButtonCase{LOCKTYPE::OnlyDiamond, true, true, true, false, false, false, false},
                             ButtonCase{LOCKTYPE::VIP, false, true, false, false, false, true, false},
                             ButtonCase{LOCKTYPE::VIP, true, true, true, false, false, false, false},
                             ButtonCase{LOCKTYPE::Activity, false, false, false, false, false, true, false},
                             ButtonCase{LOCKTYPE::Level, false, true, false, false, false, true, false}));

TEST_F(SongCardTest, RecycledCardShowsTheVipSongItNowHoldsAndNotTheUnlockedOneBefore) {
    GlobalFunc::OpenWnd<SongListWnd>();
    ScrollViewExpand* view = SongListWnd::Instance()->ScrollView();
    ASSERT_NE(view, nullptr);
    world->RunFrames(10, 1.0 / 60.0); // the catalogue's cards are in
    std::vector<MyListItemModel> items;
    auto open = MakeSong(1, LOCKTYPE::OPEN);
    open->SetFevorite(true);
    open->SetStarNum(2);
    // The open song fills indexes 0 to 11, so the VIP song lands at 12, the index scrolled to
    // below.
    for (int i = 0; i < 12; ++i)
        items.push_back({open});
    auto vip = MakeSong(3, LOCKTYPE::VIP);
    items.push_back({vip});
    view->SetItems(items);
    Frame();
    auto* first = dynamic_cast<NormalSongCard*>(view->CardAt(0));
    ASSERT_NE(first, nullptr);
    // Counted once the first cards are laid out. If scrolling made a new card the number would
    // rise, and the test would no longer be looking at a reused one.
    const size_t made = view->CreatedCount();

    view->ScrollTo(12);
    Frame();
    auto* card = dynamic_cast<NormalSongCard*>(view->CardAt(12));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(view->CreatedCount(), made) << "the VIP song's card is a recycled one";
    EXPECT_EQ(card->Song(), vip);
    EXPECT_FALSE(Shown(card->m_playBtnGo));
    EXPECT_FALSE(Shown(card->m_adBtnGo));
    EXPECT_FALSE(Shown(card->m_diamondBtnGo));
    EXPECT_TRUE(Shown(card->m_lockTagGo));
    EXPECT_EQ(card->m_lockTagTxt->text, "VIP");
    EXPECT_TRUE(Shown(card->m_lockStateGo));
    EXPECT_FALSE(card->m_songCardLikeState->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(card->m_songCardStarPanel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(card->m_songCardPlayBtn->Song(), vip);
    EXPECT_FALSE(card->m_songCardPlayBtn->IsPlay());
}

TEST_F(SongCardTest, FavouriteTappedTwiceFlipsTwiceAndIsKeptEachTime) {
    NormalSongCard* card = MakeCard(false);
    auto song = MakeSong(4, LOCKTYPE::OPEN);
    Bind(card, song);
    SongCardLikeState* like = card->m_songCardLikeState.Get();
    const std::string key = "4_Fevorite";
    EXPECT_TRUE(like->m_disable->ActiveSelf());
    Tap(like->GetGameObject());
    // The default of -1 tells a key that was never written from the stored 0 that the second tap
    // must leave.
    EXPECT_EQ(engine::Prefs().GetInt(key, -1), 1);
    EXPECT_TRUE(like->m_enable->ActiveSelf());
    EXPECT_FALSE(like->m_disable->ActiveSelf());
    Tap(like->GetGameObject());
    EXPECT_EQ(engine::Prefs().GetInt(key, -1), 0);
    EXPECT_FALSE(like->m_enable->ActiveSelf());
    EXPECT_TRUE(like->m_disable->ActiveSelf());
}

TEST_F(SongCardTest, ACardWithoutASongLogsAndStartsNothing) {
    NormalSongCard* card = MakeCard(false);
    // A valid table item that is not a SongData, so the card is bound but ends up with no song to
    // show.
    struct NotASong : ITableItem {
        int Key() override { return 7; }
    };
    Bind(card, std::make_shared<NotASong>());
    EXPECT_TRUE(log.Contains("NormalSongCard的SongData为空"));
    // Switched on by hand, so that it can be tapped whatever state the binding left it in. The
    // frame then lays it out.
    card->m_playBtnGo->SetActive(true);
    Frame();
    Tap(card->m_playBtnGo.Get());
    Tap(card->m_songCardPlayBtn->GetGameObject());
    // One entry for each tap: the play button and the separate m_songCardPlayBtn both have to
    // refuse.
    EXPECT_EQ(log.Count("SongData==null"), 2u);
    EXPECT_FALSE(gm->IsLoadAndEnterGame());
    EXPECT_EQ(MusicName(), "");
    EXPECT_EQ(Clicks("000"), 0);
}

TEST_F(SongCardTest, PlayButtonReportsAndStartsTheSong) {
    NormalSongCard* card = MakeCard(true);
    auto song = MakeSong(5, LOCKTYPE::OPEN);
    Bind(card, song);
    Tap(card->m_playBtnGo.Get());
    EXPECT_EQ(Clicks("000"), 1);
    EXPECT_TRUE(gm->IsLoadAndEnterGame());
    // Compares shared pointers, so it must be the very song object that was bound, not an equal
    // one.
    EXPECT_EQ(gm->CurrentSongData(), song);
}

// Stands in for the settlement screen: cards made while it is open report clicks from it.
struct SettlementStandIn : Window<SettlementStandIn> {
    // The same name is used for the template registered in the test below and for the page the
    // card reports.
    static WindowTemplateAttribute WindowTemplate() { return {"SettlementWnd"}; }
};

TEST_F(SongCardTest, CardsMadeUnderTheSettlementReportItsPage) {
    // The template has to be registered before OpenWnd asks for it. Anchors from 0 to 1 with no
    // extra size make the window fill its parent.
    extra.push_back(
        {"UI/Window/SettlementWnd", R"({"name": "SettlementWnd", "components": [{"type": "RectTransform",
        "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]})"});
    GlobalFunc::OpenWnd<SettlementStandIn>();
    // MakeCard offers only the song list or the bare layer as parent, so this card is created by
    // hand under the settlement window.
    engine::GameObject* go = world->Instantiate("UI/Item/NormalSongCard",
                                                &SettlementStandIn::Instance()->WndObject()->GetTransform());
    Frame();
    auto* card = go->GetComponent<NormalSongCard>();
    EXPECT_EQ(card->PageName(), "SettlementWnd");
    Bind(card, MakeSong(9, LOCKTYPE::DIAMOND, 100));
    EXPECT_FALSE(Shown(card->m_diamondBtnGo)) << "prices are paid in the song list only";
    TernGameLibs::LocalRewardedAd::SetOutcome(TernGameLibs::RewardedAdResult::Denied);
    Tap(card->m_adBtnGo.Get());
    auto clicks = ClickRecords("001");
    // Stops here if the click is missing, since the next lines index the first record.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]["page"], "SettlementWnd");
    EXPECT_EQ(clicks[0]["song_id"], 9);
}

TEST_F(SongCardTest, CoinUnlockSpendsThePriceKeepsTheUnlockAndPlays) {
    DataManager::SetCoinCount(500);
    NormalSongCard* card = MakeCard(true);
    auto song = MakeSong(6, LOCKTYPE::DIAMOND, 120);
    Bind(card, song);
    Tap(card->m_diamondBtnGo.Get());
    EXPECT_EQ(Clicks("002"), 1);
    // 500 coins less the price of 120.
    EXPECT_EQ(DataManager::CoinCount(), 380);
    EXPECT_EQ(engine::Prefs().GetInt("6_IsUnLock", 0), 1);
    EXPECT_TRUE(Shown(card->m_playBtnGo)) << "the card shows the song unlocked";
    EXPECT_FALSE(Shown(card->m_diamondBtnGo));
    EXPECT_TRUE(gm->IsLoadAndEnterGame());
    EXPECT_EQ(gm->CurrentSongData(), song);
}

TEST_F(SongCardTest, CoinUnlockWithoutEnoughCoinsHintsAndChangesNothing) {
    DataManager::SetCoinCount(50);
    NormalSongCard* card = MakeCard(true);
    auto song = MakeSong(7, LOCKTYPE::OnlyDiamond, 120);
    Bind(card, song);
    Tap(card->m_diamondBtnGo.Get());
    // Gives the hint window a few frames to come up before it is looked for.
    world->RunFrames(3, 1.0 / 60.0);
    EXPECT_EQ(DataManager::CoinCount(), 50);
    EXPECT_FALSE(song->IsUnLock());
    EXPECT_FALSE(gm->IsLoadAndEnterGame());
    ASSERT_TRUE(HintBoxWnd::Exist());
    const auto lines = HintBoxWnd::Instance()->LineTexts();
    ASSERT_FALSE(lines.empty());
    // Compared with the localized text of the key, so the test does not depend on which language
    // is loaded.
    EXPECT_EQ(lines.front(), UILocalization::Name(NormalSongCard::kNotEnoughKey));
}

TEST_F(SongCardTest, WithNothingChosenTheLocalAdvertGrantsAndTheAdvertOnlySongPlays) {
    NormalSongCard* card = MakeCard(false);
    auto song = MakeSong(8, LOCKTYPE::OnlyAD);
    Bind(card, song);
    // No outcome is set before this tap, unlike in the table test below, so the advert answers as
    // it does by default.
    Tap(card->m_adBtnGo.Get());
    world->RunFrames(3, 1.0 / 60.0);
    EXPECT_EQ(engine::Prefs().GetInt("8_IsUnLock", 0), 1);
    EXPECT_TRUE(gm->IsLoadAndEnterGame());
    EXPECT_EQ(gm->CurrentSongData(), song);
    EXPECT_FALSE(HintBoxWnd::Exist()) << "no \"ad not ready\" hint";
}

struct AdCase {
    // The advert's answer, then whether the song ends up unlocked and whether a hint appears.
    TernGameLibs::RewardedAdResult outcome;
    bool unlocked;
    bool hint;
};

class SongCardAd : public SongCardTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(SongCardAd, UnlocksAndPlaysOnlyWhenTheAdvertIsWatched) {
    const AdCase c = GetParam();
    TernGameLibs::LocalRewardedAd::SetOutcome(c.outcome);
    NormalSongCard* card = MakeCard(false);
    auto song = MakeSong(8, LOCKTYPE::OnlyAD);
    Bind(card, song);
    Tap(card->m_adBtnGo.Get());
    world->RunFrames(3, 1.0 / 60.0);
    // The click is reported whatever the advert answers.
    EXPECT_EQ(Clicks("001"), 1);
    EXPECT_EQ(engine::Prefs().GetInt("8_IsUnLock", 0), c.unlocked ? 1 : 0);
    EXPECT_EQ(gm->IsLoadAndEnterGame(), c.unlocked);
    // Unlocking swaps the buttons: play replaces the advert button, and without a grant the advert
    // button stays for another try.
    EXPECT_EQ(Shown(card->m_playBtnGo), c.unlocked);
    EXPECT_EQ(Shown(card->m_adBtnGo), !c.unlocked);
    EXPECT_EQ(HintBoxWnd::Exist(), c.hint);
}

// Only Unavailable brings up a hint. Denied leaves the song locked without a message.
INSTANTIATE_TEST_SUITE_P(Outcomes, SongCardAd,
                         ::testing::Values(AdCase{TernGameLibs::RewardedAdResult::Granted, true, false},
                                           AdCase{TernGameLibs::RewardedAdResult::Denied, false, false},
                                           AdCase{TernGameLibs::RewardedAdResult::Unavailable, false, true}));

} // namespace
