/*
 * Measures the triangles that Image emits and compares their area with that of the ideal shape.
 * Draw() lays the canvas out, lets the image populate a fresh overlay and passes it to
 * CoveredArea(), which leaves out the translucent triangles of feathered edges. Shapes with soft
 * edges therefore come out slightly smaller than the formula, and the expected values or
 * tolerances allow for it.
 */
#include <gtest/gtest.h>

#include "engine/render/Overlay.h"
#include "engine/ui/UiDrawContext.h"
#include "tests/engine/ui/CanvasFixture.h"

using namespace engine::ui;

namespace {
// Twice the signed area covered by full-alpha triangles of an overlay.
float CoveredArea(const engine::Overlay& o) {
    float area = 0;
    const auto& v = o.Vertices();
    // Three vertices in a row make a triangle; an empty overlay gives 0.
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        if (v[i].color.a < 0.99f || v[i + 1].color.a < 0.99f || v[i + 2].color.a < 0.99f) continue;
        const glm::vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        // Half the absolute cross product, so winding does not matter and overlapping triangles
        // count twice.
        area += 0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}
class MeshTest : public CanvasFixture {
protected:
    float Draw(Image* img) {
        // Populate reads the image's rectangle, so it must be laid out first. The new overlay
        // keeps areas from adding up between calls.
        Layout();
        engine::Overlay o;
        UiDrawContext ctx(o, nullptr);
        img->Populate(ctx, *Rt(img->GetGameObject()), 1.f);
        return CoveredArea(o);
    }
};
} // namespace

TEST_F(MeshTest, FillsCoverTheirShareOfTheShape) {
    engine::GameObject* go = Box("Img", nullptr, {400, 200});
    auto* img = go->AddComponent<Image>();
    EXPECT_NEAR(Draw(img), 400 * 200, 1);
    img->type = Image::Type::Filled;
    img->fillAmount = 0.25f;
    // The fill method has not been set yet, so this checks the default: a quarter of the width,
    // 100 of 400.
    EXPECT_NEAR(Draw(img), 100 * 200, 1) << "horizontal";
    img->fillMethod = Image::FillMethod::Radial360;
    EXPECT_NEAR(Draw(img), 400 * 200 * 0.25f, 200) << "radial, a quarter of the rectangle";
    img->fillAmount = 0.f;
    EXPECT_EQ(Draw(img), 0);
}

TEST_F(MeshTest, RingsAndRoundedRectanglesAreGeometry) {
    engine::GameObject* go = Box("Ring", nullptr, {400, 400});
    auto* img = go->AddComponent<Image>();
    img->shape = Image::Shape::Ring;
    img->ringWidth = 50;
    const float pi = 3.14159265f;
    const float ring = pi * (200 * 200 - 150 * 150);
    // The opaque part stops half a pixel short along both circles, which takes off about 1100 of
    // 54978. The tolerance is about 550, so the check would fail without that term.
    EXPECT_NEAR(Draw(img), ring - pi * (2 * 200 + 2 * 150) * 0.5f, ring * 0.01f)
        << "less the feathered edges";
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Radial360;
    img->fillAmount = 0.5f;
    EXPECT_NEAR(Draw(img), (ring - pi * 350) * 0.5f, ring * 0.01f);

    auto* box = Box("Round", nullptr, {300, 200})->AddComponent<Image>();
    box->shape = Image::Shape::RoundedRect;
    box->cornerRadius = 40;
    // Each corner loses its 40x40 square less a quarter circle, about 1373 in all. The feather is
    // not subtracted here; half a pixel along the outline is about 466, within the 1% allowed.
    const float rounded = 300 * 200 - (4 - pi) * 40 * 40;
    EXPECT_NEAR(Draw(box), rounded, rounded * 0.01f);
}

TEST_F(MeshTest, APillWithRepeatedOutlinePointsIsCoveredWhole) {
    // Corner radius half the height: the half-circle ends meet the straight sides in repeated points,
    // which are dropped before the fan and the feather are made.
    engine::GameObject* go = Box("Img", nullptr, {400, 100});
    auto* img = go->AddComponent<Image>();
    img->shape = Image::Shape::RoundedRect;
    img->cornerRadius = 50;
    const float pill = 300.f * 100.f + 3.14159265f * 50.f * 50.f;
    // Half a pixel along two straight sides of 300 and a full circle of radius 50, about 457. The
    // covered area must lie between about 37347 and 37854.
    const float halfPixelBand = 0.5f * (2.f * 300.f + 2.f * 3.14159265f * 50.f);
    const float covered = Draw(img);
    EXPECT_LT(covered, pill) << "nothing outside the shape, nothing counted twice";
    EXPECT_GT(covered, pill - halfPixelBand - 50.f) << "short only by the feathered edge";
}
