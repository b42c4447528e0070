/*
 * Checks how materials are loaded, shared and copied, and how object templates set up a renderer's
 * mesh and material. The fixture serves JSON text from a map in place of asset files, so a lookup
 * by name runs through the world's text loader and the parser. MaterialLibrary hands out one
 * shared material per name and world, while a MeshRenderer makes its own copy once it needs to
 * differ. The tests compare pointers to tell sharing from copying, and captured logs to show that
 * a failed lookup is reported once.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace {
struct MaterialTest : ::testing::Test {
    void SetUp() override {
        // Needed before any Instantiate, since the templates name their component by the string
        // "MeshRenderer".
        RenderSystem::RegisterComponents();
        // The loader reads the files member through this. As files is declared before world, it is
        // destroyed after it and stays valid for as long as the world may load. A missing key
        // gives nullopt, which stands for a file that does not exist.
        world.SetTextLoader([this](const std::string& p) -> std::optional<std::string> {
            auto it = files.find(p);
            if (it == files.end()) return std::nullopt;
            return it->second;
        });
    }
    std::map<std::string, std::string> files{
        {"Materials/Road_1",
         R"({"shader": "lit", "_Color": [0.9, 0.3, 0.5], "_EmissionColor": [0.2, 0.1, 0.1, 1],
                                 "_Offset": 0.25})"},
        {"Materials/Broken", R"([1, 2])"},
        {"InMap/SoundRoad", R"({"name": "SoundRoad", "components": [
            {"type": "MeshRenderer", "mesh": "roundedBox", "meshParams": [0.1, 3, 2, 0.4, 1], "material": "Road_1"}]})"},
        {"InMap/Tinted", R"({"components": [
            {"type": "MeshRenderer", "mesh": "sphere", "material": "Road_1", "color": [0, 1, 0]}]})"},
        {"InMap/Inline", R"({"components": [
            {"type": "MeshRenderer", "mesh": "box", "shader": "additive", "tint": [1, 0.5, 0, 0.5]}]})"},
    };
    World world;
};
} // namespace

TEST_F(MaterialTest, AssetsReadColoursFloatsAndShader) {
    auto m = MaterialLibrary::Get("Road_1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Shader(), ShaderKind::Lit);
    EXPECT_EQ(m->GetColor("_Color"), glm::vec4(0.9f, 0.3f, 0.5f, 1.f)) << "alpha defaults to 1";
    EXPECT_EQ(m->GetColor("_EmissionColor"), glm::vec4(0.2f, 0.1f, 0.1f, 1.f));
    EXPECT_FLOAT_EQ(m->GetFloat("_Offset"), 0.25f);
    EXPECT_TRUE(m->HasProperty("_Offset"));
    EXPECT_FALSE(m->HasProperty("_TintColor"));
    EXPECT_EQ(m->GetColor("_TintColor"), glm::vec4(0.f)) << "a missing colour reads as transparent black";
    EXPECT_EQ(MaterialLibrary::Get("Road_1"), m) << "loaded once and shared";
}

TEST_F(MaterialTest, MissingOrMalformedAssetsAreNullWithOneLogLine) {
    LogCapture logs;
    EXPECT_EQ(MaterialLibrary::Get("Nope"), nullptr);
    // The repeat is deliberate: the miss is remembered, so the log count below stays at 1.
    EXPECT_EQ(MaterialLibrary::Get("Nope"), nullptr);
    // The text is valid JSON but an array, which tests the check for an object rather than the
    // parser.
    EXPECT_EQ(MaterialLibrary::Get("Broken"), nullptr);
    EXPECT_EQ(logs.Count("material not found: Nope"), 1u);
    EXPECT_TRUE(logs.Contains("material Broken: not a JSON object"));
}

// The materials are the world's: another world reads through its own loader, a miss in one is not a miss
// in the other, and a colour written in one does not reach the other.
TEST_F(MaterialTest, EachWorldKeepsTheMaterialsReadThroughIt) {
    LogCapture logs;
    auto first = MaterialLibrary::Get("Road_1");
    ASSERT_NE(first, nullptr);
    // Changes the shared material before the second world exists, so a leak between the worlds
    // would show as blue instead of (0.1, 0.2, 0.3).
    first->SetColor("_Color", glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(MaterialLibrary::Get("Nope"), nullptr);
    {
        // While this world lives, MaterialLibrary::Get reads through it; when the block ends,
        // lookups go back to the fixture's world and its cached materials.
        World other;
        other.SetTextLoader([](const std::string& p) -> std::optional<std::string> {
            if (p == "Materials/Road_1") return R"({"shader": "lit", "_Color": [0.1, 0.2, 0.3]})";
            if (p == "Materials/Nope") return R"({"shader": "unlit"})";
            return std::nullopt;
        });
        auto second = MaterialLibrary::Get("Road_1");
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
        EXPECT_EQ(second->GetColor("_Color"), glm::vec4(0.1f, 0.2f, 0.3f, 1.f));
        // The first world has already missed this name, so a remembered miss common to both worlds
        // would return null here.
        EXPECT_NE(MaterialLibrary::Get("Nope"), nullptr);
    }
    EXPECT_EQ(MaterialLibrary::Get("Road_1"), first);
    EXPECT_EQ(first->GetColor("_Color"), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(logs.Count("material not found: Nope"), 1u);
}

TEST_F(MaterialTest, WritingThroughGetMaterialCopiesOnceAndLeavesTheSharedOne) {
    GameObject* a = world.Instantiate("InMap/SoundRoad");
    GameObject* b = world.Instantiate("InMap/SoundRoad");
    ASSERT_TRUE(a && b);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    // GetSharedMaterial returns the library's material without copying; GetMaterial below is the
    // call that makes the copy.
    Material* shared = ra->GetSharedMaterial();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, rb->GetSharedMaterial());
    EXPECT_FALSE(ra->HasOwnMaterial());

    Material* own = ra->GetMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(ra->GetMaterial(), own) << "copied on first use only";
    const glm::vec4 c = own->GetColor("_Color");
    // Halves the colour but keeps alpha, giving (0.45, 0.15, 0.25, 1) in the copy only; the other
    // renderer must still draw the original.
    own->SetColor("_Color", glm::vec4(glm::vec3(c) * 0.5f, c.a));
    EXPECT_EQ(shared->GetColor("_Color"), glm::vec4(0.9f, 0.3f, 0.5f, 1.f));
    EXPECT_EQ(rb->DrawMaterial().GetColor("_Color"), shared->GetColor("_Color"));
    EXPECT_EQ(&ra->DrawMaterial(), own);

    // Assigning a material drops the copy; a later write copies the new one.
    ra->SetMaterial(MaterialLibrary::Get("Road_1"));
    EXPECT_FALSE(ra->HasOwnMaterial());
    EXPECT_EQ(ra->DrawMaterial().GetColor("_Color"), glm::vec4(0.9f, 0.3f, 0.5f, 1.f));

    // Writes to the shared material show on every renderer that has no copy.
    shared->SetColor("_TintColor", {1, 0, 0, 0.3f});
    EXPECT_EQ(rb->DrawMaterial().GetColor("_TintColor"), glm::vec4(1, 0, 0, 0.3f));
}

TEST_F(MaterialTest, TemplateColoursGoToTheRenderersOwnCopyOrAnInlineMaterial) {
    GameObject* t = world.Instantiate("InMap/Tinted");
    ASSERT_NE(t, nullptr);
    auto* r = t->GetComponent<MeshRenderer>();
    // The template has both a material and a colour, so loading it must write to a copy. Without
    // one, the green would reach every user of Road_1.
    EXPECT_TRUE(r->HasOwnMaterial());
    EXPECT_EQ(r->DrawMaterial().GetColor("_Color"), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(MaterialLibrary::Get("Road_1")->GetColor("_Color"), glm::vec4(0.9f, 0.3f, 0.5f, 1.f));

    GameObject* i = world.Instantiate("InMap/Inline");
    ASSERT_NE(i, nullptr);
    const Material& m = i->GetComponent<MeshRenderer>()->DrawMaterial();
    // This template names no material, so the renderer builds one from its shader and tint; tint
    // ends up in _TintColor, whereas color goes to _Color.
    EXPECT_EQ(m.Shader(), ShaderKind::Additive);
    EXPECT_EQ(m.GetColor("_TintColor"), glm::vec4(1, 0.5f, 0, 0.5f));

    const auto& mesh = world.Instantiate("InMap/SoundRoad")->GetComponent<MeshRenderer>()->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // The last three meshParams are the full sizes 2, 0.4 and 1, and the box is centred, so its
    // upper bounds are half of them: 1 in x and 0.2 in y.
    EXPECT_NEAR(mesh->GetBounds().max.x, 1.f, 1e-4f) << "sized by meshParams";
    EXPECT_NEAR(mesh->GetBounds().max.y, 0.2f, 1e-4f);
}

TEST_F(MaterialTest, UnknownMeshIsLoggedOnceAndDrawsNothing) {
    LogCapture logs;
    EXPECT_EQ(MeshLibrary::Get("teapot"), nullptr);
    EXPECT_EQ(MeshLibrary::Get("teapot"), nullptr);
    EXPECT_EQ(logs.Count("unknown mesh: teapot"), 1u);
    EXPECT_EQ(MeshLibrary::Get("sphere"), MeshLibrary::Get("sphere")) << "built once";
}
