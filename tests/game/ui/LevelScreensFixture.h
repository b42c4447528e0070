#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/SongData.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/LevelHost.h"
#include "game/level/LevelTypes.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/RewardedAd.h"
#include "game/shell/SoundClipLoader.h"
#include "game/ui/IngameWnd.h"
#include "game/ui/PauseWnd.h"
#include "game/ui/PointerTap.h"
#include "game/ui/ReviveWnd.h"
#include "game/ui/Window.h"
#include "tests/game/ui/UiFixture.h"

// The level screens over a world with the game manager, a current song, a host that records what the
// level asks of the screens, and the sound player's requests for "settlement_star" counted.
class LevelScreensFixture : public UiFixture {
protected:
    // What the level asks of the screens. Clearing a run closes the level's windows, as the game's host does.
    struct RecordingHost : LevelHost {
        bool closeWindows = true;
        int showIngame = 0, settlements = 0, songLists = 0, hints = 0, hideLoading = 0, closeLevel = 0;
        std::vector<std::string> hintKeys;
        void ShowIngameWnd() override { ++showIngame; }
        void OpenSettlementWnd() override { ++settlements; }
        void OpenSongListWnd(engine::Action onOpen) override {
            ++songLists;
            if (onOpen) onOpen();
        }
        void ShowHint(const std::string& key) override {
            ++hints;
            hintKeys.push_back(key);
        }
        void HideLoadingAndCloseSettlement() override { ++hideLoading; }
        void CloseLevelWindows() override {
            ++closeLevel;
            if (!closeWindows) return;
            if (TernGames::IngameWnd::Exist()) TernGames::IngameWnd::Instance()->Close();
            if (TernGames::PauseWnd::Exist()) TernGames::PauseWnd::Instance()->Close();
            if (TernGames::ReviveWnd::Exist()) TernGames::ReviveWnd::Instance()->Close();
        }
    };

    void SetUp() override {
        UiFixture::SetUp();
        gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        gm->SetHost(&host);
        song = std::make_shared<TernGames::SongData>();
        song->SongId = 1003;
        song->Name = "Neon Orchard";
        song->BPM = 112;
        gm->SetCurrentSongData(song);
        TernGameLibs::SoundClipLoader::SetLoader([this](const std::string& name) {
            ++soundRequests[name];
            return std::shared_ptr<const engine::AudioClip>();
        });
    }
    void TearDown() override {
        gm->SetHost(nullptr);
        UiFixture::TearDown();
    }

    // The runner, loaded; with turned, it has also finished its entry turn towards the road.
    IPlayer* LoadRunner(bool turned) {
        PlayerMgr& roster = PlayerMgr::Instance();
        roster.LoadPlayer(3002);
        Frame(2);
        IPlayer* p = roster.CurrentPlayer();
        if (!p) return nullptr;
        if (turned) {
            p->EnterGameScene();
            for (int i = 0; i < 10 && !p->EnterGameRotateComplete(); ++i)
                Frame();
        }
        return p;
    }

    // Taps the object through the pointer event system (it must have been laid out by a frame).
    bool Tap(engine::GameObject* go) {
        if (!TernGames::PointerTap::Press(go)) return false;
        Frame();
        TernGames::PointerTap::Release();
        Frame();
        return true;
    }
    // Several fingers pressing and lifting together: every click lands in the same frame.
    void TapTogether(const std::vector<engine::GameObject*>& gos) {
        std::vector<glm::vec2> at;
        for (auto* go : gos) {
            auto c = TernGames::PointerTap::ScreenCentre(go);
            ASSERT_TRUE(c) << go->GetName() << " cannot be tapped";
            at.push_back(*c);
        }
        for (size_t i = 0; i < at.size(); ++i)
            engine::Input::InjectPointer(engine::PointerEvent::Kind::Down,
                                         engine::Input::kTouchBase + 60 + int(i), at[i]);
        Frame();
        for (size_t i = 0; i < at.size(); ++i)
            engine::Input::InjectPointer(engine::PointerEvent::Kind::Up,
                                         engine::Input::kTouchBase + 60 + int(i), at[i]);
        Frame();
    }
    // Frames of 1/60 s until `seconds` of game time have passed.
    void Seconds(double seconds) { Frame(static_cast<int>(seconds * 60.0 + 0.5)); }

    template <class W> static engine::GameObject* Child(const char* name) {
        return W::Exist() ? W::Instance()->Control(name) : nullptr;
    }
    template <class W> static std::string TextOf(const char* name) {
        engine::GameObject* go = Child<W>(name);
        auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    static bool Shown(engine::GameObject* go) { return go && go->ActiveInHierarchy(); }
    int StarSounds() { return soundRequests["settlement_star"]; }

    RecordingHost host;
    GameManager* gm = nullptr;
    std::shared_ptr<TernGames::SongData> song;
    std::map<std::string, int> soundRequests;
};

// A bare window template, for test windows that stand in for other screens by name.
inline const char* kBareWindow =
    R"({"name": "Bare", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
    "anchorMax": [1, 1], "sizeDelta": [0, 0]}]})";
