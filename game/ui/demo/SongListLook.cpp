// songlistlook: the main menu over the night scene with the character in front of the game camera.
//   --case list     the songs in mixed lock states (open, coins, advert, VIP, coins only), stars, a favourite
//   --case preview  the VIP song's preview playing (its card shows pause, the bars move with the music),
//                   another song's audio part downloaded (its ring)
//   --case covers   every cover of the catalogue, large
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/data/DataManager.h"
#include "game/data/SongDataManager.h"
#include "game/level/GameManager.h"
#include "game/resources/SoundAssetManager.h"
#include "game/resources/SpriteManager.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/SoundManager.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SongCardPlayBtn.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/UIResourceBar.h"
#include "game/ui/UIRoot.h"
#include "game/ui/demo/LookHarness.h"

using namespace TernGames;

namespace {

// Plays the case's taps once the cards are on screen.
class LookDriver : public engine::Component {
public:
    std::string caseName;
    int frame = 0;
    void Update() override {
        if (++frame != 12 || caseName != "preview") return;
        SongListWnd* list = SongListWnd::Exist() ? SongListWnd::Instance() : nullptr;
        ScrollViewExpand* view = list ? list->ScrollView() : nullptr;
        auto* card = view ? dynamic_cast<NormalSongCard*>(view->CardAt(1)) : nullptr;
        if (!card || !card->m_songCardPlayBtn.Get()) return;
        card->m_songCardPlayBtn->OnClickStart();
    }
};

void SetSong(int id, int lockType, int price, int stars, bool favourite) {
    auto song = SongDataManager::Instance().GetItem(id);
    if (!song) return;
    song->UnlockType = lockType;
    song->UnlockNum = price;
    song->SetStarNum(stars);
    song->SetFevorite(favourite);
}

// The covers two by two over a plain panel, to judge the art itself.
void CoverGrid(engine::World& world, UIRoot& root) {
    engine::GameObject* layer = root.SafeLayer(ECanvasLayer::Main);
    engine::GameObject* bg = world.CreateObject("Backdrop", &layer->GetTransform());
    engine::ui::RectTransform::Of(bg)->Stretch();
    bg->AddComponent<engine::ui::Image>()->color = {0.05f, 0.06f, 0.15f, 1.f};
    const auto& songs = SongDataManager::Instance().GetAllItem();
    for (size_t i = 0; i < songs.size(); ++i) {
        engine::GameObject* go = world.CreateObject("Cover", &bg->GetTransform());
        auto* rt = engine::ui::RectTransform::Of(go);
        rt->SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
        rt->SetAnchoredPosition(
            {(i % 2 == 0 ? -1.f : 1.f) * 260.f, -200.f - static_cast<float>(i / 2) * 370.f});
        rt->SetSizeDelta({340.f, 340.f});
        auto* img = go->AddComponent<engine::ui::Image>();
        TernGameRes::SpriteManager::Instance()->SetCoverImage(img, songs[i]->Cover, songs[i]->CoverIndex);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<UIResourceBar> bar;
    engine::NullAudioDevice audio;
    engine::Action advance;
    const int rc = look::RunLook(argc, argv, [&](look::Run& run) {
        engine::World& world = run.world;
        engine::AudioDevice::SetCurrent(&audio);
        advance = engine::Action([&audio, &world] { audio.Advance(world.Time().deltaTime); });
        world.onLateFrame.Add(advance);
        DataManager::SetIsFirstStart(false); // the menu, not the first song straight away
        world.Templates().BuildScene("Game");
        TernGameRes::SoundAssetManager::Instance().Install();
        UIRoot* root = UIRoot::Ensure();
        if (!root) return;
        GameManager::Instance()->InitData();
        TernGameLibs::SoundManager::Instance();

        // Lock states through the records: open, VIP, coins or advert, advert only, coins only.
        SetSong(1001, 0, 0, 3, true);
        SetSong(1002, 3, 0, 0, false);
        SetSong(1003, 1, 120, 0, false);
        SetSong(1004, 2, 0, 0, false);
        SetSong(1005, 4, 300, 0, false);
        SetSong(1006, 0, 0, 1, false);
        DataManager::SetCoinCount(260);
        if (run.caseName == "preview") {
            // The VIP song is tried out from its chorus; another song's audio is still coming in.
            if (auto song02 = SongDataManager::Instance().GetItem(1002))
                song02->timeWhilePause = song02->TryStart;
            if (auto song03 = SongDataManager::Instance().GetItem(1003)) song03->downLoadProgress = 0.42f;
        } else if (auto first = SongDataManager::Instance().GetItem(1001)) {
            first->timeWhilePause = first->TryStart;
        }

        if (run.caseName == "covers") {
            CoverGrid(world, *root);
            return;
        }
        bar = UIItem::Create<UIResourceBar>(root->SafeLayer(ECanvasLayer::Common));
        GlobalFunc::OpenWnd<SongListWnd>();
        engine::GameObject* driver = world.CreateObject("LookDriver");
        driver->AddComponent<LookDriver>()->caseName = run.caseName;
    });
    bar.reset();
    engine::AudioDevice::SetCurrent(nullptr);
    return rc;
}
