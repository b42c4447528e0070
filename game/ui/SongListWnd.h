#pragma once
#include <any>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Delegate.h"
#include "engine/core/MessageBus.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiRect.h"
#include "game/ui/Window.h"

class CMCamera;
namespace engine {
class Camera;
namespace ui {
class RectTransform;
}
} // namespace engine

namespace TernGames {

class ScrollViewExpand;
class SongData;
class SelectPlayer;

// The main menu: the song cards over the 3D scene, the current character standing at "PlayerPos" and a
// strip of character toggles. A song chosen on a card loads its level; once the level is ready the menu
// slides away and closes.
class SongListWnd : public Window<SongListWnd> {
public:
    static constexpr float kPlayerYaw = 164.f;

    static WindowTemplateAttribute WindowTemplate() { return {"SongListWnd"}; }

    // Re-selects the toggle of the character in use.
    void ShowPlayer();
    // Hides "Bg".
    void UnShowBg();
    // Starts the current song's menu music.
    void PlayCurrentMusic();
    // Lists the songs again: songs still being imported, the player's imported songs, then the catalogue.
    void RefreshSongs();
    // Cards for files whose import is under way (SongData::importing set), listed first.
    static void SetImportingSongs(std::vector<std::shared_ptr<SongData>> songs);
    // The gear: the player's settings.
    void OnSettingsBtn(engine::ui::PointerEventData& e);

    ScrollViewExpand* ScrollView() const { return m_scrollViewExpand.Get(); }
    engine::ui::RectTransform* PlayerPosRect() const { return m_playerPos.Get(); }
    SelectPlayer* Selector() const { return m_selectPlayer.Get(); }

    // How tall the characters stand, ground to crest, in world units: "PlayerPos" is that tall on screen.
    static constexpr float kFigureHeight = 1.6f;

    // Where the character stands on screen: the rectangle of "PlayerPos" in pixels, its feet at the bottom
    // middle.
    std::optional<engine::ui::UiRect> PlayerScreenRect() const;
    std::optional<glm::vec2> PlayerScreenPoint() const;
    // The point of the ground (height groundY) under a screen point, seen through the camera.
    static std::optional<glm::vec3> GroundPointUnder(const engine::Camera& camera, glm::vec2 screen,
                                                     float groundY);
    // Sets the rig's height above and distance behind its target so that the target shows at the bottom of
    // the screen rectangle and a figure kFigureHeight tall reaches its top (the rig keeps aiming at its
    // point ahead of the target). Heights the rig cannot reach are held to the nearest it can. False when
    // the camera has no screen.
    static bool FrameTarget(CMCamera& rig, const engine::Camera& camera, const engine::ui::UiRect& screen);

protected:
    bool OnOpen() override;
    bool OnClose() override;
    void OnActive() override;

private:
    void OnChangePlayer(const std::any&);
    void OnCmCameraLoaded();
    void FrameRig(); // menu framing of the rig around the character at "PlayerPos"
    void EnterGameScene();
    // Stands the character at "PlayerPos" and remembers the spot for the screens that follow.
    void SetPlayerPos();
    static engine::Routine WaitForPlayer(std::weak_ptr<IWindow> weak);
    static engine::Camera* GameCameraView();

    engine::Ref<ScrollViewExpand> m_scrollViewExpand;
    bool m_listed = false; // the songs were given to the view once
    engine::Ref<engine::ui::RectTransform> m_playerPos;
    engine::Ref<engine::ui::RectTransform> m_scrollViewRts;
    engine::Ref<engine::ui::RectTransform> m_topRts;
    engine::Ref<engine::ui::RectTransform> m_selectPlayerRts;
    engine::Ref<engine::GameObject> m_bgGo;
    engine::Ref<SelectPlayer> m_selectPlayer;

    // Kept so the very same entries can be removed again.
    engine::Action m_enterGameScene;
    engine::Action m_onCmCameraLoaded;
    engine::MessageBus::Listener m_onChangePlayer;
    bool m_enterGameSceneAdded = false;
};

} // namespace TernGames
