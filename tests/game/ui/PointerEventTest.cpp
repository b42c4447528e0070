/*
 * Sends raw pointer input through the event system and checks which callbacks come out, and in
 * what order. SetUp puts a button in the middle of the screen and has its listener append a word
 * to a log for each event; Tap injects the input and Log returns the words as one string. Later
 * tests lay other objects over the button, delay repeated clicks, drag an element and step the
 * language switcher. The mouse-like pointer 0 keeps its position between taps, so what a tap logs
 * depends on where the previous one ended.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/ui/EmptyForRaycast.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/UIDragMove.h"
#include "game/ui/UILangSwitcher.h"
#include "tests/game/ui/UiFixture.h"

using namespace TernGames;
using Kind = engine::PointerEvent::Kind;

namespace {

class PointerEventTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        button = MakeBox("Button", root->SafeLayer(ECanvasLayer::SubWindow), {200, 100});
        listener = EventTriggerListener::Get(button);
        listener->onPress.Add([this](bool on) { log.push_back(on ? "press" : "release"); });
        listener->onPointerDown.Add([this](engine::ui::PointerEventData&) { log.push_back("down"); });
        listener->onPointerUp.Add([this](engine::ui::PointerEventData&) { log.push_back("up"); });
        listener->onPointerClick.Add([this](engine::ui::PointerEventData&) { log.push_back("click"); });
        listener->onPointerEnter.Add([this](engine::ui::PointerEventData&) { log.push_back("enter"); });
        listener->onPointerExit.Add([this](engine::ui::PointerEventData&) { log.push_back("exit"); });
        // The button needs a laid-out rectangle before a point on the screen can hit it.
        Frame();
    }
    engine::GameObject* MakeBox(const char* name, engine::GameObject* parent, glm::vec2 size) {
        engine::GameObject* go = world->CreateObject(name, &parent->GetTransform());
        engine::ui::RectTransform::Of(go)->sizeDelta = size;
        go->AddComponent<engine::ui::Image>();
        return go;
    }
    // A press, optional moves and a release, a frame each, at screen points (the button is centred).
    void Tap(glm::vec2 at, std::initializer_list<glm::vec2> moves = {}, int id = 0) {
        engine::Input::InjectPointer(Kind::Down, id, at);
        Frame();
        for (glm::vec2 m : moves) {
            engine::Input::InjectPointer(Kind::Move, id, m);
            Frame();
        }
        // The finger lifts where it last was: at the final move, or at the starting point when
        // there were no moves.
        engine::Input::InjectPointer(Kind::Up, id, moves.size() ? *(moves.end() - 1) : at);
        Frame();
    }
    // Reading also empties the log, so an expectation sees just the events since the previous
    // call.
    std::string Log() {
        std::string s;
        for (auto& l : log)
            s += (s.empty() ? "" : " ") + l;
        log.clear();
        return s;
    }
    const glm::vec2 centre{540, 960};
    engine::GameObject* button = nullptr;
    EventTriggerListener* listener = nullptr;
    std::vector<std::string> log;
};

} // namespace

TEST_F(PointerEventTest, ListenersOfOneObjectAreOneComponent) {
    EXPECT_EQ(EventTriggerListener::Get(button), listener);
    EXPECT_EQ(EventTriggerListener::Get(nullptr), nullptr);
}

TEST_F(PointerEventTest, PressAndReleaseGiveDownUpAndClickInOrder) {
    Tap(centre);
    // The listener reports press before down and release before up, and the click comes last.
    EXPECT_EQ(Log(), "enter press down release up click");
}

TEST_F(PointerEventTest, TouchesDriveTheSameEvents) {
    Tap(centre, {}, engine::Input::kTouchBase + 0);
    EXPECT_EQ(Log(), "enter press down release up click exit") << "a lifted finger leaves the object";
}

TEST_F(PointerEventTest, MovingPastTheDragThresholdCancelsTheClick) {
    auto* es = engine::ui::EventSystem::Current(*world);
    ASSERT_NE(es, nullptr);
    const float t = es->DragThresholdPixels();
    Tap(centre, {centre + glm::vec2(t * 0.5f, 0)});
    EXPECT_EQ(Log(), "enter press down release up click") << "a wobble inside the threshold still clicks";
    // No "enter" this time, because pointer 0 was left over the button by the tap before.
    Tap(centre, {centre + glm::vec2(0, t + 1)});
    EXPECT_EQ(Log(), "press down release up");
}

TEST_F(PointerEventTest, ReleasingOffTheObjectIsNoClick) {
    // The button covers 440 to 640 by 910 to 1010, so (10, 10) is well outside. Release and up
    // still reach the object that was pressed, but the click does not follow.
    Tap(centre, {glm::vec2(10, 10)});
    EXPECT_EQ(Log(), "enter press down exit release up");
}

TEST_F(PointerEventTest, OpacityGroupsThatDoNotBlockLetThePointerThrough) {
    auto* group = engine::ui::CanvasGroup::Of(button);
    group->blocksRaycasts = false;
    Tap(centre);
    EXPECT_EQ(Log(), "");
    group->blocksRaycasts = true;
    // A blocking object on top takes the press instead.
    engine::GameObject* cover = MakeBox("Cover", root->SafeLayer(ECanvasLayer::Popup), {400, 400});
    // Full transparency does not let the pointer through; the cover goes on blocking until its
    // group stops blocking raycasts.
    cover->GetComponent<engine::ui::Image>()->color = glm::vec4(0.f);
    Tap(centre);
    EXPECT_EQ(Log(), "");
    engine::ui::CanvasGroup::Of(cover)->blocksRaycasts = false;
    Tap(centre);
    EXPECT_EQ(Log(), "enter press down release up click");
}

TEST_F(PointerEventTest, EmptyForRaycastTakesHitsWithoutDrawing) {
    // Built without MakeBox, which would add an Image and so hide whether EmptyForRaycast takes
    // hits by itself.
    engine::GameObject* area =
        world->CreateObject("Area", &root->SafeLayer(ECanvasLayer::Popup)->GetTransform());
    engine::ui::RectTransform::Of(area)->sizeDelta = {300, 300};
    area->AddComponent<EmptyForRaycast>();
    int clicks = 0;
    EventTriggerListener::Get(area)->onPointerClick.Add([&](engine::ui::PointerEventData&) { ++clicks; });
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Log(), "") << "the area on top takes the press";
}

// A delay of 0.5 swallows a second click that comes 0.1 s later but lets one through after 0.6 s.
// With a delay of 0 both clicks count, even with no gap.
TEST_F(PointerEventTest, ClickGuardTable) {
    struct Case {
        float delay;
        double gap; // seconds between the two taps
        int clicks;
    };
    const Case cases[] = {{0.f, 0.0, 2}, {0.5f, 0.1, 1}, {0.5f, 0.6, 2}, {0.f, 0.1, 2}};
    for (const Case& c : cases) {
        listener->SetDelayTime(c.delay);
        Frame(60); // well past any earlier guard
        int clicks = 0;
        EventTriggerListener::Get(button)->onPointerClick.Add(
            engine::Delegate<void(engine::ui::PointerEventData&)>(
                [&](engine::ui::PointerEventData&) { ++clicks; }));
        Tap(centre);
        world->RunFrames(1, c.gap);
        Tap(centre);
        // The handler refers to this round's counter and must go before the next round. Clear also
        // removes the click logger from SetUp, so this test counts clicks itself instead of
        // reading the log.
        EventTriggerListener::Get(button)->onPointerClick.Clear();
        EXPECT_EQ(clicks, c.clicks) << "delay " << c.delay << " gap " << c.gap;
    }
}

// The guard started by the first tap has to run out even though the button spends that time
// inactive; otherwise the click after reactivation would be lost.
TEST_F(PointerEventTest, ClickGuardSurvivesItsObjectBeingDeactivated) {
    listener->SetDelayTime(0.5f);
    Tap(centre);
    button->SetActive(false);
    Frame(60);
    button->SetActive(true);
    Frame();
    // Drops the first tap and whatever the switching off and on logged. The pointer already rests
    // on the button, so no "enter" is expected next.
    Log();
    Tap(centre);
    EXPECT_EQ(Log(), "press down release up click");
}

TEST_F(PointerEventTest, DragMoveFollowsTheFinger) {
    engine::GameObject* handle = MakeBox("Handle", root->SafeLayer(ECanvasLayer::Popup), {100, 100});
    engine::ui::RectTransform::Of(handle)->anchoredPosition = {-300, 0};
    auto* drag = handle->AddComponent<UIDragMove>();
    drag->m_isPrecision = true;
    Frame();
    const glm::vec2 grab(540 - 300 + 20, 960 + 10);
    // The first move starts the drag and sets the reference point, so its 50 units are not
    // applied. The second is (100, 150) further on, which takes (-300, 0) to (-200, 150).
    Tap(grab, {grab + glm::vec2(0, 50), grab + glm::vec2(100, 200)});
    // The drag begins past the threshold (at the first move) and the element moves with the finger
    // from there, keeping that grip.
    EXPECT_EQ(engine::ui::RectTransform::Of(handle)->anchoredPosition, glm::vec2(-200, 150));
}

TEST_F(PointerEventTest, LanguageSwitcherWrapsAndIgnoresAnEmptyList) {
    std::vector<std::string> langs;
    std::string current = "en";
    auto& hooks = UILangSwitcher::Languages();
    // The hooks capture the locals by reference, so filling the list later is enough for the
    // switcher to see it.
    hooks.supported = [&] { return langs; };
    hooks.current = [&] { return current; };
    hooks.set = [&](const std::string& l) { current = l; };
    auto sw = UIItem::Create<UILangSwitcher>(root->SafeLayer(ECanvasLayer::Guide));
    ASSERT_NE(sw->SelfObject(), nullptr);
    sw->Step(-1);
    EXPECT_EQ(current, "en") << "an empty list changes nothing";
    langs = {"en", "zh", "ar"};
    // One step back from index 0 of three lands on index 2, "ar"; one step forward from there
    // returns to "en".
    sw->Step(-1);
    EXPECT_EQ(current, "ar") << "up from the first is the last";
    sw->Step(1);
    EXPECT_EQ(current, "en");
    EXPECT_EQ(sw->text->GetText(), "en");
    // The hooks are shared beyond this test and point at its locals, so they are emptied before
    // those go out of scope.
    hooks = {};
}
