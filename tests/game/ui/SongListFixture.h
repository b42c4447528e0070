#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/ScopedAudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/data/ActorDataManager.h"
#include "game/data/DataHooks.h"
#include "game/data/DataManager.h"
#include "game/data/SongConfigManager.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/data/UIConstDataManger.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/LevelTypes.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/SoundClipLoader.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MusicCtrl.h"
#include "game/ui/PointerTap.h"
#include "tests/game/ui/UiFixture.h"

// The shipped catalogue and characters, a silent audio device that follows game time, a game camera at
// the scene's pose, and fetches of song audio that answer at once or wait until the test lets them.
class SongListFixture : public UiFixture {
protected:
    struct Pending {
        std::string name;
        TernGames::MusicCtrl::LoadCallback onLoad;
        TernGames::MusicCtrl::ProgressCallback onProgress;
    };

    void SetUp() override {
        UiFixture::SetUp();
        useAudio.emplace(audio);
        advance = engine::Action([this] { audio.Advance(world->Time().deltaTime); });
        world->onLateFrame.Add(advance);
        TernGames::DataHooks::SetLanguage([] { return std::string("English"); });
        TernGames::DataManager::SetIsFirstStart(false);
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Debug);
        TernGameLibs::SoundClipLoader::SetLoader([](const std::string& name) { return ClipFor(name); });
        TernGames::MusicCtrl::SetSoundFetch([this](const std::vector<std::string>& names,
                                                   TernGames::MusicCtrl::LoadCallback onLoad,
                                                   TernGames::MusicCtrl::ProgressCallback onProgress) {
            // Audio fetched once answers at once, as the asset manager keeps it.
            if (holdFetches && !(names.size() == 1 && fetched.count(names[0]))) {
                pending.push_back({names.empty() ? "" : names[0], std::move(onLoad), std::move(onProgress)});
                return;
            }
            if (onLoad) onLoad(0);
        });
        TernGames::MusicCtrl::SetNoteFetch([](const std::vector<std::string>&,
                                              TernGames::MusicCtrl::LoadCallback onLoad,
                                              TernGames::MusicCtrl::ProgressCallback) {
            if (onLoad) onLoad(0);
        });
        // The game camera as the game scene places it.
        engine::GameObject* cam = world->CreateObject("GameCamera");
        cam->GetTransform().SetPosition({0.f, 4.6f, -6.3f});
        cam->GetTransform().SetEulerAngles({22.f, 0.f, 0.f});
        engine::Camera* c = cam->AddComponent<engine::Camera>();
        c->fieldOfView = 58.f;
        cam->AddComponent<GameCamera>();
        gm = GameManager::Instance();
        sound = TernGameLibs::SoundManager::Instance();
    }

    void TearDown() override {
        TernGames::WindowManager::CloseAll();
        Frame();
        world->onLateFrame.Remove(advance);
        useAudio.reset();
        UiFixture::TearDown();
    }

    // 45 s of a steady tone per song, at a low rate: long enough to pause at 37 s, cheap to make. Kept for
    // the whole run.
    static std::shared_ptr<const engine::AudioClip> ClipFor(const std::string& name) {
        static std::map<std::string, std::shared_ptr<const engine::AudioClip>> clips;
        auto& c = clips[name];
        if (!c) c = engine::AudioClip::Create(name, engine::SampleBuffer(8000 * 45, 0.2f), 1, 8000);
        return c;
    }

    std::shared_ptr<TernGames::SongData> Song(int id) {
        return TernGames::SongDataManager::Instance().GetItem(id);
    }
    std::string MusicName() const {
        auto clip = sound && sound->audioSource ? sound->audioSource->GetClip() : nullptr;
        return clip && sound->GetIsPlaying() ? clip->GetName() : "";
    }
    void Tap(engine::GameObject* go) {
        ASSERT_TRUE(TernGames::PointerTap::Press(go)) << (go ? go->GetName() : "null");
        Frame();
        TernGames::PointerTap::Release();
        Frame();
    }
    // Lets the oldest waiting fetch of this name answer (index, or -1 for a failure).
    void Answer(const std::string& name, int index, float progressFirst = -1.f) {
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (it->name == name) {
                Pending p = std::move(*it);
                pending.erase(it);
                if (progressFirst >= 0.f && p.onProgress) p.onProgress(progressFirst);
                if (index != -1) fetched.insert(name);
                if (p.onLoad) p.onLoad(index);
                return;
            }
        ADD_FAILURE() << "no fetch of " << name << " is waiting";
    }

    engine::NullAudioDevice audio{44100};
    std::optional<engine::ScopedAudioDevice> useAudio; // the world's device while the test runs
    engine::Action advance;
    bool holdFetches = false;
    std::vector<Pending> pending;
    std::set<std::string> fetched;
    GameManager* gm = nullptr;
    TernGameLibs::SoundManager* sound = nullptr;
    engine::LogCapture log;
};
