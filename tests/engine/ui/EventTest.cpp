/*
 * Sends injected pointer, key and text input through the event system and checks how buttons,
 * toggles, scroll views, lists and input fields answer. Each pointer helper injects one event and
 * runs one frame, so a press, a move and a release are handled one after the other. Tests that
 * build a layout run a frame before they read positions or begin a drag. Boxes sit in the middle
 * of their parent unless moved, so the centre of the screen hits them.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RecyclingListView.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/CanvasFixture.h"

using namespace engine::ui;
using Kind = engine::PointerEvent::Kind;

namespace {
class EventTest : public CanvasFixture {
protected:
    void Press(glm::vec2 p, int id = 0) {
        engine::Input::InjectPointer(Kind::Down, id, p);
        Frame();
    }
    void Move(glm::vec2 p, int id = 0) {
        engine::Input::InjectPointer(Kind::Move, id, p);
        Frame();
    }
    void Release(glm::vec2 p, int id = 0) {
        engine::Input::InjectPointer(Kind::Up, id, p);
        Frame();
    }
    void Tap(glm::vec2 p) {
        Press(p);
        Release(p);
    }
    // The middle of the 1080x1920 screen that the fixture sets.
    const glm::vec2 centre{540, 960};
};
} // namespace

TEST_F(EventTest, ButtonsClickOnlyWhileInteractable) {
    engine::GameObject* go = Box("Button", nullptr, {300, 120});
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    b->SetInteractable(false);
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    b->SetInteractable(true);
    auto* group = CanvasGroup::Of(canvasGo);
    group->interactable = false;
    Tap(centre);
    EXPECT_EQ(clicks, 1) << "a group above that is not interactable switches it off";
    group->interactable = true;
    // The button is 300 wide and reaches from x = 390 to 690; this tap lands at 740. Button and
    // group are both switched on again by now, so only the position can stop the click.
    Tap(centre + glm::vec2(200, 0));
    EXPECT_EQ(clicks, 1) << "outside its rectangle";
}

TEST_F(EventTest, PressedTintAndHover) {
    engine::GameObject* go = Box("Button", nullptr, {300, 120});
    auto* img = go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    Frame();
    Press(centre);
    EXPECT_EQ(img->Tint(), b->pressedColor);
    Release(centre);
    EXPECT_EQ(img->Tint(), b->highlightedColor) << "the mouse still hovers";
    // Moves the pointer off the button, which ends the hover and brings back the normal colour.
    Move({5, 5});
    EXPECT_EQ(img->Tint(), b->normalColor);
}

TEST_F(EventTest, ToggleGroupKeepsOneOn) {
    engine::GameObject* g = Box("Group", nullptr, {1000, 200});
    auto* group = g->AddComponent<ToggleGroup>();
    Toggle* t[3];
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* go = Box("T", g, {200, 200});
        // Puts the centres at -300, 0 and 300. The toggles are 200 wide, so there are gaps of 100
        // between them and a tap meets just one.
        Rt(go)->anchoredPosition = {-300.f + 300.f * i, 0};
        go->AddComponent<Image>();
        engine::GameObject* check = Box("Check", go, {50, 50});
        t[i] = go->AddComponent<Toggle>();
        t[i]->graphic.Set(check);
        t[i]->isOn = i == 0;
        t[i]->SetGroup(group);
    }
    // Lets the group settle before the listeners are added, so that changes made during set-up are
    // not recorded.
    Frame();
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i)
        t[i]->onValueChanged.Add(
            [&, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
    Tap(centre + glm::vec2(300, 0));
    EXPECT_TRUE(t[2]->isOn);
    EXPECT_FALSE(t[0]->isOn);
    EXPECT_FALSE(t[0]->graphic.Get()->ActiveSelf());
    // The toggle that loses its place reports first, then the one that takes over.
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"}));
    Tap(centre + glm::vec2(300, 0));
    EXPECT_TRUE(t[2]->isOn) << "the last one on stays on";
    group->allowSwitchOff = true;
    Tap(centre + glm::vec2(300, 0));
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(EventTest, ScrollViewDragsClampsAndGlides) {
    engine::GameObject* view = Box("View", nullptr, {600, 800});
    view->AddComponent<Image>();
    view->AddComponent<RectMask>();
    engine::GameObject* content = Box("Content", view, {600, 3000});
    // Anchored along the top edge and as wide as the view, with the pivot at the top: a position
    // of 0 shows the top, and a growing y scrolls down. The width in sizeDelta is an addition to
    // the anchored width, hence 0 below.
    Rt(content)->SetAnchors({0, 1}, {1, 1});
    Rt(content)->pivot = {0.5f, 1};
    Rt(content)->sizeDelta = {0, 3000};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content.Set(Rt(content));
    Frame();
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.f);
    Press(centre);
    // This first move of 40 passes the threshold and begins the drag, so the next one, to 140,
    // shifts the content by 100 and not by 140.
    Move(centre + glm::vec2(0, 40));
    Move(centre + glm::vec2(0, 140));
    EXPECT_TRUE(scroll->IsDragging());
    // The drag starts where the pointer passed the threshold.
    EXPECT_NEAR(Rt(content)->anchoredPosition.y, 100, 0.01f);
    Release(centre + glm::vec2(0, 140));
    const float released = Rt(content)->anchoredPosition.y;
    Frame(10);
    EXPECT_GT(Rt(content)->anchoredPosition.y, released) << "it glides on";
    // Ten seconds are enough for the glide to die out, and the velocity has to become exactly zero
    // instead of just very small.
    Frame(600);
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0.f));
    // Dragging down past the top is held at the top.
    Press(centre);
    Move(centre - glm::vec2(0, 40));
    Move(centre - glm::vec2(0, 3000));
    Release(centre - glm::vec2(0, 3000));
    EXPECT_NEAR(Rt(content)->anchoredPosition.y, 0, 0.01f);
    scroll->SetVerticalNormalizedPosition(0.f);
    // A normalized position of 1 is the top and 0 the bottom. The content can travel its own
    // height less that of the view: 3000 - 800 = 2200.
    EXPECT_NEAR(Rt(content)->anchoredPosition.y, 2200, 0.01f);
}

TEST_F(EventTest, ButtonsInAScrollViewLoseTheirClickToTheDrag) {
    engine::GameObject* view = Box("View", nullptr, {600, 800});
    view->AddComponent<Image>();
    engine::GameObject* content = Box("Content", view, {600, 2000});
    Rt(content)->SetAnchors({0, 1}, {1, 1});
    Rt(content)->pivot = {0.5f, 1};
    Rt(content)->sizeDelta = {0, 2000};
    view->AddComponent<ScrollRect>()->content.Set(Rt(content));
    engine::GameObject* btn = Box("Btn", content, {600, 2000});
    // The button fills the whole content, so the pointer is still over it when it is released
    // after the drag. It is the drag that costs the click, not the position.
    Rt(btn)->Stretch();
    btn->AddComponent<Image>();
    int clicks = 0;
    btn->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
    Frame();
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    Press(centre);
    Move(centre + glm::vec2(0, 100));
    Release(centre + glm::vec2(0, 100));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventTest, RecyclingListBindsOnlyVisibleItems) {
    // Serves the item template from memory: names that begin with "Item" yield an object with an
    // Image, and other names are reported as not found.
    world->SetTextLoader([](const std::string& p) -> std::optional<std::string> {
        if (p.rfind("Item", 0) == 0) return std::string(R"({"name":"Item","components":[{"type":"Image"}]})");
        return std::nullopt;
    });
    engine::GameObject* view = Box("View", nullptr, {600, 1000});
    view->AddComponent<Image>();
    view->AddComponent<RectMask>();
    engine::GameObject* content = Box("Content", view);
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content.Set(Rt(content));
    auto* list = view->AddComponent<RecyclingListView>();
    list->itemTemplate = "Item";
    list->itemSize = 200;
    list->spacing = 50;
    std::vector<int> binds;
    list->onBindItem = [&](engine::GameObject*, int i) { binds.push_back(i); };
    Frame();
    list->SetItemCount(1000);
    Frame();
    // 1000 tall viewport, 250 a row: rows 0..4 touch it.
    EXPECT_EQ(list->VisibleItems().size(), 5u);
    EXPECT_EQ(binds, (std::vector<int>{0, 1, 2, 3, 4}));
    // The spacing lies between rows only, so the last row has none after it: 1000 x 250 - 50 =
    // 249950.
    EXPECT_NEAR(Rt(content)->Size().y, 1000 * 250 - 50, 0.01f);
    // Forgets the first binds, so that front() below is the first row bound by the jump.
    binds.clear();
    list->ScrollTo(500);
    Frame();
    EXPECT_EQ(list->VisibleItems().begin()->first, 500);
    EXPECT_EQ(binds.front(), 500);
    EXPECT_LE(list->CreatedCount(), 6u) << "objects are reused, not made per item";
    // A copy of the map, since the index operator would add an entry for a missing key.
    auto items = list->VisibleItems();
    EXPECT_NEAR(Rt(items[500])->ScreenRect().Max().y, Rt(view)->ScreenRect().Max().y, 0.01f);

    // Bringing an item into view moves the list only as far as it must, from either side.
    struct Case {
        int index;
        float scrolled;
    } cases[] = {
        {502, 500 * 250.f}, // already whole in view: nothing moves
        {505, 505 * 250.f + 200 - 1000},
        {505, 505 * 250.f + 200 - 1000},
        {490, 490 * 250.f},
        {-3, 0.f},
    };
    // The cases build on each other, as each starts from where the one before left the list. Item
    // 505 ends at 505 x 250 + 200 = 126450, so its lower edge meets that of the 1000 tall view at
    // 125450, and asking again moves nothing. Item 490 lies above and is brought to the top edge;
    // -3 is treated as item 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        list->ScrollIntoView(c.index);
        Frame();
        EXPECT_NEAR(Rt(content)->anchoredPosition.y, c.scrolled, 0.01f);
        auto shown = list->VisibleItems();
        const int index = std::max(0, c.index);
        // Has to stop the test here if the item is absent: shown[index] would otherwise insert a
        // null object and hand it to Rt.
        ASSERT_TRUE(shown.count(index));
        const auto item = Rt(shown[index])->ScreenRect(), box = Rt(view)->ScreenRect();
        EXPECT_GE(item.min.y, box.min.y - 0.01f);
        EXPECT_LE(item.Max().y, box.Max().y + 0.01f);
    }
}

TEST_F(EventTest, InputFieldEditsWhileFocused) {
    engine::GameObject* go = Box("Field", nullptr, {600, 100});
    go->AddComponent<Image>();
    engine::GameObject* labelGo = Box("Text", go);
    auto* label = labelGo->AddComponent<Text>();
    engine::GameObject* placeholder = Box("Placeholder", go);
    auto* field = go->AddComponent<InputField>();
    field->textComponent.Set(label);
    field->placeholder.Set(placeholder);
    field->characterLimit = 5;
    std::string ended;
    field->onEndEdit.Add([&](std::string s) { ended = s; });
    Frame();
    EXPECT_TRUE(placeholder->ActiveSelf());
    // Text that arrives without focus is dropped and not kept for later: after the tap the field
    // begins with "h".
    engine::Input::InjectText("ab");
    Frame();
    EXPECT_EQ(field->GetText(), "") << "not focused yet";
    Tap(centre);
    EXPECT_TRUE(field->IsFocused());
    // Six code points in seven bytes, as the accented letter takes two. The limit of 5 counts code
    // points, so only the exclamation mark is cut off.
    engine::Input::InjectText("h\xC3\xA9llo!");
    Frame();
    EXPECT_EQ(field->GetText(), "h\xC3\xA9llo") << "five code points";
    // The key is held for one frame and removes one whole character; the release waits in the
    // input until the next frame.
    engine::Input::InjectKey(engine::Key::Backspace, true);
    Frame();
    engine::Input::InjectKey(engine::Key::Backspace, false);
    EXPECT_EQ(field->GetText(), "h\xC3\xA9ll");
    // While the field has focus its label carries a caret at the end, which is not part of the
    // field's text.
    EXPECT_EQ(label->GetText(), "h\xC3\xA9ll|");
    // Return ends the editing: the listener gets the final text, the focus goes, and the caret
    // leaves the label.
    engine::Input::InjectKey(engine::Key::Return, true);
    Frame();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, "h\xC3\xA9ll");
    EXPECT_EQ(label->GetText(), "h\xC3\xA9ll");
}
