#include "game/boot/GameBoot.h"

#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/files/Resources.h"
#include "engine/input/Input.h"
#include "engine/net/WebRequestManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/analytics/AnalyticServices.h"
#include "game/analytics/EventForwarder.h"
#include "game/level/LevelTypes.h"
#include "game/ui/ConsentWnd.h"
#include "game/ui/GameStartUpServices.h"
#include "game/ui/GameUiComponents.h"

namespace {
bool g_profileInMemory = false;

// What the player must know about the profile at start: said on the terminal (the game shows it too).
void TellAboutProfile(const engine::PreferenceStore& prefs, const std::filesystem::path& folder) {
    using Outcome = engine::PreferenceOpenReport::Outcome;
    const engine::PreferenceOpenReport& r = prefs.OpenReport();
    const std::string file = (folder / "prefs.db").string();
    switch (r.outcome) {
    case Outcome::Restored:
        std::fprintf(stderr,
                     "tempotrail: the profile %s was damaged (%s); restored it from the copy of %s (the damaged "
                     "file is kept as %s)\n",
                     file.c_str(), r.reason.c_str(), r.copyTime.c_str(), r.aside.c_str());
        break;
    case Outcome::StartedAfresh:
        std::fprintf(stderr,
                     "tempotrail: the profile %s was damaged (%s) and no good copy of it was found; started a "
                     "fresh one (the damaged file is kept as %s)\n",
                     file.c_str(), r.reason.c_str(), r.aside.c_str());
        break;
    case Outcome::ReadOnly:
    case Outcome::InMemory:
        if (!g_profileInMemory)
            std::fprintf(stderr, "tempotrail: the data folder %s cannot be written (%s): nothing will be saved this run\n",
                         folder.string().c_str(), r.reason.c_str());
        break;
    case Outcome::Opened:
        break;
    }
}

// Folders a boot was given are its world's: they hold until the world's objects and singletons are gone
// (which may still write to the data folder), then the folders from before come back.
struct BootFolders {
    engine::ScopedPaths scope;
};
} // namespace

GameBoot::GameBoot(engine::World& world, Options options) : m_world(world) {
    if (!options.resourceRoots.empty() || !options.dataDir.empty()) world.Service<BootFolders>();
    if (!options.resourceRoots.empty()) engine::Paths::SetResourceRoots(options.resourceRoots);
    if (!options.dataDir.empty()) engine::Paths::SetDataFolder(options.dataDir);
    // A data folder asked for by name is used, whatever the run mode; headless runs without one write nothing.
    const bool persistent = options.persistentPrefs || !options.dataDir.empty();
    world.SetTextLoader([](const std::string& path) { return engine::Resources::LoadText(path); });
    RegisterComponents();
    world.Service<engine::PhysicsWorld>();
    world.Service<engine::TweenManager>();
    engine::Input::Attach(world);
    std::unique_ptr<engine::AudioDevice> audio = std::move(options.audioDevice);
    if (!audio) {
        // Silent output advanced by game time, so music positions still move exactly with the run.
        auto silent = std::make_unique<engine::NullAudioDevice>();
        engine::NullAudioDevice* raw = silent.get();
        m_advance = [raw, &world] { raw->Advance(world.Time().deltaTime); };
        world.onLateFrame.Add(m_advance);
        audio = std::move(silent);
    }
    world.SetService<engine::AudioDevice>(std::move(audio));
    if (persistent) {
        const std::string prefsFile = (engine::Paths::DataFolder() / "prefs.db").string();
        world.SetService<engine::PreferenceStore>(g_profileInMemory ? engine::PreferenceStore::InMemoryCopyOf(prefsFile)
                                                                    : engine::PreferenceStore::OpenFile(prefsFile));
        TellAboutProfile(*world.FindService<engine::PreferenceStore>(), engine::Paths::DataFolder());
    } else {
        world.SetService<engine::PreferenceStore>(engine::PreferenceStore::InMemory());
    }
    // The game keeps its log beside its profile; tests and the simulator leave no files behind.
    if (persistent) engine::Log::OpenFile((engine::Paths::DataFolder() / "game.log").string());
    // A fresh set of services for each start; spans are timed on the world's clock, real or manual.
    TernGames::AnalyticServices::Reset();
    TernGames::AnalyticDataHelper::ResetProcessState();
    TernGames::AnalyticServices::SetMonotonicClock([&world] { return world.Clock().Now(); });
    if (options.eventLog) {
        const auto folder = engine::Paths::DataFolder() / "analytics";
        TernGames::AnalyticServices::UseFolder(folder);
        if (auto settings = TernGames::EventForwarder::FromEnvironment()) {
            m_forwarder = std::make_unique<TernGames::EventForwarder>(folder / "events.jsonl", std::move(*settings));
            m_forward = engine::Action([this] {
                engine::WebRequestManager::Instance().Poll();
                m_forwarder->Poll(m_world.Clock().Now());
            });
            world.onLateFrame.Add(m_forward);
        }
    }
    if (options.consentWindow) TernGames::AnalyticServices::SetConsent(std::make_unique<TernGames::ConsentWndBinding>());
    // Every value set in a frame is durable by the end of it.
    world.onEndOfFrame.Add([] { engine::Prefs().Commit(); });
}

GameBoot::~GameBoot() {
    if (m_forwarder) m_world.onLateFrame.Remove(m_forward);
    m_forwarder.reset();
    TernGames::AnalyticServices::Reset();
    engine::Log::CloseFile();
    engine::Input::Detach();
    if (m_advance) m_world.onLateFrame.Remove(m_advance);
    // The store and the device stay the world's until it goes; what is set so far is on disk now.
    if (auto* prefs = m_world.FindService<engine::PreferenceStore>()) prefs->CommitAndBackUp();
}

void GameBoot::SetProfileInMemory(bool on) {
    g_profileInMemory = on;
}

void GameBoot::RegisterComponents() {
    engine::RenderSystem::RegisterComponents();
    engine::BoxCollider::RegisterComponents();
    engine::Animator::RegisterComponents();
    engine::AudioSource::RegisterComponents();
    LevelTypes::RegisterComponents();
    TernGames::GameUiComponents::RegisterComponents();
    TernGames::GameStartUpServices::RegisterComponents();
}
