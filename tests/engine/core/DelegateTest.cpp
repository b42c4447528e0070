/*
 * Checks when two actions count as equal, then what a list of them does when its own entries
 * change it. Equality matters because Remove finds its entry by comparing. The list tests rest on
 * one rule: a call runs the entries held when it began, so changes made by a running entry show
 * from the next call. The message bus is held to the same rule for removals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/DelegateList.h"
#include "engine/core/MessageBus.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
// Logs which owner ran and in what order. The log is borrowed, so each test declares it ahead of
// the counters that write to it.
struct Counter {
    std::vector<std::string>* log;
    std::string name;
    void Hit() { log->push_back(name); }
    void Other() { log->push_back(name + "-other"); }
};
} // namespace

TEST(Delegate, BoundOwnerAndOperationCompareEqual) {
    std::vector<std::string> log;
    Counter a{&log, "a"}, b{&log, "b"};
    EXPECT_EQ(Action::Bind(&a, &Counter::Hit), Action::Bind(&a, &Counter::Hit));
    EXPECT_FALSE(Action::Bind(&a, &Counter::Hit) == Action::Bind(&b, &Counter::Hit));
    EXPECT_FALSE(Action::Bind(&a, &Counter::Hit) == Action::Bind(&a, &Counter::Other));
    Action lambda = [] {};
    // A lambda has no owner and operation to compare, so a copy of the same action equals it, but
    // a second lambda with the same empty body does not.
    Action copy = lambda;
    EXPECT_EQ(lambda, copy);
    EXPECT_FALSE(lambda == Action([] {}));
}

TEST(DelegateList, RemoveTakesTheLastEqualEntry) {
    std::vector<std::string> log;
    Counter a{&log, "a"}, b{&log, "b"};
    DelegateList<> list;
    list.Add(Action::Bind(&a, &Counter::Hit));
    list.Add(Action::Bind(&b, &Counter::Hit));
    list.Add(Action::Bind(&a, &Counter::Hit));
    // From a, b, a the third entry goes and a, b is left; taking the first would log b, a. The
    // next Remove takes the other a, and the last finds none.
    EXPECT_TRUE(list.Remove(Action::Bind(&a, &Counter::Hit)));
    list.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(list.Remove(Action::Bind(&a, &Counter::Hit)));
    EXPECT_FALSE(list.Remove(Action::Bind(&a, &Counter::Hit)));
    EXPECT_EQ(list.Count(), 1u);
}

TEST(DelegateList, ChangesDuringACallTakeEffectFromTheNextCall) {
    std::vector<std::string> log;
    DelegateList<> list;
    Action late = [&] { log.push_back("late"); };
    Action second = [&] { log.push_back("second"); };
    Action first = [&] {
        log.push_back("first");
        list.Add(late);      // joins from the next call
        list.Remove(second); // still runs in this call
    };
    list.Add(first);
    list.Add(second);
    list.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    list.Remove(first);
    list.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

TEST(DelegateList, NestedCallSeesRemovalsMadeBeforeItStarted) {
    std::vector<std::string> log;
    auto named = [](char who, int depth) {
        std::string s(1, who);
        s += std::to_string(depth);
        return s;
    };
    DelegateList<int> list;
    Delegate<void(int)> b = [&](int depth) { log.push_back(named('b', depth)); };
    Delegate<void(int)> a = [&](int depth) {
        log.push_back(named('a', depth));
        if (depth == 0) {
            list.Remove(b);
            list.Invoke(1);
        }
    };
    list.Add(a);
    list.Add(b);
    // At depth 0 a drops b and calls the list again, which logs a1 and no b1; then the outer call
    // goes on to b0. The depth check keeps the nested call from nesting further.
    list.Invoke(0);
    // The outer call's snapshot still holds b; the nested call started after the removal.
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "b0"}));
}

TEST(DelegateList, AnEntryAddingManyWhileItRunsKeepsRunningInPlace) {
    // The running entry's captures must stay where they are however much the list grows under it.
    DelegateList<> list;
    std::vector<std::string> log;
    std::string name = "grower";
    int added = 0;
    list.Add([&, tag = std::string(64, 'x')] {
        for (int i = 0; i < 1000; ++i)
            list.Add([&added] { ++added; });
        // Reads name and tag after the thousand additions, so a list that moved or freed its
        // running entry while growing would break here.
        log.push_back(name + ":" + std::to_string(tag.size()));
    });
    list.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"grower:64"}));
    EXPECT_EQ(added, 0) << "entries added during a call wait for the next";
    EXPECT_EQ(list.Count(), 1001u);
    list.Invoke();
    // Runs the first thousand; the thousand the grower adds this time wait in turn.
    EXPECT_EQ(added, 1000);
}

TEST(MessageBus, RemovingAListenerDuringASendIsSafe) {
    World world;
    MessageBus& bus = world.Bus();
    int first = 0, second = 0;
    MessageBus::Listener l2 = [&](const std::any&) { ++second; };
    MessageBus::Listener l1 = [&](const std::any& arg) {
        ++first;
        EXPECT_TRUE(std::any_cast<bool>(arg));
        bus.RemoveListener("PlayerStartGame", l2);
        bus.AddListener("PlayerEndGame", [&](const std::any&) {});
    };
    bus.AddListener("PlayerStartGame", l1);
    bus.AddListener("PlayerStartGame", l2);
    bus.Send("PlayerStartGame", true);
    // Only l1 is left for this send, and its repeated removal of l2 finds nothing to take.
    bus.Send("PlayerStartGame", true);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    bus.Send("NobodyListens");
}
