/*
 * Steps an Animator through a small runner graph, one world frame at a time, and checks which
 * state it is in. Triggers and parameters are set between frames, and the transitions they allow
 * are taken when the world next updates. The frame counts below rest on a step of 0.02 s. Graph
 * and templates come from an in-memory text loader, so no asset files are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Shaped like the runner's graph: commands arrive as triggers, some states time out on their own.
const char* kRunnerGraph = R"({
    "parameters": [{"name": "RunSpeed", "type": "float", "default": 1}, {"name": "Grounded", "type": "bool",
                    "default": true}],
    "default": "Idle",
    "states": [
        {"name": "Idle", "transitions": [{"to": "ReadyRun", "trigger": "ReadyRun"}]},
        {"name": "ReadyRun", "transitions": [{"to": "Run", "trigger": "Run"}, {"to": "Idle", "trigger": "Idle"}]},
        {"name": "Run", "transitions": [
            {"to": "JumpStart", "trigger": "JumpStart"},
            {"to": "Stand", "conditions": [{"param": "RunSpeed", "op": "<", "value": 0.01}]}]},
        {"name": "Stand", "transitions": [{"to": "Run", "conditions": [{"param": "RunSpeed", "op": ">=", "value": 0.01}]}]},
        {"name": "JumpStart", "length": 0.2, "next": "JumpAir"},
        {"name": "JumpAir", "transitions": [
            {"to": "JumpLand", "trigger": "JumpLand", "conditions": [{"param": "Grounded", "value": true}]}]},
        {"name": "JumpLand", "length": 0.1, "next": "Run"},
        {"name": "Die", "transitions": [{"to": "Run", "trigger": "Run"}]}],
    "any": [{"to": "Die", "trigger": "Die"}]})";

struct AnimatorTest : ::testing::Test {
    void SetUp() override {
        // The templates name the component by the text "Animator", so the type has to be
        // registered before the first Instantiate.
        Animator::RegisterComponents();
        // Stands in for the asset files. Anim/Missing has no entry and gets nullopt, which is how
        // the Broken template ends up without a graph.
        world.SetTextLoader([](const std::string& p) -> std::optional<std::string> {
            if (p == "Characters/Runner")
                return R"({"name": "Runner", "tag": "Player",
                "components": [{"type": "Animator", "controller": "Anim/Runner"}]})";
            if (p == "Anim/Runner") return std::string(kRunnerGraph);
            if (p == "Characters/Broken")
                return R"({"name": "Broken",
                "components": [{"type": "Animator", "controller": "Anim/Missing"}]})";
            return std::nullopt;
        });
        GameObject* go = world.Instantiate("Characters/Runner");
        ASSERT_NE(go, nullptr);
        anim = go->GetComponent<Animator>();
        ASSERT_NE(anim, nullptr);
    }
    void Frame() { world.RunFrames(1); }

    World world;
    // Points to the component on the runner in the world above; the fixture never deletes it.
    Animator* anim = nullptr;
};

} // namespace

TEST_F(AnimatorTest, TemplateLoadsTheGraphAndStartsInTheDefaultState) {
    EXPECT_EQ(anim->GetControllerPath(), "Anim/Runner");
    ASSERT_NE(anim->GetController(), nullptr);
    EXPECT_EQ(anim->CurrentState(), "Idle");
    EXPECT_FLOAT_EQ(anim->GetFloat("RunSpeed"), 1.f);
    EXPECT_TRUE(anim->GetBool("Grounded"));
}

TEST_F(AnimatorTest, ATriggerTakesItsTransitionOnTheNextUpdateAndIsUsedUp) {
    anim->SetTrigger("ReadyRun");
    EXPECT_EQ(anim->CurrentState(), "Idle") << "transitions are taken in Update";
    EXPECT_TRUE(anim->GetTrigger("ReadyRun"));
    Frame();
    EXPECT_EQ(anim->CurrentState(), "ReadyRun");
    EXPECT_FALSE(anim->GetTrigger("ReadyRun"));
    Frame();
    // A second frame shows that the used trigger is gone and moves nothing further.
    EXPECT_EQ(anim->CurrentState(), "ReadyRun") << "one trigger, one transition";
}

TEST_F(AnimatorTest, ATriggerWithoutATransitionHereDoesNothingButWaits) {
    anim->SetTrigger("Run"); // no Run transition out of Idle
    world.RunFrames(3);
    EXPECT_EQ(anim->CurrentState(), "Idle");
    EXPECT_TRUE(anim->GetTrigger("Run")) << "it stays set until used or reset";
    anim->SetTrigger("ReadyRun");
    // Two frames for two moves: Idle to ReadyRun, then ReadyRun to Run on the trigger set at the
    // start of the test.
    Frame();
    Frame();
    EXPECT_EQ(anim->CurrentState(), "Run") << "the waiting trigger fires once a state takes it";

    // Resetting first (the ready-run command resets "Idle") keeps a stale trigger from firing later.
    anim->Play("Idle");
    anim->SetTrigger("Idle");
    anim->ResetTrigger("Idle");
    anim->SetTrigger("ReadyRun");
    // ReadyRun has a transition back to Idle, so a leftover Idle trigger would show in the second
    // frame.
    Frame();
    Frame();
    EXPECT_EQ(anim->CurrentState(), "ReadyRun");
}

TEST_F(AnimatorTest, ConditionsOnFloatsAndBools) {
    anim->Play("Run");
    // 0 is below the 0.01 limit and leads to Stand; 1.2 is above it and leads back to Run.
    anim->SetFloat("RunSpeed", 0.f); // paused
    Frame();
    EXPECT_EQ(anim->CurrentState(), "Stand");
    anim->SetFloat("RunSpeed", 1.2f);
    Frame();
    EXPECT_EQ(anim->CurrentState(), "Run");

    anim->Play("JumpAir");
    anim->SetBool("Grounded", false);
    anim->SetTrigger("JumpLand");
    world.RunFrames(2);
    EXPECT_EQ(anim->CurrentState(), "JumpAir") << "the trigger alone is not enough";
    anim->SetBool("Grounded", true);
    // The trigger is not set again: it was kept while the condition was false and is used as soon
    // as Grounded holds.
    Frame();
    EXPECT_EQ(anim->CurrentState(), "JumpLand");
}

TEST_F(AnimatorTest, TimedStatesMoveOnWhenTheirLengthIsUp) {
    anim->Play("Run");
    anim->SetTrigger("JumpStart");
    // This frame only enters JumpStart, with its time at 0, so the next nine make 0.18 s.
    Frame();
    EXPECT_EQ(anim->CurrentState(), "JumpStart");
    world.RunFrames(9); // 0.18 s
    EXPECT_EQ(anim->CurrentState(), "JumpStart");
    // 0.18 s of a 0.2 s state is 0.9 of its length.
    EXPECT_NEAR(anim->NormalizedTime(), 0.9f, 1e-3f);
    Frame();
    EXPECT_EQ(anim->CurrentState(), "JumpAir");
    // The next state starts its own clock at 0.
    EXPECT_FLOAT_EQ(anim->TimeInState(), 0.f);
}

TEST_F(AnimatorTest, AnyStateTransitionsWinAndDoNotReenterThemselves) {
    anim->Play("Run");
    anim->SetTrigger("JumpStart");
    anim->SetTrigger("Die");
    Frame();
    EXPECT_EQ(anim->CurrentState(), "Die");
    // Only the trigger of the transition taken is used up, so the losing one stays set.
    EXPECT_TRUE(anim->GetTrigger("JumpStart"));
    anim->SetTrigger("Die");
    // Five frames add 0.1 s to Die. Entering it again would have restarted the time and put a
    // second Die in the history.
    world.RunFrames(5);
    EXPECT_EQ(anim->History().back(), "Die");
    EXPECT_EQ(std::count(anim->History().begin(), anim->History().end(), "Die"), 1);
    EXPECT_NEAR(anim->TimeInState(), 0.1f, 1e-4f) << "no re-entry";
}

TEST_F(AnimatorTest, HistoryKeepsTheLastEightStates) {
    anim->SetTrigger("ReadyRun");
    Frame();
    anim->SetTrigger("Run");
    Frame();
    for (int i = 0; i < 3; ++i) {
        anim->SetTrigger("JumpStart");
        // One frame enters JumpStart and ten use up its 0.2 s, which leaves one to spare in
        // JumpAir. JumpAir has no length, so the spare frame changes nothing.
        world.RunFrames(12); // JumpStart 0.2 s, then JumpAir
        anim->SetTrigger("JumpLand");
        // One frame enters JumpLand and five use up its 0.1 s, again with one to spare, in Run.
        world.RunFrames(7); // JumpLand 0.1 s, then Run
    }
    ASSERT_EQ(anim->CurrentState(), "Run");
    // Idle, ReadyRun, Run and three jumps of four states each: only the last eight are kept.
    EXPECT_EQ(anim->History(), (std::deque<std::string>{"JumpStart", "JumpAir", "JumpLand", "Run",
                                                        "JumpStart", "JumpAir", "JumpLand", "Run"}));
}

TEST_F(AnimatorTest, UnknownNamesAndMissingGraphsAreLoggedOnceAndIgnored) {
    LogCapture log;
    anim->SetFloat("Speed", 2.f);
    anim->SetFloat("Speed", 3.f);
    anim->SetTrigger("RunSpeed"); // a float, not a trigger
    anim->Play("Fly");
    // Two calls with the same unknown name give one line, so code that sets a parameter on each
    // frame doesn't flood the log.
    EXPECT_EQ(log.Count("no float parameter Speed"), 1u);
    EXPECT_TRUE(log.Contains("no trigger parameter RunSpeed"));
    EXPECT_TRUE(log.Contains("no state Fly"));
    EXPECT_EQ(anim->CurrentState(), "Idle");

    GameObject* broken = world.Instantiate("Characters/Broken");
    // A missing graph doesn't stop the object from being made; the animator is there but has no
    // state.
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(log.Contains("animator controller not found: Anim/Missing"));
    auto* b = broken->GetComponent<Animator>();
    b->SetTrigger("Run");
    Frame();
    // Without a controller the state name is empty, and setting a trigger or updating must still
    // be harmless.
    EXPECT_EQ(b->CurrentState(), "");
    EXPECT_TRUE(log.Contains("animator on Broken has no controller"));
}

TEST(AnimatorFromText, AGraphCanBeGivenAsText) {
    World world;
    // Added directly by type, without a template or a text loader.
    auto* anim = world.CreateObject("Model")->AddComponent<Animator>();
    // The JSON is valid but states is not a list, so loading reports false. The same component
    // must still accept a good graph afterwards.
    EXPECT_FALSE(anim->LoadController("{\"states\": 3}"));
    ASSERT_TRUE(anim->LoadController(kRunnerGraph));
    EXPECT_EQ(anim->CurrentState(), "Idle");
    anim->SetTrigger("Die");
    // Die is reached through the transition from any state, as Idle itself has none for that
    // trigger.
    world.RunFrames(1);
    EXPECT_EQ(anim->CurrentState(), "Die");
}
