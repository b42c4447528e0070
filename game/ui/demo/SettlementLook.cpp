// settlementlook: the result screen after a run, over a stand-in for the night scene, once the stars have
// been counted out.   --case stars0 | stars2 | stars3 | locked (3 stars, the next song behind an advert)
#include <cstdio>
#include <memory>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/data/SongDataManager.h"
#include "game/level/GameManager.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/SettlementWnd.h"
#include "game/ui/UIResourceBar.h"
#include "game/ui/UIRoot.h"
#include "game/ui/demo/LookHarness.h"

using namespace TernGames;
using look::Rect;

namespace {

// A night sky over the road's end, with the runner standing in the middle facing the camera: roughly what
// the settlement framing of the camera shows.
void Backdrop(engine::World& world, UIRoot& root) {
    using Shape = engine::ui::Image::Shape;
    engine::GameObject* layer = root.RootLayer(ECanvasLayer::Main);
    engine::GameObject* sky =
        Rect(world, layer, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.05f, 0.06f, 0.16f, 1}, Shape::Rectangle);
    engine::ui::RectTransform::Of(sky)->Stretch();
    Rect(world, sky, {0.5f, 0.62f}, {0, 0}, {1900, 1100}, {0.45f, 0.20f, 0.70f, 0.6f}, Shape::Rectangle, 0,
         "glow");
    Rect(world, sky, {0.5f, 0.3f}, {0, 0}, {1500, 700}, {0.15f, 0.5f, 0.8f, 0.35f}, Shape::Rectangle, 0,
         "glow");
    // The road's far end, running up to the horizon behind the list.
    const glm::vec4 colours[] = {
        {0.15f, 0.82f, 0.78f, 0.5f}, {0.98f, 0.30f, 0.55f, 0.5f}, {0.55f, 0.45f, 1.0f, 0.5f}};
    float y = 0.56f, w = 70.f, h = 14.f;
    for (int i = 0; i < 7; ++i) {
        Rect(world, sky, {0.5f, y}, {(i % 2 ? -1.f : 1.f) * w * 0.1f, 0}, {w, h}, colours[i % 3],
             Shape::RoundedRect, h * 0.3f);
        y -= h * 2.2f / 1920.f;
        w *= 1.25f;
        h *= 1.25f;
    }
    Rect(world, sky, {0.5f, 0.42f}, {0, 0}, {100, 190}, {0.92f, 0.94f, 1.f, 0.9f}, Shape::RoundedRect, 50);
}

// A host that does nothing, as the level would answer while nothing loads.
class LookHost : public LevelHost {};

} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<UIResourceBar> bar;
    LookHost host;
    return look::RunLook(argc, argv, [&](look::Run& run) {
        UIRoot* root = UIRoot::Ensure();
        if (!root) return;
        const std::string& c = run.caseName;
        int stars = 3;
        if (c == "stars0")
            stars = 0;
        else if (c == "stars2")
            stars = 2;
        else if (c != "stars3" && c != "locked" && !c.empty())
            std::fprintf(stderr, "unknown case %s\n", c.c_str());
        Backdrop(run.world, *root);
        root->CreateCommonComponent();
        bar = UIItem::Create<UIResourceBar>(root->SafeLayer(ECanvasLayer::Common));
        GameManager* gm = GameManager::Instance();
        if (!gm) return;
        gm->SetHost(&host);
        // The first song's next one is open; the second's is locked.
        auto song = SongDataManager::Instance().GetSongBySortId(c == "locked" || c == "stars2" ? 2 : 1);
        if (song) {
            song->process = stars == 0 ? 0.42f : 1.f;
            gm->SetCurrentSongData(song);
        }
        gm->StarCount = stars;
        gm->CoinAddThisGame = stars == 0 ? 14 : 20 * stars + 6;
        GlobalFunc::OpenWnd<SettlementWnd>();
    });
}
