/*
 * Checks in which order graphics are drawn and hit, and when a label reports new geometry. Sorting
 * compares the layer first, then the order within it, and otherwise follows the hierarchy; a
 * nested canvas or a graphic may override its place. DrawOrder() lays out, collects the drawables
 * and returns their names from back to front, so the last name is on top, and the hit test must
 * agree with that.
 */
#include <string>
#include <vector>

#include "engine/ui/SortingLayer.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/CanvasFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Draws where its test says, not where its canvas does.
class SortedImage : public Image {
public:
    bool SortingOverride(int& layerIndex, int& order) const override {
        // Returning false leaves both outputs untouched, and the image sorts with its canvas.
        if (!sorted) return false;
        layerIndex = SortingLayer::Index(layer);
        // The parameter hides the member of the same name, hence the explicit this.
        order = this->order;
        return true;
    }
    bool sorted = false;
    std::string layer = "Default";
    int order = 0;
};

class SortingTest : public CanvasFixture {
protected:
    // Listed from bottom to top, which the expected draw orders rely on.
    ScopedSortingLayers layers{{"Default", "SubWindow", "Popup"}};
    GameObject* RootCanvas(const char* name, const char* layer, int order) {
        GameObject* go = world->CreateObject(name);
        auto* c = go->AddComponent<Canvas>();
        c->sortingLayerName = layer;
        c->sortingOrder = order;
        go->AddComponent<CanvasScaler>();
        return go;
    }
    Image* Picture(const char* name, GameObject* parent) {
        GameObject* go = Box(name, parent);
        return go->AddComponent<Image>();
    }
    std::vector<std::string> DrawOrder() {
        Layout();
        std::vector<CanvasWalker::Drawable> list;
        CanvasWalker::CollectAll(*world, list);
        std::vector<std::string> names;
        for (auto& d : list)
            names.push_back(d.graphic->GetGameObject()->GetName());
        return names;
    }
};

TEST_F(SortingTest, LayersComeBeforeOrdersAndOverridesDrawApartFromTheirCanvas) {
    Picture("main", canvasGo); // Default, 0
    // The low order must not matter against other layers: Popup at -10 still draws after SubWindow
    // at 50.
    GameObject* popup = RootCanvas("PopupCanvas", "Popup", -10);
    Picture("popup", popup);
    GameObject* sub = RootCanvas("SubCanvas", "SubWindow", 50);
    Picture("sub", sub);
    GameObject* nested = Box("nested", canvasGo);
    Canvas* inner = nested->AddComponent<Canvas>();
    Picture("inner", nested);
    Picture("main2", canvasGo);
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"main", "inner", "main2", "sub", "popup"}))
        << "a nested canvas is part of its parent's drawing";

    inner->overrideSorting = true;
    inner->sortingLayerName = "SubWindow";
    // In the same layer as the sub canvas, 60 against its 50 puts inner right after sub and out of
    // its place between main and main2.
    inner->sortingOrder = 60;
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"main", "main2", "sub", "inner", "popup"}));

    auto* fx = Box("fx", sub)->AddComponent<SortedImage>();
    // With the override still off, fx draws with the sub canvas and stays below popup.
    EXPECT_EQ(DrawOrder().back(), "popup");
    fx->sorted = true;
    fx->layer = "Popup";
    fx->order = 1;
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"main", "main2", "sub", "inner", "popup", "fx"}));
    fx->layer = "NoSuchLayer"; // counts as the bottom layer
    // On the bottom layer fx competes with main at order 0, so -1 puts it in front of the list.
    fx->order = -1;
    EXPECT_EQ(DrawOrder().front(), "fx");
}

TEST_F(SortingTest, HitTestingFollowsTheDrawingOrder) {
    GameObject* sub = RootCanvas("SubCanvas", "SubWindow", 0);
    Image* low = Picture("low", sub);
    GameObject* nested = Box("nested", canvasGo);
    Canvas* inner = nested->AddComponent<Canvas>();
    Image* high = Picture("high", nested);
    Layout();
    // The middle of the 1080x1920 screen, which both pictures cover, so the sorting alone decides
    // which one is hit.
    const glm::vec2 centre(540, 960);
    EXPECT_EQ(CanvasWalker::Raycast(*world, centre), low);
    inner->overrideSorting = true;
    // The hierarchy is unchanged; raising the nested canvas from below SubWindow to Popup is what
    // turns the hit from low to high.
    inner->sortingLayerName = "Popup";
    Layout();
    EXPECT_EQ(CanvasWalker::Raycast(*world, centre), high);
}

TEST_F(SortingTest, ALabelReportsEachRebuildOnceAndOnlyWhenItsGeometryChanges) {
    GameObject* go = Box("label", canvasGo, {400, 100});
    auto* text = go->AddComponent<Text>();
    text->text = "Hello";
    int rebuilt = 0;
    // Counts the reports. Each step below changes one thing, lays out and expects exactly one
    // more, so both a missed and a doubled rebuild fail.
    text->onGeometryRebuilt.Add(Delegate<void()>([&] { ++rebuilt; }));
    Layout();
    EXPECT_EQ(rebuilt, 1);
    Layout();
    EXPECT_EQ(rebuilt, 1) << "an unchanged label";
    text->SetText("Hello again");
    Layout();
    EXPECT_EQ(rebuilt, 2);
    Rt(go)->sizeDelta.x = 300; // a wrapped label lays out anew at a new width
    Layout();
    EXPECT_EQ(rebuilt, 3);
    // A plain assignment with no setter call, yet the next layout has to notice it.
    text->fontSize = 48;
    Layout();
    EXPECT_EQ(rebuilt, 4);
    Screen::Set(540, 960, 160.f); // the canvas scales: new pixel sizes
    Layout();
    EXPECT_EQ(rebuilt, 5);
}

} // namespace
