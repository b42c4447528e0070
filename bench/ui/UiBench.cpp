/*
 * Times the UI work done on the CPU before vertices exist: laying out all canvases, then
 * collecting what they draw into a list. Screenful builds the scene once, outside the timed loop,
 * and the loop repeats both passes over that unchanged scene, layout first. The benchmark argument
 * decides whether the nested canvases override their sorting, so the two runs compare the same
 * objects with and without it.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SortingLayer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"

namespace {

// Six layered canvases with a screenful of song-card-like rows: 40 rows of a background, an icon and
// three labels each, and one nested canvas per row that sorts apart when asked.
struct Screenful {
    explicit Screenful(bool sortApart) {
        engine::ui::UiComponents::RegisterComponents();
        engine::Screen::Set(1080, 2340, 160.f);
        for (int layer = 0; layer < 6; ++layer) {
            engine::GameObject* root = world.CreateObject("Layer" + std::to_string(layer));
            root->AddComponent<engine::ui::Canvas>()->sortingOrder = layer * 100;
            root->AddComponent<engine::ui::CanvasScaler>();
            // Only layer 1 gets rows; the other five stay as bare canvases.
            if (layer != 1) continue;
            for (int row = 0; row < 40; ++row) {
                engine::GameObject* card = world.CreateObject("Card", &root->GetTransform());
                auto* rt = engine::ui::RectTransform::Of(card);
                rt->sizeDelta = {1000, 150};
                // Rows are 150 high and 160 apart, leaving gaps of 10. Row 0 sits at 900 and row
                // 39 at 900 - 6240 = -5340.
                rt->anchoredPosition = {0, 900.f - row * 160.f};
                card->AddComponent<engine::ui::Image>();
                engine::GameObject* icon = world.CreateObject("Icon", &card->GetTransform());
                engine::ui::RectTransform::Of(icon)->sizeDelta = {120, 120};
                auto* nested = icon->AddComponent<engine::ui::Canvas>();
                // The layer name below is set in both variants; this flag alone makes the
                // difference between them.
                nested->overrideSorting = sortApart;
                nested->sortingLayerName = "Popup";
                icon->AddComponent<engine::ui::Image>();
                for (int l = 0; l < 3; ++l) {
                    engine::GameObject* label = world.CreateObject("Label", &card->GetTransform());
                    engine::ui::RectTransform::Of(label)->sizeDelta = {600, 50};
                    label->AddComponent<engine::ui::Text>()->text = "Song " + std::to_string(row * 3 + l);
                }
            }
        }
    }
    // Declared before the world, so the layers exist before any canvas is created and are still
    // there while the world is destroyed.
    engine::ui::ScopedSortingLayers layers{{"Default", "SubWindow", "Popup", "MessageBox", "Common", "Guide"}};
    engine::World world;
};

// One frame's layout and draw list of the UI (the work before any vertex is made).
void BM_LayoutAndCollect(benchmark::State& state) {
    Screenful s(state.range(0) != 0);
    std::vector<engine::ui::CanvasWalker::Drawable> list;
    for (auto _ : state) {
        engine::ui::CanvasWalker::LayoutAll(s.world);
        // Clearing keeps the capacity, so later passes reuse the memory instead of growing the
        // list again.
        list.clear();
        engine::ui::CanvasWalker::CollectAll(s.world, list);
        benchmark::DoNotOptimize(list.data());
    }
    // Taken from the last pass. The scene holds 40 * (2 images + 3 texts) = 200 graphics to
    // compare it with.
    state.counters["graphics"] = static_cast<double>(list.size());
}
BENCHMARK(BM_LayoutAndCollect)->ArgName("sortApart")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
