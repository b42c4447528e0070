#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Delegate.h"

// What the level asks of the screens, the scene flow and the reward flights around it. The game installs
// the real host (windows, coin bar, scene loading); the chart simulator installs its own; with none
// installed the calls do nothing, so the level also runs bare in tests.
class LevelHost {
public:
    virtual ~LevelHost() = default;

    // Windows.
    virtual void OpenPrepareWnd(engine::Action onOpen) { onOpen(); }
    virtual void OpenIngameWnd() {} // opened, then hidden until play starts
    virtual void ShowIngameWnd() {}
    virtual void HideIngamePauseButton() {}
    virtual void UpdateProgress(float /*value*/, float /*passTime*/) {}
    virtual void CloseLevelWindows() {} // in-level screen, and the pause and revive screens if open
    virtual void OpenReviveWnd() {}
    virtual void OpenSettlementWnd() {}
    virtual void OpenSongListWnd(engine::Action onOpen) { onOpen(); }
    virtual void AfterLoadFailSongListOpened() {} // accept pointer input again, play the current preview
    virtual void ShowHint(const std::string& /*textKey*/) {}
    virtual void HideLoadingAndCloseSettlement() {}

    // The screens the scene flow drives.
    virtual void ShowCommonUi() {} // the common UI component and the coin bar, made once
    virtual void OpenSongListFromScene() {}
    virtual void SetSongListInput(bool /*receive*/) {}
    virtual void CloseSearchAndShop() {}
    virtual void OpenLoadingWnd() {}
    virtual void HideLoadingWnd() {}
    virtual bool HasLoadingWnd() { return false; }
    virtual float LoadingSliderValue() { return 1.f; }
    virtual void SetLoadingSlider(float /*value*/) {}
    virtual void SetLoadingBackBtnActive(bool /*active*/) {}
    virtual bool HasPrepareWnd() { return true; }
    virtual void CloseStartUpWnd() {}

    // Scene flow.
    virtual void LoadSongData() {}
    virtual void UnloadActiveScene() {}
    virtual void StopCheckLoaded() {}
    virtual void AddLoadedAction(engine::Action /*action*/) {}

    // Rewards: one coin flight from the middle of the screen to the coin bar; onArrive updates the bar.
    virtual void CoinFlight(engine::Action onArrive) { onArrive(); }
    virtual void UpdateCoin() {}
};
