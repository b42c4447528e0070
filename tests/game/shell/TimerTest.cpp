/*
 * Steps a World frame by frame and checks the two lists the Timer singleton keeps: delayed,
 * repeating time events and daily-refresh listeners. Events are queued with actions that write to
 * locals, frames are run, and then both the runs and what is still listed are compared. The harder
 * tests call back into the timer from inside a running action, removing, adding or replacing
 * events. Daily refreshes depend on the device clock, which is set by hand, not on world time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "game/shell/Timer.h"

using namespace engine;
using TernGameLibs::IDailyRefresh;
using TernGameLibs::TimeEvent;
using TernGameLibs::Timer;

namespace {

class TimerTest : public ::testing::Test {
protected:
    // Declared before timer, and members initialise in that order, so Timer::Instance() is called
    // with a world already in place.
    World world;
    Timer* timer = Timer::Instance();
};

// Counts callbacks; the optional hook runs inside the callback, which lets a test register again
// from there.
struct Refresh : IDailyRefresh {
    int calls = 0;
    std::function<void()> onRefresh;
    void OnDailyRefresh() override {
        ++calls;
        if (onRefresh) onRefresh();
    }
};

} // namespace

TEST_F(TimerTest, EventRunsAfterItsDelayThenEachIntervalUntilItsTimesAreUsed) {
    std::vector<double> runs;
    // First run after 5 s, then 1 s apart, two runs in total.
    auto e = std::make_shared<TimeEvent>(5.f, Action([&] { runs.push_back(world.Time().time); }), 2, 1.f);
    timer->AddTimeEvent(e);
    // 40 frames of 0.25 s make 10 s, so a third run at 7 s would show up. Quarter seconds are
    // exact in binary, which is why the times can be compared for equality.
    world.RunFrames(40, 0.25);
    EXPECT_EQ(runs, (std::vector<double>{5.0, 6.0}));
    EXPECT_TRUE(timer->TimeEvents().empty());
    EXPECT_FALSE(e->IsScheduled());
}

TEST_F(TimerTest, ZeroTimesIsIgnoredAndANegativeCountRepeatsWithoutEnd) {
    int once = 0, forever = 0;
    // A count of zero must keep the event off the list as well; the size check below would
    // otherwise see two.
    timer->AddTimeEvent(std::make_shared<TimeEvent>(0.f, Action([&] { ++once; }), 0, 0.f));
    auto endless = std::make_shared<TimeEvent>(0.f, Action([&] { ++forever; }), -1, 0.f);
    timer->AddTimeEvent(endless);
    timer->AddTimeEvent(endless); // already listed: only rescheduled
    // With no delay and no interval the event is due on each frame: ten frames, ten runs, despite
    // the double add.
    world.RunFrames(10);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(forever, 10);
    EXPECT_EQ(timer->TimeEvents().size(), 1u);
    timer->RemoveTimeEvent(endless);
    // Removing an event that is no longer listed must have no effect.
    timer->RemoveTimeEvent(endless);
    world.RunFrames(3);
    EXPECT_EQ(forever, 10);
}

// Three due events A, B, C with two runs each; B's action changes the list. Each event that is still listed
// and due must run exactly once and be charged exactly one run, whatever B removed.
TEST(TimerRemoval, AnActionThatChangesTheListNeverSkipsOrChargesAnotherEvent) {
    struct Case {
        const char* name;
        std::vector<std::string> removedByB;
        bool bAddsD;
        std::string expectedRuns;
        std::map<std::string, int> expectedLeft; // listed events and their runs left
    };
    // Runs left start at 2. In "a later one" B removes C before its turn, so the runs read AB and
    // C is gone, while A and B drop to 1. In "adds one" D is listed but keeps its 2.
    const std::vector<Case> cases = {
        {"nothing", {}, false, "ABC", {{"A", 1}, {"B", 1}, {"C", 1}}},
        {"itself", {"B"}, false, "ABC", {{"A", 1}, {"C", 1}}},
        {"an earlier one", {"A"}, false, "ABC", {{"B", 1}, {"C", 1}}},
        {"itself and an earlier one", {"A", "B"}, false, "ABC", {{"C", 1}}},
        {"a later one", {"C"}, false, "AB", {{"A", 1}, {"B", 1}}},
        {"adds one", {}, true, "ABC", {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Timer* t = Timer::Instance();
        std::string runs;
        std::map<std::string, std::shared_ptr<TimeEvent>> events;
        for (const char* name : {"A", "B", "C", "D"}) {
            std::string n = name;
            // The 100 s interval keeps second runs out of the frames tested. n is captured by
            // value because the loop variable is gone when the action runs.
            events[n] = std::make_shared<TimeEvent>(0.f, Action([&runs, n] { runs += n; }), 2, 100.f);
        }
        // Set after the map is filled, since the action looks its targets up there by name.
        events["B"]->action = Action([&] {
            runs += "B";
            for (auto& r : c.removedByB)
                t->RemoveTimeEvent(events[r]);
            if (c.bAddsD) t->AddTimeEvent(events["D"]);
        });
        for (const char* name : {"A", "B", "C"})
            t->AddTimeEvent(events[name]);
        w.RunFrames(1);
        EXPECT_EQ(runs, c.expectedRuns);
        std::map<std::string, int> left;
        // Removed events, and D where it was not added, are unscheduled and so stay out of the
        // map.
        for (auto& [name, e] : events)
            if (e->IsScheduled()) left[name] = e->times;
        EXPECT_EQ(left, c.expectedLeft);
        if (c.bAddsD) {
            runs.clear();
            w.RunFrames(1);
            EXPECT_EQ(runs, "D") << "an event added during the frame waits for the next one";
        }
    }
}

TEST_F(TimerTest, AnEventMayRemoveItselfAndAddAReplacement) {
    int runs = 0;
    std::shared_ptr<TimeEvent> current;
    // The action creates its own successor, so it needs a named function it can refer to; an auto
    // lambda could not name itself.
    std::function<void()> renew = [&] {
        ++runs;
        timer->RemoveTimeEvent(current);
        // From here the test holds no reference to the event whose action is still running.
        current = std::make_shared<TimeEvent>(1.f, Action(renew), 1, 0.f);
        timer->AddTimeEvent(current);
    };
    current = std::make_shared<TimeEvent>(1.f, Action(renew), 1, 0.f);
    timer->AddTimeEvent(current);
    world.RunFrames(11, 0.25); // 2.75 s: runs at 1 s and 2 s
    EXPECT_EQ(runs, 2) << "the replacement must not be charged for the run of the event it replaced";
    // The one listed event is the third, due at 3 s.
    EXPECT_EQ(timer->TimeEvents().size(), 1u);
}

TEST_F(TimerTest, DailyRefreshFiresOnceOnTheFirstFrameOfALaterDay) {
    Device::SetLocalNow(LocalTime{2024, 1, 1, 23, 59});
    Refresh once, again;
    again.onRefresh = [&] { timer->AddDailyRefreshEvent(&again); };
    timer->AddDailyRefreshEvent(&once);
    // The second registration must not lead to a second call.
    timer->AddDailyRefreshEvent(&once);
    timer->AddDailyRefreshEvent(&again);
    world.RunFrames(3);
    EXPECT_EQ(once.calls, 0);

    // Two minutes later, but on a new date. Three frames still give one call, because firing uses
    // up the registration.
    Device::SetLocalNow(LocalTime{2024, 1, 2, 0, 1});
    world.RunFrames(3);
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(timer->DailyRefreshes(), (std::vector<IDailyRefresh*>{&again}))
        << "re-registered for the next day";
    // The new registration carries the new date, so the remaining frames of that day do not fire
    // it again.
    EXPECT_EQ(again.AddTime, (LocalTime{2024, 1, 2, 0, 1}));

    Device::SetLocalNow(LocalTime{2024, 1, 3, 8, 0});
    world.RunFrames(1);
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(again.calls, 2);
    // The timer lists raw pointers and again is a local, so it has to be taken off before the test
    // returns.
    timer->RemoveDailyRefreshEvent(&again);
}
