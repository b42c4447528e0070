/*
 * Boots the whole game offscreen, drives it with synthetic taps and the scripted finger, and saves
 * a picture at each stop. Everything happens in RunScreenTour through a few lambdas: until runs
 * frames up to a condition, tap presses a control, shoot saves a frame, and step reports and
 * counts what failed to happen. Stages that depend on a screen are nested under the step that
 * waits for it, so a missing screen skips them while later independent stages still run. Waits are
 * counted in frames, not in time.
 */
#include "app/ScreenTour.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/AppNames.h"
#include "app/GameApp.h"
#include "app/ScriptedSteering.h"
#include "engine/core/World.h"
#include "engine/net/WebRequestManager.h"
#include "game/data/SongData.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SongCardPlayBtn.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/TtfTextBackend.h"
#include "engine/ui/ScopedTextBackend.h"
#include "engine/ui/UIRenderer.h"
#include "game/boot/GameBoot.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/InputManager.h"
#include "game/level/PlayerMgr.h"
#include "game/level/ResourceTrackMoverManager.h"
#include "game/shell/GameLog.h"
#include "game/ui/CalibrationWnd.h"
#include "game/ui/ConsentWnd.h"
#include "game/ui/IngameWnd.h"
#include "game/ui/LoadingWnd.h"
#include "game/ui/PauseWnd.h"
#include "game/ui/PlayCurrBtn.h"
#include "game/ui/PointerTap.h"
#include "game/ui/PrepareWnd.h"
#include "game/ui/ReviveWnd.h"
#include "game/ui/SettingsWnd.h"
#include "game/ui/SettlementWnd.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/UIItem.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"
#ifdef TT_CHEAT_CONSOLE
#include "engine/ui/InputField.h"
#include "game/ui/cheat/CheatWnd2.h"
#endif

using namespace TernGames;

namespace {

// Scrolls the first song whose audio was never downloaded to the top of the list and taps its card's
// preview button.
template <class Tap, class Frames>
bool TapServedPreview(Tap& tap, Frames& frames, std::shared_ptr<SongData>& song) {
    // Tries the first twelve positions and skips cards of another type, songs already downloaded
    // and DIY songs. With no list or no match it returns false. The song is handed out before the
    // tap, so the caller can follow its download progress.
    ScrollViewExpand* list = SongListWnd::Exist() ? SongListWnd::Instance()->ScrollView() : nullptr;
    for (int i = 0; list && i < 12; ++i) {
        list->ScrollTo(i);
        // Gives the list frames to settle after the scroll before CardAt is asked for the card at
        // that position.
        frames(10);
        auto* card = dynamic_cast<NormalSongCard*>(list->CardAt(i));
        SongCardPlayBtn* button = card ? card->m_songCardPlayBtn.Get() : nullptr;
        if (!button || !card->Song() || card->Song()->DownLoaded() || card->Song()->IsDIY()) continue;
        song = card->Song();
        return tap(button->GetGameObject());
    }
    return false;
}

} // namespace

int RunScreenTour(const std::string& folder, int width, int height, const std::string& dataDir,
                  const std::string& contentUrl) {
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Error);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Declared first so that it is destroyed last: the boot, the app and the objects in the block
    // below are all given a reference to it.
    engine::World world;
    GameBoot::Options bootOptions;
    bootOptions.dataDir = dataDir;
    bootOptions.eventLog = !dataDir.empty();
    // The consent question is one of the screens to be photographed, so it is asked for here.
    bootOptions.consentWindow = true;
    GameBoot boot(world, std::move(bootOptions));
    engine::SdlAppOptions appOptions;
    appOptions.title = kAppTitle;
    appOptions.width = width;
    appOptions.height = height;
    appOptions.offscreen = true;
    appOptions.pace = false;
    auto app = engine::SdlApp::Create(world, appOptions);
    if (!app) return 1;
    auto text = engine::TtfTextBackend::Create();
    std::optional<engine::ui::ScopedTextBackend> useText;
    // Without a text backend the tour still runs. The scope object is declared after the backend
    // it refers to, so it is gone before the backend is.
    if (text) useText.emplace(*text);
    int failures = 0;
    {
        engine::ui::UIRenderer ui(world, app->Renderer().Backend());
        ui.Attach(app->Renderer());
        // The scripted finger injects touch events, so the input manager has to be listening for
        // touch.
        TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
        ScriptedSteering steering(world);
        GameApp game(world);
        // Served songs need a folder to be kept in, so the address is passed on only when there is
        // a data folder.
        if (!dataDir.empty()) game.SetContentUrl(contentUrl);
        game.Begin();
        engine::WebRequestManager& net = engine::WebRequestManager::Instance();

        // Tests before each frame, so a condition that already holds costs no frames, and once
        // more at the end, so one that comes true on the last frame still counts. The condition is
        // evaluated again after success and must therefore have no side effects.
        auto until = [&](const std::function<bool()>& done, int maxFrames) {
            for (int i = 0; i < maxFrames && !done(); ++i) {
                if (net.ActiveCount() > 0) net.Wait(16); // the frames do not outrun a download
                app->RunFrames(1);
            }
            return done();
        };
        auto shoot = [&](const std::string& name) {
            // The request has to come before the frame it captures. The picture thus shows the
            // state one frame after the call.
            app->CaptureNextFrame();
            app->RunFrames(1);
            const std::string path = folder + "/" + name + ".png";
            if (app->SaveCapturedFrame(path))
                std::printf("wrote %s\n", path.c_str());
            else
                ++failures;
        };
        // Press and release fall on separate frames, so the game sees both. Most callers ignore
        // the result: a tap that missed shows up as the next step not happening.
        auto tap = [&](engine::GameObject* go) {
            if (!PointerTap::Press(go)) return false;
            app->RunFrames(1);
            PointerTap::Release();
            app->RunFrames(1);
            return true;
        };
        // Looked up at each call, since it is null until a character is there.
        auto player = [] { return PlayerMgr::Instance().CurrentPlayer(); };
        // Passes its argument through, so it can wrap a condition inside an if.
        auto step = [&](const char* what, bool ok) {
            if (!ok) {
                std::fprintf(stderr, "tour: %s did not happen\n", what);
                ++failures;
            }
            return ok;
        };

        // A kept profile starts on the song list: the coin bar's button plays the current song.
        until([] { return PrepareWnd::Exist() || SongListWnd::Exist(); }, 2000);
        if (SongListWnd::Exist() && !PrepareWnd::Exist()) {
            app->RunFrames(30);
            if (auto* play = world.FindObjectOfType<PlayCurrBtn>()) tap(play->GetGameObject());
        }
        if (step("start-up", until([] { return PrepareWnd::Exist(); }, 2000))) {
            // A missing question counts as a failure but does not stop the tour.
            if (step("the consent question", until([] { return ConsentWnd::Exist(); }, 120))) {
                app->RunFrames(30);
                shoot("consent");
                tap(ConsentWnd::Instance()->Control("AllowBtn"));
            }
            // The result is ignored: after 600 frames the picture is taken whether or not the turn
            // has finished.
            until([&] { return player() && player()->EnterGameRotateComplete(); }, 600);
            app->RunFrames(30);
            shoot("prepare");
            tap(PrepareWnd::Instance()->Control("StartBtn"));
            steering.SetActive(true);
            GameManager* gm = GameManager::Instance();
            // Up to 12000 frames, 200 seconds of play at 60 frames a second.
            if (step("two stars", until([&] { return gm->StarCount >= 2; }, 60 * 200))) {
                app->RunFrames(20);
                shoot("ingame");
                for (int i = 0; i < 4; ++i) {
                    // Six frames plus the one shoot runs put the pictures seven frames apart: 7,
                    // 14, 21 and 28 frames after "ingame".
                    app->RunFrames(6);
                    shoot("run_" + std::to_string(i + 1));
                }
                auto flying = [] {
                    auto* f = ResourceTrackMoverManager::TryInstance();
                    return f && f->FlightsInAir() > 0;
                };
                if (step("a coin flight", until(flying, 60 * 30))) {
                    // Few enough frames to catch the coin still on its way.
                    app->RunFrames(4);
                    shoot("coin_flight");
                }
                // SetActive only sets a flag; the finger is lifted at the next input hook, during
                // the tap that follows. Steering stays off after the pause, which is what brings
                // about the hit awaited below.
                steering.SetActive(false);
                tap(IngameWnd::Instance()->Control("PauseBtn"));
                app->RunFrames(20);
                shoot("pause");
                tap(PauseWnd::Instance()->Control("ContinueBtn"));
                // Let go of the road until the runner comes down beside it.
                if (step("an obstacle hit", until([] { return ReviveWnd::Exist(); }, 60 * 60))) {
                    app->RunFrames(40);
                    shoot("revive");
                    tap(ReviveWnd::Instance()->Control("ContinueBtn"));
                }
                // Back on even if no hit came, so that the run can still reach its end.
                steering.SetActive(true);
            }
            // Waited for even when the two stars were not reached, for up to 14400 frames.
            if (step("the settlement", until([] { return SettlementWnd::Exist(); }, 60 * 240))) {
                steering.SetActive(false);
                // Two and a half seconds at 60 frames a second, for the settlement to finish
                // appearing.
                app->RunFrames(150);
                shoot("settlement");
                tap(SettlementWnd::Instance()->Control("NextBtn"));
                if (step("the loading screen", until([] { return LoadingWnd::Exist() && LoadingWnd::Instance()->Visible(); }, 120))) {
                    app->RunFrames(8);
                    // A served next song: its download shows as the loading screen's progress.
                    if (!contentUrl.empty())
                        until([] { return !LoadingWnd::Exist() || LoadingWnd::Instance()->GetSliderValue() > 0.3f; }, 1200);
                    // Taken however the wait above ended, including when the loading screen has
                    // already closed.
                    shoot("loading");
                }
                // The song list counts only once the loading screen is gone, since it may exist
                // while loading is still under way.
                until([] { return PrepareWnd::Exist() || (SongListWnd::Exist() && !LoadingWnd::Exist()); }, 2000);
                if (PrepareWnd::Exist()) {
                    // Its back button shows once the settlement has slid away.
                    until([] {
                        // Looked up anew each frame, because the window may close during the wait.
                        // ActiveInHierarchy is also false while a parent is hidden.
                        engine::GameObject* b = PrepareWnd::Exist() ? PrepareWnd::Instance()->Control("BackBtn") : nullptr;
                        return b && b->ActiveInHierarchy();
                    }, 300);
                    app->RunFrames(10);
                    tap(PrepareWnd::Instance()->Control("BackBtn"));
                } else if (SongListWnd::Exist() && contentUrl.empty()) {
                    // Only a notice: without a server this outcome is expected, so it is not
                    // counted as a failure.
                    std::fputs("tour: the next song is served and no content server was given (--data-dir and "
                               "--content-url); its prepare screen is left out\n", stderr);
                } else {
                    // Passing false records the failure with the same wording as the other steps.
                    step("the next prepare screen", false);
                }
                {
                    // Reached from all three outcomes above, so the song list is checked even if
                    // the prepare screen never came.
                    if (step("the song list", until([] { return SongListWnd::Exist(); }, 300))) {
                        app->RunFrames(60);
                        shoot("songlist");
                        if (!contentUrl.empty() && !dataDir.empty()) {
                            // A served song's preview tapped: its ring fills while the audio downloads.
                            std::shared_ptr<SongData> song;
                            auto frames = [&](int n) { app->RunFrames(n); };
                            if (step("a served song's download ring", TapServedPreview(tap, frames, song))) {
                                // The upper bound keeps the ring visibly unfilled in the picture.
                                // A download that never enters this range only uses up the wait.
                                until([&] { return song->downLoadProgress > 0.f && song->downLoadProgress < 0.7f; }, 600);
                                shoot("songlist_download");
                                // Progress back at zero is taken as the end of the download, which
                                // is awaited before the tour moves on.
                                until([&] { return song->downLoadProgress <= 0.f; }, 3000);
                            }
                        }
                        tap(SongListWnd::Instance()->Control("SettingsBtn"));
                        if (step("the settings", until([] { return SettingsWnd::Exist(); }, 120))) {
                            app->RunFrames(30);
                            shoot("settings");
                            tap(SettingsWnd::Instance()->Control("ResetBtn"));
                            app->RunFrames(30);
                            shoot("settings_reset");
                            // The reset is only shown, then cancelled, so the rest of the tour
                            // keeps its profile.
                            tap(SettingsWnd::Instance()->Control("ConfirmCancelBtn"));
                            app->RunFrames(4);
                            tap(SettingsWnd::Instance()->Control("CalibrateBtn"));
                        }
                        // Stands outside the settings block, so missing settings normally lead to
                        // a second failure here.
                        if (step("the calibration", until([] { return CalibrationWnd::Exist(); }, 120))) {
                            app->RunFrames(30);
                            tap(CalibrationWnd::Instance()->Control("StartBtn"));
                            // Mid-track, a moment after a beat, so the marker is pulsing.
                            until([] { return CalibrationWnd::Instance()->MusicTime() > CalibrationWnd::FirstBeat() + 0.05; }, 600);
                            shoot("calibration");
                            tap(CalibrationWnd::Instance()->Control("CloseBtn"));
                        }
                        // The settings window is still open if the calibration was opened over it,
                        // and is closed before the tour goes on.
                        if (SettingsWnd::Exist()) {
                            app->RunFrames(10);
                            tap(SettingsWnd::Instance()->Control("CloseBtn"));
                            app->RunFrames(10);
                        }
#ifdef TT_CHEAT_CONSOLE
                        // Developer builds: the console behind eight quick taps on the coins.
                        UIRoot* root = UIRoot::Instance();
                        engine::GameObject* coins =
                            root ? UIItem::Control("StarRoot", root->SafeLayer(ECanvasLayer::Common)) : nullptr;
                        for (int i = 0; i < 8 && coins; ++i)
                            tap(coins);
                        // Tested without a wait: the eight taps have already run sixteen frames.
                        // If the coins were not found, no tap was made and this step fails.
                        if (step("the cheat console", CheatWnd2::Exist())) {
                            app->RunFrames(10);
                            shoot("cheat");
                            CheatWnd2::Instance()->InputField()->SetText("zs@many");
                            tap(CheatWnd2::Instance()->Control("Button"));
                            app->RunFrames(4);
                            shoot("cheat_refused");
                        }
#endif
                    }
                }
            }
        }
        // Lifts a press that may still be held, then closes the windows and detaches the UI while
        // the renderer and the game still exist.
        PointerTap::Release();
        WindowManager::CloseAll();
        ui.Detach();
    }
    return failures == 0 ? 0 : 1;
}
