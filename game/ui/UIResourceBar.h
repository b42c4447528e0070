#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/WorldState.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/ui/UIItem.h"

namespace engine {
class Transform;
namespace ui {
class Text;
}
} // namespace engine

namespace TernGames {

// The bar at the top: the coin count, a diamond counter, the play-current-song button, and eight quick
// taps on the coins to open the cheat console.
class UIResourceBar : public UIItem {
public:
    static constexpr float kRowY = -80.f; // the coins' and the pill's height as designed
    static constexpr float kTallScreenY = -172.f;
    static constexpr int kCheatTaps = 7; // taps beyond this many, each within 1 s, open the console

    std::string TemplateName() const override { return "UIResourceBar"; }
    bool Initialize() override;

    void UpdateCoin();
    void UpdateDiamond() {}
    // Where coin reward flights land: "icon" under "StarRoot".
    engine::Transform* GetDiamondTF() const;
    void CacheAnchorPos();
    void ResetToCacheAnchorPos();
    // Shows a gain text ("+N") that fades out after a moment.
    void SetAddDiamondText(const std::string& txt);

    // Opens the cheat console; the console window hooks itself in here.
    static inline engine::WorldLocal<engine::Action> openCheatConsole;
    // Goes with the last world (and after every test).
    static void SetOpenCheatConsole(engine::Action open);

    int CheatNum() const { return cheatNum; }

private:
    void OnCheatClick();
    void CheckPlateform();

    engine::Ref<engine::ui::Text> m_starTxt, m_diamondTxt, m_addDiamondTxt;
    engine::Ref<engine::GameObject> starRoot, gemRoot;
    float lastCheatClickTime = -1000.f;
    int cheatNum = 0;
    glm::vec2 m_cacheAnchorPos{0.f};
    engine::RoutineHandle m_diamondTxtCor;
    glm::vec4 m_addDiamondColor{1.f}; // the gain label's own colour, restored when a new gain shows
};

} // namespace TernGames
