/*
 * Feeds JSON graphs to AnimatorController::Parse and checks both outcomes: a controller whose
 * names are resolved to indices, or null together with a log line. No world or animator is needed,
 * since parsing stands on its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"

using namespace engine;

TEST(AnimatorControllerTest, ReadsStatesTransitionsAndParameters) {
    auto c = AnimatorController::Parse(R"({
        "parameters": [{"name": "RunSpeed", "type": "float", "default": 1.5}, {"name": "Die", "type": "trigger"}],
        "default": "Run",
        "states": [{"name": "Idle", "transitions": [{"to": "Run", "trigger": "Run"}]},
                   {"name": "Run", "transitions": [{"to": "Idle", "conditions": [
                       {"param": "RunSpeed", "op": "<", "value": 0.01}, {"param": "Grounded", "value": true}]}]},
                   {"name": "JumpStart", "length": 0.2, "next": "Run"}],
        "any": [{"to": "Idle", "trigger": "Die", "toSelf": true}]})",
                                       "test");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->DefaultState(), c->FindState("Run"));
    // Two parameters are declared. The trigger Run and the condition on Grounded add the other
    // two, while Die is already declared and adds none.
    ASSERT_EQ(c->Parameters().size(), 4u) << "Run and Grounded are declared by their use";
    EXPECT_FLOAT_EQ(c->Parameters()[0].defaultValue, 1.5f);
    EXPECT_EQ(c->Parameters()[static_cast<size_t>(c->FindParameter("Run"))].type,
              AnimatorController::ParameterType::Trigger);
    // Its type comes from the JSON value: a condition compared with true makes Grounded a bool.
    EXPECT_EQ(c->Parameters()[static_cast<size_t>(c->FindParameter("Grounded"))].type,
              AnimatorController::ParameterType::Bool);
    // FindState gives -1 for an unknown name, so the cast is only right because JumpStart is in
    // the graph above.
    const auto& jump = c->States()[static_cast<size_t>(c->FindState("JumpStart"))];
    EXPECT_FLOAT_EQ(jump.length, 0.2f);
    EXPECT_EQ(jump.next, c->FindState("Run"));
    ASSERT_EQ(c->AnyState().size(), 1u);
    EXPECT_TRUE(c->AnyState()[0].toSelf);
    EXPECT_EQ(c->FindState("Nowhere"), -1);
}

TEST(AnimatorControllerTest, BadGraphsAreRefusedWithALogLine) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each graph has one thing wrong with it. In the case with G, for example, the value true
    // makes it a bool, and a bool can't be compared with "<".
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "must be a JSON object"},
        {R"({"states": []})", "non-empty list"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "listed twice"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "B"}]}]})", "needs \"to\""},
        {R"({"states": [{"name": "A"}], "default": "B"})", "default state B"},
        {R"({"states": [{"name": "A", "next": "A"}]})", "needs a \"length\""},
        {R"({"states": [{"name": "A", "length": -1}]})", "must be seconds"},
        {R"({"parameters": [{"name": "X", "type": "float"}],
             "states": [{"name": "A", "transitions": [{"to": "A", "trigger": "X"}]}]})",
         "is a float, used as a trigger"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [
             {"param": "G", "op": "<", "value": true}]}]}]})",
         "unknown op <"},
        {R"({"parameters": [{"name": "X", "type": "int"}], "states": [{"name": "A"}]})", "unknown type int"},
        {R"({"parameters": [{"name": "X", "type": "bool", "default": 2}], "states": [{"name": "A"}]})",
         "default of the wrong type"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a message logged by an earlier graph can't satisfy
        // the check for this one.
        LogCapture log;
        EXPECT_EQ(AnimatorController::Parse(c.json, "Runner"), nullptr) << c.json;
        EXPECT_TRUE(log.Contains(c.message)) << c.json;
        EXPECT_TRUE(log.Contains("animator controller Runner")) << "the log line names the graph";
    }
}
