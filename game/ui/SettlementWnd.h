#pragma once
#include <array>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/ui/Window.h"

namespace engine {
class GameObject;
class ParticleSystem;
namespace ui {
class RectTransform;
}
} // namespace engine

class GameManager;

namespace TernGames {

class ComStar;
class ScrollViewExpand;
class SongData;

// The result screen after a run: the song's name, the coins won, the stars lit one by one, songs to try
// next, and buttons for the next song, a replay and the song list. When the next level has loaded behind
// it, it slides its parts away and closes.
class SettlementWnd : public Window<SettlementWnd> {
public:
    static constexpr float kStarInterval = 0.5f;
    static constexpr int kMaxStars = 3;
    static constexpr glm::vec2 kTopAway{0.f, 900.f};
    static constexpr float kTopAwayTime = 0.7f;
    static constexpr glm::vec2 kListAway{0.f, -1500.f};
    static constexpr float kListAwayTime = 1.f;
    static constexpr float kTallScreenDrop = 27.f;
    static constexpr glm::vec3 kPlayerAngle{0.f, 164.f, 0.f};
    static constexpr const char* kNextButtonId = "601";

    static WindowTemplateAttribute WindowTemplate() { return {"SettlementWnd"}; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::SubWindow; }

    void OnNextBtn();
    void OnReplayBtn();
    void OnBackBtn();
    // The next level is ready behind the screen: slide away, then close.
    void OnLoadedGame();

    ComStar* Star(int i) const {
        return i >= 0 && i < kMaxStars ? m_comStar[static_cast<size_t>(i)].Get() : nullptr;
    }
    const std::shared_ptr<SongData>& NextLockSongData() const { return m_nextLockSongData; }
    const std::shared_ptr<SongData>& LastPlaySongData() const { return m_lastPlaySongData; }
    // The star count-out is still going on.
    bool IsCountingStars() const;

protected:
    bool OnOpen() override;
    bool OnClose() override;

private:
    void Init();
    void InitScore();
    void InitStarCnt();
    void CheckNextBtn();
    void InitScrollView();
    void LoadCMCamera();
    void OnCmCameraLoaded();
    void ResetPlayerUI();
    void AddLoadGameListener();
    void CheckPlatform();
    void PlayNextUnlockSong();
    // The current song for replay and next, or none (logged) when there is none or a load is under way.
    std::shared_ptr<SongData> SongToLeave(GameManager*& gm);
    void WireButton(const char* name, void (SettlementWnd::*handler)());

    // Runs on the game manager's component, so it holds nothing of the window but weak handles; every
    // resume checks the window is still open and the star still there.
    static engine::Routine StarRoutine(std::weak_ptr<IWindow> window,
                                       std::array<engine::Ref<ComStar>, kMaxStars> stars, int starCount,
                                       engine::Ref<engine::ParticleSystem> cheer);

    engine::Ref<ScrollViewExpand> m_scrollViewExpand;
    std::shared_ptr<SongData> m_nextLockSongData;
    std::shared_ptr<SongData> m_lastPlaySongData;
    std::array<engine::Ref<ComStar>, kMaxStars> m_comStar;
    engine::RoutineHandle m_starCor;
    engine::Ref<engine::Component> m_starCorOwner;
    engine::Ref<engine::ui::RectTransform> m_scrollViewRts;
    engine::Ref<engine::ui::RectTransform> m_topRts;
    engine::Ref<engine::GameObject> m_bottomGo;
    engine::Ref<engine::GameObject> m_settlementBgGo;
    engine::Ref<engine::ParticleSystem> m_cheerEffect;

    engine::Action m_onLoadedGame;
    engine::Action m_onCmCameraLoaded;
    bool m_slidingAway = false;
};

} // namespace TernGames
