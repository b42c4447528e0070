#pragma once
#include <memory>

#include "game/level/LevelHost.h"

namespace TernGames {

class UIResourceBar;

// The game's side of the level: the level's calls on the screens open and drive the windows, the scene
// flow goes to the game scene, and coin rewards fly to the coin bar.
class GameScreens : public LevelHost {
public:
    GameScreens();
    ~GameScreens() override;

    // Installs itself as the game manager's host (and leaves when destroyed).
    void Install();

    // Windows.
    void OpenPrepareWnd(engine::Action onOpen) override;
    void OpenIngameWnd() override;
    void ShowIngameWnd() override;
    void HideIngamePauseButton() override;
    void UpdateProgress(float value, float passTime) override;
    void CloseLevelWindows() override;
    void OpenReviveWnd() override;
    void OpenSettlementWnd() override;
    void OpenSongListWnd(engine::Action onOpen) override;
    void AfterLoadFailSongListOpened() override;
    void ShowHint(const std::string& textKey) override;
    void HideLoadingAndCloseSettlement() override;

    // The screens the scene flow drives.
    void ShowCommonUi() override;
    void OpenSongListFromScene() override;
    void SetSongListInput(bool receive) override;
    void CloseSearchAndShop() override {}
    void OpenLoadingWnd() override;
    void HideLoadingWnd() override;
    bool HasLoadingWnd() override;
    float LoadingSliderValue() override;
    void SetLoadingSlider(float value) override;
    void SetLoadingBackBtnActive(bool active) override;
    bool HasPrepareWnd() override;
    void CloseStartUpWnd() override;

    // Scene flow.
    void LoadSongData() override;
    void UnloadActiveScene() override;
    void StopCheckLoaded() override;
    void AddLoadedAction(engine::Action action) override;

    // Rewards.
    void CoinFlight(engine::Action onArrive) override;
    void UpdateCoin() override;

    UIResourceBar* ResourceBar() const { return m_resourceBar.get(); }

private:
    std::unique_ptr<UIResourceBar> m_resourceBar;
    bool m_installed = false;
};

} // namespace TernGames
