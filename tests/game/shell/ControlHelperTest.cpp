/*
 * Steps a World by hand and checks when the callbacks given to a ControlHelper run: some frames
 * later, on each frame, after a timed wait, or not at all once the host object is gone. Callbacks
 * mostly append strings to one shared list, so a single comparison covers their order, number and,
 * where a frame number is added, their timing. Scheduled work waits for RunFrames, while the
 * function that makes a routine is called at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "game/shell/ControlHelper.h"

using namespace engine;
using TernGameLibs::ControlHelper;

namespace {

// The list has to be set before the first frame, because Update uses the pointer unchecked.
struct Recorder : Component {
    std::vector<std::string>* events = nullptr;
    void Update() override { events->push_back("other.Update"); }
};

class ControlHelperTest : public ::testing::Test {
protected:
    // Declared first because the initialisers of go and helper use it, and members are built in
    // declaration order.
    World world;
    GameObject* go = world.CreateObject("host");
    ControlHelper* helper = ControlHelper::Attach(go);
    std::vector<std::string> events;
    // The frame number is read when the action runs, not when it is made, so "a@2" means it ran on
    // frame 2.
    Action Note(std::string what) {
        return Action(
            [this, what] { events.push_back(what + "@" + std::to_string(world.Time().frameCount)); });
    }
};

} // namespace

TEST_F(ControlHelperTest, AttachReusesTheObjectsHelperAndSkipsNoTarget) {
    EXPECT_EQ(ControlHelper::Attach(go), helper);
    EXPECT_EQ(ControlHelper::Attach(nullptr), nullptr);
}

TEST_F(ControlHelperTest, NextFrameActionRunsOnFramesPlusOneThenItsCompletion) {
    struct Case {
        int frames;
        std::vector<std::string> expected;
    };
    // With 1 the action runs on frame 2 and with 3 on frame 4, its completion following in the
    // same frame. Zero or a negative count drops both the action and the completion.
    const Case cases[] = {
        {1, {"a@2", "done@2"}},
        {3, {"a@4", "done@4"}},
        {0, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frames " + std::to_string(c.frames));
        // A new world for each case starts the frame count afresh, and the local note below reads
        // that count instead of the fixture's.
        World w;
        ControlHelper* h = ControlHelper::Attach(w.CreateObject("h"));
        events.clear();
        auto note = [&](std::string what) {
            return Action([&, what] { events.push_back(what + "@" + std::to_string(w.Time().frameCount)); });
        };
        h->DoOnNextFrame(note("a"), c.frames)->OnComplete(note("done"));
        w.RunFrames(8);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(ControlHelperTest, NextFrameActionMayScheduleTheNextOne) {
    // The inner call is made on frame 2, so its action runs on frame 2 + 1 + 1 = 4. The outer
    // completion still comes on frame 2.
    helper->DoOnNextFrame(Action([this] { helper->DoOnNextFrame(Note("second"), 1); }), 1)
        ->OnComplete(Note("first done"));
    world.RunFrames(6);
    EXPECT_EQ(events, (std::vector<std::string>{"first done@2", "second@4"}));
}

TEST_F(ControlHelperTest, UpdateHandlersRunEachFrameAndAfterFrameFollowsEveryUpdate) {
    // Its Update falls between the helper's two events, which shows that OnAfterFrame waits for
    // other components and not just for the helper's own update.
    auto* other = world.CreateObject("other")->AddComponent<Recorder>();
    other->events = &events;
    helper->OnUpdate.Add(Action([this] { events.push_back("OnUpdate"); }));
    helper->OnAfterFrame.Add(Action([this] { events.push_back("OnAfterFrame"); }));
    world.RunFrames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"OnUpdate", "other.Update", "OnAfterFrame", "OnUpdate",
                                                "other.Update", "OnAfterFrame"}));
}

TEST_F(ControlHelperTest, TimedCallsRunOnceAfterTheirWaitAndStopWithTheObject) {
    int posted = 0, nested = 0, started = 0;
    helper->DoRoutine(Action([&] { ++posted; }), 1.0f);
    helper->DoRoutine(std::function<Routine()>([&]() -> Routine {
        ++started;
        // The pointer is passed as a parameter because a coroutine keeps its parameters in its own
        // frame. A capture would live in this temporary lambda, which is gone before the wait
        // ends.
        return [](int* n) -> Routine {
            co_await WaitSeconds(0.5);
            ++*n;
        }(&nested);
    }));
    EXPECT_EQ(started, 1);
    // 3 frames of 0.25 s make 0.75 s, past the nested 0.5 s wait but short of the 1 s one.
    world.RunFrames(3, 0.25);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(nested, 1);
    world.RunFrames(8, 0.25);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(started, 1);

    // The object is destroyed before any frame passes, and the 2 s that follow are twice the wait.
    helper->DoRoutine(Action([&] { ++posted; }), 1.0f);
    world.Destroy(go);
    world.RunFrames(8, 0.25);
    EXPECT_EQ(posted, 1) << "a destroyed object's pending call never runs";
}

TEST_F(ControlHelperTest, ASecondInvokeReplacesTheStoredActionForBothCalls) {
    int first = 0, second = 0;
    helper->DoInvoke(Action([&] { ++first; }), 1.0f);
    helper->DoInvoke(Action([&] { ++second; }), 2.0f);
    // These 3 s cover both due times. Each call runs whatever action is stored when it falls due,
    // so the second action runs at 1 s and again at 2 s.
    world.RunFrames(12, 0.25);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
}
