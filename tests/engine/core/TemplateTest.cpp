/*
 * Builds objects from JSON templates held in memory and checks what the instances contain and how
 * failures are reported. The fixture's loader hands out the texts and counts its reads, so caching
 * shows as a count that stays at one. Spinner's named fields receive the JSON values, and its
 * Awake records whether object references were already in place. Malformed templates give null and
 * a log line, while a bad field only warns.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

struct Spinner : Component {
    float speed = 1.f;
    int count = 0;
    std::string label;
    glm::vec4 colour{1.f};
    ObjectRef flag;
    bool awokeWithFlag = false;
    // The names given here are the keys the JSON uses; a key that matches none of them is logged
    // as unknown.
    void Fields(FieldVisitor& v) override {
        v("speed", speed);
        v("count", count);
        v("label", label);
        v("colour", colour);
        v("flag", flag);
    }
    void Awake() override { awokeWithFlag = static_cast<bool>(flag); }
};

struct TemplateTest : ::testing::Test {
    void SetUp() override {
        ComponentRegistry::Register<Spinner>("Spinner");
        world.SetTextLoader([this](const std::string& p) -> std::optional<std::string> {
            // Counts before the lookup, so a request for a missing template is counted too.
            ++reads[p];
            auto it = files.find(p);
            if (it == files.end()) return std::nullopt;
            return it->second;
        });
    }
    // Declared ahead of world, as reads is, so both outlive the loader that the world keeps.
    std::map<std::string, std::string> files{
        {"InMap/Flag", R"({"name": "Flag", "tag": "Flag", "position": [1, 2, 3], "rotation": [0, 90, 0],
            "components": [{"type": "Spinner", "speed": 2.5, "count": 7, "label": "red",
                            "colour": [1, 0, 0], "flag": "flag/qizhi"}],
            "children": [{"name": "flag", "children": [{"name": "qizhi", "active": false}]}]})"},
        {"InMap/Pair", R"({"name": "Pair", "children": [{"template": "InMap/Flag", "name": "Left"},
                                                      {"template": "InMap/Flag", "name": "Right", "position": [9, 0, 0]}]})"},
        {"InMap/Broken", R"({"name": "x", "components": [{"speed": 1}]})"},
        {"InMap/NotJson", "{"},
    };
    std::map<std::string, int> reads;
    World world;
};

} // namespace

TEST_F(TemplateTest, InstanceTakesItsFieldsAndTransformFromTheJson) {
    GameObject* go = world.Instantiate("InMap/Flag");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetName(), "Flag");
    EXPECT_TRUE(go->CompareTag("Flag"));
    EXPECT_FLOAT_EQ(go->GetTransform().GetPosition().y, 2.f);
    glm::vec3 fwd = go->GetTransform().Forward();
    // The rotation is in degrees: 90 about y takes forward from +z to +x.
    EXPECT_NEAR(fwd.x, 1.f, 1e-5) << "a quarter turn about up faces right";
    auto* s = go->GetComponent<Spinner>();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->TypeName(), "Spinner");
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->count, 7);
    EXPECT_EQ(s->label, "red");
    // The JSON gives three numbers, so alpha keeps its default of 1.
    EXPECT_EQ(s->colour, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(s->flag.Get(), go->FindChild("flag/qizhi")) << "references point into the instance itself";
    EXPECT_TRUE(s->awokeWithFlag) << "references resolve before Awake";
    EXPECT_FALSE(go->FindChild("flag/qizhi")->ActiveSelf());
}

TEST_F(TemplateTest, TemplatesAreCachedAndInstancesAreIndependent) {
    GameObject* a = world.Instantiate("InMap/Flag");
    GameObject* b = world.Instantiate("InMap/Flag");
    EXPECT_EQ(reads["InMap/Flag"], 1);
    a->GetComponent<Spinner>()->speed = 9.f;
    EXPECT_FLOAT_EQ(b->GetComponent<Spinner>()->speed, 2.5f);
    // Each flag must point into its own instance; a reference resolved once in the cached template
    // would make these two equal.
    EXPECT_NE(a->GetComponent<Spinner>()->flag.Get(), b->GetComponent<Spinner>()->flag.Get());
    // Built from the loaded template itself: the same instance, its own references, under the parent.
    const TemplateNode* node = world.Templates().Load("InMap/Flag");
    ASSERT_NE(node, nullptr);
    // Takes the loaded node directly, with a parent, so the loader is not asked again. The path
    // "flag/qizhi" must still be searched from the new instance and not from the parent, which has
    // a child of the same path.
    GameObject* c = world.Templates().Instantiate(*node, &a->GetTransform(), "InMap/Flag");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reads["InMap/Flag"], 1);
    EXPECT_EQ(c->GetTransform().GetParent(), &a->GetTransform());
    EXPECT_FLOAT_EQ(c->GetComponent<Spinner>()->speed, 2.5f);
    EXPECT_EQ(c->GetComponent<Spinner>()->flag.Get(), c->FindChild("flag/qizhi"));
    EXPECT_TRUE(c->GetComponent<Spinner>()->awokeWithFlag);
}

TEST_F(TemplateTest, ALaterWorldSeesTheTemplateTextAsItIsThen) {
    ASSERT_NE(world.Instantiate("InMap/Flag"), nullptr);
    // Gives the value read by a fresh world whose loader returns the given text, or nothing if the
    // template fails. The loader holds text by reference, which is fine because the world ends
    // inside this call.
    auto speedIn = [&](const std::string& text) -> std::optional<float> {
        World later;
        later.SetTextLoader([&](const std::string& p) -> std::optional<std::string> {
            if (p == "InMap/Flag") return text;
            return std::nullopt;
        });
        GameObject* go = later.Instantiate("InMap/Flag");
        if (!go) return std::nullopt;
        return go->GetComponent<Spinner>()->speed;
    };
    const std::string original = files["InMap/Flag"];
    std::string faster = original;
    // The first "2.5" in the text is the speed. Both 2.5 and 4.0 are exact as floats, so the
    // checks can compare with plain equality.
    faster.replace(faster.find("2.5"), 3, "4.0");
    EXPECT_EQ(speedIn(faster), 4.f) << "a changed text is parsed again";
    EXPECT_EQ(speedIn(original), 2.5f);
    // Goes back to a text seen before, so neither the first nor the latest parse may be served
    // merely because the path matches.
    EXPECT_EQ(speedIn(faster), 4.f);
    LogCapture logs;
    // Good parses of this path came before, and they must not hide that the present text is
    // broken.
    EXPECT_EQ(speedIn("{"), std::nullopt);
    EXPECT_TRUE(logs.Contains("template InMap/Flag: not valid JSON"));
}

TEST_F(TemplateTest, NodesCanStandForOtherTemplatesWithOverrides) {
    GameObject* pair = world.Instantiate("InMap/Pair");
    ASSERT_NE(pair, nullptr);
    // Found by the overriding name; the template's own name is "Flag".
    GameObject* right = pair->FindChild("Right");
    ASSERT_NE(right, nullptr);
    EXPECT_FLOAT_EQ(right->GetTransform().GetLocalPosition().x, 9.f);
    // The reference is resolved from the nested template's own root, Right, and not from Pair,
    // where no "flag/qizhi" path exists.
    EXPECT_EQ(right->GetComponent<Spinner>()->flag.Get(), right->FindChild("flag/qizhi"));
    EXPECT_NE(pair->FindChild("Left"), nullptr);
}

TEST_F(TemplateTest, MissingOrMalformedTemplatesGiveNullAndALogLine) {
    LogCapture logs;
    EXPECT_EQ(world.Instantiate("InMap/Nothing"), nullptr);
    EXPECT_EQ(world.Instantiate("InMap/NotJson"), nullptr);
    EXPECT_EQ(world.Instantiate("InMap/Broken"), nullptr);
    EXPECT_EQ(world.Instantiate("InMap/Nothing"), nullptr);
    EXPECT_TRUE(logs.Contains("template not found: InMap/Nothing"));
    EXPECT_TRUE(logs.Contains("template InMap/NotJson: not valid JSON"));
    EXPECT_TRUE(logs.Contains("a component needs a \"type\""));
    EXPECT_EQ(reads["InMap/Nothing"], 1) << "a failure is remembered";
    // A component without a type fails the whole template, and no half-built object is left in the
    // world.
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(TemplateTest, UnknownFieldsAndBadValuesWarnAndKeepDefaults) {
    // Added after SetUp, which works because the loader searches the map on each request.
    files["InMap/Odd"] = R"({"components": [{"type": "Spinner", "speed": "fast", "spede": 3}]})";
    LogCapture logs;
    GameObject* go = world.Instantiate("InMap/Odd");
    ASSERT_NE(go, nullptr);
    // The wrong type leaves the field as the constructor set it, and the object is still made.
    EXPECT_FLOAT_EQ(go->GetComponent<Spinner>()->speed, 1.f);
    EXPECT_TRUE(logs.Contains("field speed is not a number"));
    EXPECT_TRUE(logs.Contains("no field named spede"));
}
