/*
 * Injects pointer, key, text and scroll events, steps a frame, and checks what Input's getters
 * then report. Frames are stepped either by calling NewFrame directly or by running a World that
 * Input is attached to. Presses, releases, text and scroll are reported for one frame, while held
 * buttons and live touches last until their release. The state is reached through static calls, so
 * the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"

using namespace engine;
using Kind = PointerEvent::Kind;

namespace {
// Without a world the pointer state is the process's; the test runner clears it after each test.
// Without a world the pointer state is the process's: each test starts it from nothing.
struct InputTest : ::testing::Test {
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};
} // namespace

TEST_F(InputTest, MouseButtonsReadDownHeldAndUpFrameByFrame) {
    Input::InjectPointer(Kind::Down, 0, {100, 200});
    Input::NewFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec3(100, 200, 0));

    Input::InjectPointer(Kind::Move, 0, {130, 190});
    Input::NewFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "down only in the frame of the press";
    EXPECT_TRUE(Input::GetMouseButton(0));
    // The delta is the new position less the last frame's: 130 - 100 = 30 and 190 - 200 = -10.
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(30, -10));

    Input::InjectPointer(Kind::Up, 0, {130, 190});
    Input::NewFrame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // A frame without events is enough to end the release; nothing has to be injected to clear it.
    Input::NewFrame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(7)) << "unknown buttons are never down";
}

// Both edges and the held state must show together. Code that looks once a frame would otherwise
// miss a quick click, because the button is already up again when the frame starts.
TEST_F(InputTest, APressAndReleaseWithinOneFrameStillCountsForThatFrame) {
    Input::InjectPointer(Kind::Down, 0, {5, 5});
    Input::InjectPointer(Kind::Up, 0, {5, 5});
    Input::NewFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Input::NewFrame();
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndDriveTheMouse) {
    // Pointer ids from kTouchBase upwards are fingers, and the id less the base is the touch's
    // fingerId; smaller ids such as 0 are mouse buttons.
    const int finger = Input::kTouchBase;
    Input::InjectPointer(Kind::Down, finger, {50, 60});
    Input::NewFrame(0.016f);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the first finger is the mouse";

    // No event arrives for the finger, yet the touch stays listed and only its phase changes.
    Input::NewFrame(0.016f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Input::InjectPointer(Kind::Move, finger, {58, 61});
    Input::NewFrame(0.016f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(8, 1));
    // This is the current frame's step alone. Two frames have passed since the press, so a running
    // total would give 0.032.
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaTime, 0.016f);
    EXPECT_EQ(Input::MousePosition(), glm::vec3(58, 61, 0));

    Input::InjectPointer(Kind::Up, finger, {58, 61});
    Input::NewFrame();
    // The lifted finger is still listed for this one frame, so that a reader of touches can see
    // the Ended phase.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    Input::NewFrame();
    EXPECT_EQ(Input::TouchCount(), 0) << "an ended touch is gone the frame after";
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0) << "out of range gives a default touch";
}

TEST_F(InputTest, SecondFingerIsASecondTouchButNotTheMouse) {
    Input::InjectPointer(Kind::Down, Input::kTouchBase + 0, {10, 10});
    Input::InjectPointer(Kind::Down, Input::kTouchBase + 1, {300, 400});
    Input::NewFrame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::MousePosition(), glm::vec3(10, 10, 0));

    Input::InjectPointer(Kind::Up, Input::kTouchBase + 0, {10, 10});
    Input::InjectPointer(Kind::Move, Input::kTouchBase + 1, {320, 400});
    // Both events fall in one frame: the first finger releases the mouse button, and the second
    // finger's move must not be taken as the mouse's, even though the first is lifting.
    Input::NewFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec3(10, 10, 0)) << "the second finger does not move the mouse";
    Input::NewFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    // The remaining finger moves down from index 1 to index 0 but keeps its fingerId, so a touch
    // must be followed by its id and not by its index. It is Stationary because its move belonged
    // to the frame before.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputTest, AttachedWorldAppliesEventsAtTheStartOfEachFrame) {
    World world;
    int pumped = 0;
    Input::Attach(world, [&] {
        ++pumped;
        // The press comes from inside the second frame's pump, so the first frame must see nothing
        // and the second must see it at once.
        if (pumped == 2) Input::InjectPointer(Kind::Down, 0, {1, 2});
    });
    bool downSeenInUpdate = false;
    // The result is gathered with "or", so a press seen in one frame is not wiped by a later
    // frame.
    world.onLateFrame.Add([&] { downSeenInUpdate = downSeenInUpdate || Input::GetMouseButtonDown(0); });
    world.RunFrames(1);
    EXPECT_FALSE(downSeenInUpdate);
    world.RunFrames(1);
    EXPECT_TRUE(downSeenInUpdate) << "the pump's events count in the same frame";
    EXPECT_EQ(pumped, 2);

    // This time no pump is given. Had the old hook stayed beside the new one, the next frame would
    // bring the count to 3.
    Input::Attach(world);
    world.RunFrames(1);
    EXPECT_EQ(pumped, 2) << "attaching again replaces the old hook";
}

TEST_F(InputTest, EachWorldHasItsOwnPointerState) {
    // This press is made before any world is attached, so it belongs to the state outside worlds;
    // it must be hidden while the world lives and still be held once the world is gone.
    Input::InjectPointer(Kind::Down, 0, {5, 5});
    Input::NewFrame();
    ASSERT_TRUE(Input::GetMouseButton(0));
    {
        World world;
        Input::Attach(world);
        world.RunFrames(1);
        EXPECT_FALSE(Input::GetMouseButton(0)) << "a new world starts untouched";
        Input::InjectPointer(Kind::Down, Input::kTouchBase + 3, {7, 7});
        world.RunFrames(1);
        EXPECT_EQ(Input::TouchCount(), 1);
    }
    EXPECT_TRUE(Input::GetMouseButton(0)) << "the world took its finger with it";
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, KeysTextAndScrollLastOneFrame) {
    Input::InjectKey(Key::Escape, true);
    Input::InjectText("a");
    // These two bytes are one UTF-8 character; text pieces are joined in the order they arrive,
    // and the two scrolls below add up to 1 + 2 = 3.
    Input::InjectText("\xc3\xa9");
    Input::InjectScroll({0, 1});
    Input::InjectScroll({0, 2});
    Input::NewFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    EXPECT_EQ(Input::InputString(), "a\xc3\xa9");
    EXPECT_EQ(Input::MouseScrollDelta(), glm::vec2(0, 3));
    Input::InjectKey(Key::Escape, false);
    // Only the key's release was injected, so the text and scroll must empty by themselves.
    Input::NewFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::Escape));
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_EQ(Input::InputString(), "");
    EXPECT_EQ(Input::MouseScrollDelta(), glm::vec2(0));
    EXPECT_FALSE(Input::GetKey(Key::Count));
}
