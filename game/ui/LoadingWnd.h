#pragma once
#include <memory>

#include "engine/core/Ref.h"
#include "engine/ui/PointerEventData.h"
#include "game/ui/Window.h"

namespace engine::ui {
class Image;
class Text;
} // namespace engine::ui

namespace TernGames {

class SongData;

// The loading screen while a song's level is prepared: a progress bar, a hint, and a back button the
// scene flow shows when loading takes long. It is hidden after use, not closed; hiding it empties the
// bar and hides the back button, so the next load starts clean.
class LoadingWnd : public Window<LoadingWnd> {
public:
    static constexpr const char* kTipShowedNumKey = "LoadingWndTipShowedNum";
    static constexpr const char* kNotFetchedKey = "this_song_could_not_be_fetched";
    static constexpr float kMoveDown = 30.f;

    static WindowTemplateAttribute WindowTemplate() { return {"LoadingWnd"}; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::MessageBox; }

    void UpdateSlider(float value);
    float GetSliderValue() const { return m_currentSliderValue; }
    void SetBackBtnActive(bool active);
    void UpdateInfoText();
    void SetSongData(const std::shared_ptr<SongData>& /*songData*/) {}
    engine::GameObject* BackBtnGo() const { return m_backBtnGo.Get(); }

protected:
    bool OnOpen() override;
    bool OnClose() override;
    bool OnShow() override;
    bool OnHide() override;
    void OnActive() override;

private:
    int LoadingWndTipShowedNum() const;
    void OnBackBtn(engine::ui::PointerEventData& e);

    engine::Ref<engine::ui::Image> m_processImg;
    engine::Ref<engine::GameObject> m_backBtnGo;
    engine::Ref<engine::ui::Text> m_percentTxt;
    float m_currentSliderValue = 0.f;
    bool m_showsNotFetched = false; // the info line says the song could not be fetched
};

} // namespace TernGames
