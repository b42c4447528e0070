// levelscreenslook: the screens that frame one run, over a stand-in for the night road.
//   --case startup | loading | prepare | ingame | pause | revive | revive_free
#include <memory>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/data/DataManager.h"
#include "game/data/SongData.h"
#include "game/level/GameManager.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/IngameWnd.h"
#include "game/ui/LoadingWnd.h"
#include "game/ui/PauseWnd.h"
#include "game/ui/PrepareWnd.h"
#include "game/ui/ReviveWnd.h"
#include "game/ui/StartUpWnd.h"
#include "game/ui/UIResourceBar.h"
#include "game/ui/UIRoot.h"
#include "game/ui/demo/LookHarness.h"

using namespace TernGames;
using look::Rect;

namespace {

// A night sky and a road of glowing tiles running up to the horizon, with the runner on the nearest one:
// roughly what the level draws behind these screens.
void Backdrop(engine::World& world, UIRoot& root) {
    using Shape = engine::ui::Image::Shape;
    engine::GameObject* layer = root.RootLayer(ECanvasLayer::Main);
    // Rect pins the sky to a point with zero size; the Stretch call that follows is what makes it
    // fill the layer. The other shapes are its children, so their anchors are fractions of the
    // whole screen area.
    engine::GameObject* sky =
        Rect(world, layer, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.05f, 0.06f, 0.16f, 1}, Shape::Rectangle);
    engine::ui::RectTransform::Of(sky)->Stretch();
    engine::GameObject* horizon =
        Rect(world, sky, {0.5f, 0.6f}, {0, 0}, {1800, 900}, {0.45f, 0.20f, 0.70f, 0.55f}, Shape::Rectangle);
    horizon->GetComponent<engine::ui::Image>()->sprite = "glow";
    const glm::vec4 colours[] = {
        {0.15f, 0.82f, 0.78f, 0.6f}, {0.98f, 0.30f, 0.55f, 0.6f}, {0.55f, 0.45f, 1.0f, 0.6f}};
    // From the horizon down: each tile nearer, wider and lower than the last.
    float y = 0.58f, w = 60.f, h = 14.f, x = 0.f;
    // Position is stepped with the current size before that size grows, so the order of these
    // updates matters. The first tile is 60 by 14 at height 0.58; the step 14 * 1.9 / 1920 is
    // about 0.014, putting the second at 0.566, shifted 7.2 to the right and 79.2 wide. The ninth
    // ends up about 553 wide near height 0.22.
    for (int i = 0; i < 9; ++i) {
        Rect(world, sky, {0.5f, y}, {x, 0}, {w, h}, colours[i % 3], Shape::RoundedRect, h * 0.3f);
        y -= h * 1.9f / 1920.f;
        // Sets the sideways shift of the next tile, alternating right and left so that the road
        // winds.
        x = (i % 2 ? -1.f : 1.f) * w * 0.12f;
        w *= 1.32f;
        h *= 1.32f;
    }
    Rect(world, sky, {0.5f, 0.36f}, {0, 40}, {90, 170}, {0.92f, 0.94f, 1.f, 0.9f}, Shape::RoundedRect, 45);
}

std::shared_ptr<SongData> DemoSong() {
    auto song = std::make_shared<SongData>();
    song->SongId = 1003;
    song->Name = "Neon Orchard";
    song->BPM = 112;
    return song;
}

} // namespace

int main(int argc, char** argv) {
    // Declared outside the callback because setup returns before the frames are drawn, and a local
    // bar would be destroyed by then.
    std::unique_ptr<UIResourceBar> bar;
    return look::RunLook(argc, argv, [&](look::Run& run) {
        UIRoot* root = UIRoot::Ensure();
        if (!root) return;
        const std::string& c = run.caseName;
        // Startup and loading go without the backdrop, and startup alone also goes without the
        // resource bar.
        if (c != "startup" && c != "loading") Backdrop(run.world, *root);
        if (c != "startup") {
            root->CreateCommonComponent();
            bar = UIItem::Create<UIResourceBar>(root->SafeLayer(ECanvasLayer::Common));
        }
        GameManager* gm = GameManager::Instance();
        if (gm) gm->SetCurrentSongData(DemoSong());

        if (c == "startup") {
            GlobalFunc::OpenWnd<StartUpWnd>();
            StartUpWnd::Instance()->UpdateSlider(0.45f);
        } else if (c == "loading") {
            GlobalFunc::OpenWnd<LoadingWnd>();
            LoadingWnd::Instance()->UpdateSlider(0.62f);
            LoadingWnd::Instance()->SetBackBtnActive(true);
        } else if (c == "prepare") {
            GlobalFunc::OpenWnd<PrepareWnd>();
        } else if (c == "ingame" || c == "pause") {
            // Set before the window opens. The progress values 0.65 and 0.66 below lie between the
            // second and third of these.
            if (gm) gm->StarValues = {0.3f, 0.6f, 0.9f};
            GlobalFunc::OpenWnd<IngameWnd>();
            IngameWnd::Instance()->UpdateProgress(0.65f, 40.f);
            IngameWnd::Instance()->UpdateProgress(0.66f, 40.f);
            if (c == "pause") GlobalFunc::OpenWnd<PauseWnd>();
        } else if (c == "revive" || c == "revive_free") {
            // Written for both cases, so a plain "revive" does not depend on whatever value was
            // set before.
            DataManager::SetIsFreeRevive(c == "revive_free");
            if (gm) gm->StarValues = {0.3f, 0.6f, 0.9f};
            GlobalFunc::OpenWnd<IngameWnd>();
            IngameWnd::Instance()->UpdateProgress(0.4f, 20.f);
            GlobalFunc::OpenWnd<ReviveWnd>();
        } else {
            // An omitted case name is empty and lands here too. The backdrop and bar are already
            // up, and the run continues without a window.
            std::fprintf(stderr, "unknown case %s\n", c.c_str());
        }
    });
}
