/*
 * Builds small UI trees under the fixture's canvas, runs a layout pass with Layout() and compares
 * the resulting screen rectangles with figures worked out by hand. Screen y grows upwards from the
 * bottom edge, so a vertical group that stacks downwards hands out falling y values. After
 * changing a field or the screen size, the tests lay out again before they read a rectangle. The
 * scaler's arithmetic is checked on its own, without a tree.
 */
#include <gtest/gtest.h>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/CanvasFixture.h"

using namespace engine::ui;

namespace {
class LayoutTest : public CanvasFixture {};

// The expected vector packs min.x, min.y, width and height into x, y, z and w; it does not hold a
// max corner. The checks are non-fatal, so one run shows all the wrong sides, and the label tells
// which object they belong to.
void ExpectRect(const UiRect& r, glm::vec4 want, const char* what) {
    EXPECT_NEAR(r.min.x, want.x, 0.01f) << what;
    EXPECT_NEAR(r.min.y, want.y, 0.01f) << what;
    EXPECT_NEAR(r.size.x, want.z, 0.01f) << what;
    EXPECT_NEAR(r.size.y, want.w, 0.01f) << what;
}
} // namespace

TEST_F(LayoutTest, AnchorsAndPivotsResolveOnTwoScreens) {
    // Top-right corner badge, a bottom bar stretched across, a centred panel scaled by half.
    engine::GameObject* badge = Box("Badge");
    // Both anchors sit on the parent's top-right corner and the pivot is the badge's own top-right
    // corner. On 1080x1920 the pivot lands at (1060, 1880), and taking off the 200x100 size gives
    // the minimum (860, 1780).
    Rt(badge)->SetAnchors({1, 1}, {1, 1});
    Rt(badge)->pivot = {1, 1};
    Rt(badge)->anchoredPosition = {-20, -40};
    Rt(badge)->sizeDelta = {200, 100};
    engine::GameObject* bar = Box("Bar");
    Rt(bar)->SetAnchors({0, 0}, {1, 0});
    Rt(bar)->pivot = {0.5f, 0};
    // With the anchors apart on x, sizeDelta.x is added to the anchored span: 1080 - 40 = 1040
    // wide, leaving 20 on either side. The y anchors coincide, so 160 is the height itself.
    Rt(bar)->sizeDelta = {-40, 160};
    engine::GameObject* panel = Box("Panel", nullptr, {400, 200});
    // The local scale shrinks the panel about its centre, from 400x200 to 200x100 on screen. The
    // stretched child fills the panel and inherits the scale, so both expect the same rectangle.
    panel->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    engine::GameObject* inner = Box("Inner", panel, {0, 0});
    Rt(inner)->Stretch();

    struct Case {
        int w, h;
        float scale; // width matched to 1080
        glm::vec4 badge, bar, panel, inner;
    };
    // The second screen halves every figure of the first. The third keeps the width and so the
    // scale of 1, but is 420 taller: the badge rises by 420, the centred panel by 210, and the bar
    // stays at the bottom.
    const Case cases[] = {
        {1080,
         1920,
         1.f,
         {860, 1780, 200, 100},
         {20, 0, 1040, 160},
         {440, 910, 200, 100},
         {440, 910, 200, 100}},
        {540, 960, 0.5f, {430, 890, 100, 50}, {10, 0, 520, 80}, {220, 455, 100, 50}, {220, 455, 100, 50}},
        {1080,
         2340,
         1.f,
         {860, 2200, 200, 100},
         {20, 0, 1040, 160},
         {440, 1120, 200, 100},
         {440, 1120, 200, 100}},
    };
    for (const Case& c : cases) {
        // The tree is built once and laid out for each screen in turn, so a result that kept
        // something from the previous size would show up here.
        engine::Screen::Set(c.w, c.h, 160.f);
        Layout();
        EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale);
        ExpectRect(Rt(badge)->ScreenRect(), c.badge, "badge");
        ExpectRect(Rt(bar)->ScreenRect(), c.bar, "bar");
        ExpectRect(Rt(panel)->ScreenRect(), c.panel, "panel");
        ExpectRect(Rt(inner)->ScreenRect(), c.inner, "inner");
    }
}

TEST_F(LayoutTest, ScalerMatchesHeightOnTablets) {
    // The last argument picks the ratio: 1 takes the heights, 0 the widths. For 1536x2048 these
    // are about 1.067 and 1.422, far enough apart to catch a swap.
    EXPECT_FLOAT_EQ(CanvasScaler::ScaleFor({1536, 2048}, {1080, 1920}, 1.f), 2048.f / 1920.f);
    EXPECT_FLOAT_EQ(CanvasScaler::ScaleFor({1536, 2048}, {1080, 1920}, 0.f), 1536.f / 1080.f);
    EXPECT_FLOAT_EQ(CanvasScaler::ScaleFor({1080, 1920}, {1080, 1920}, 0.5f), 1.f);
}

TEST_F(LayoutTest, VerticalLayoutStacksAndSharesFlexibleRoom) {
    engine::GameObject* col = Box("Column", nullptr, {400, 1000});
    auto* v = col->AddComponent<VerticalLayoutGroup>();
    // The first two numbers are the horizontal padding and the last two the vertical: the children
    // are 400 - 20 = 380 wide and share 1000 - 40 = 960 of height.
    v->padding = {10, 10, 20, 20};
    v->spacing = 5;
    v->childForceExpandWidth = true;
    engine::GameObject* a = Box("A", col);
    a->AddComponent<LayoutElement>()->preferredHeight = 100;
    engine::GameObject* b = Box("B", col);
    auto* eb = b->AddComponent<LayoutElement>();
    eb->preferredHeight = 50;
    // As the one flexible child, b gets all the spare height on top of its preferred 50.
    eb->flexibleHeight = 1;
    engine::GameObject* hidden = Box("Hidden", col);
    // An inactive child must take neither room nor spacing. If it were counted, a second gap of 5
    // would make b shorter.
    hidden->SetActive(false);
    Layout();
    // Column spans y 460..1460 on screen; children from the top down.
    ExpectRect(Rt(a)->ScreenRect(), {350, 1460 - 20 - 100, 380, 100}, "a");
    // This comes to 855, the preferred 50 plus 805 spare. The bottom of b is then at 1460 - 20 -
    // 100 - 5 - 855 = 480, just above the lower padding.
    const float bHeight = 1000 - 40 - 100 - 5;
    ExpectRect(Rt(b)->ScreenRect(), {350, 1460 - 20 - 100 - 5 - bHeight, 380, bHeight}, "b takes the rest");
}

TEST_F(LayoutTest, HorizontalLayoutAlignsAndContentFits) {
    engine::GameObject* row = Box("Row", nullptr, {0, 0});
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    h->spacing = 10;
    h->childAlignment = engine::ui::TextAnchor::MiddleCenter;
    // The row starts at zero size, and the fitter takes its size from what the group on the same
    // object prefers: 100 + 10 + 200 = 310 wide and, from the taller child, 100 high.
    auto* fit = row->AddComponent<ContentSizeFitter>();
    fit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (float w : {100.f, 200.f}) {
        engine::GameObject* c = Box("C", row);
        auto* le = c->AddComponent<LayoutElement>();
        le->preferredWidth = w;
        le->preferredHeight = w / 2;
    }
    Layout();
    EXPECT_EQ(Rt(row)->Size(), glm::vec2(310, 100));
    auto kids = row->GetTransform().Children();
    // The row is centred on (540, 960), so it starts at x 385 and y 910. The 50 high child is
    // lifted by (100 - 50) / 2 = 25 to 935; the second starts at 385 + 100 + 10 = 495.
    ExpectRect(Rt(kids[0]->GetGameObject())->ScreenRect(), {385, 935, 100, 50}, "first, centred vertically");
    ExpectRect(Rt(kids[1]->GetGameObject())->ScreenRect(), {495, 910, 200, 100}, "second");
}

TEST_F(LayoutTest, TextFitsItsPreferredSizeAndWraps) {
    engine::GameObject* label = Box("Label", nullptr, {0, 0});
    auto* t = label->AddComponent<Text>();
    // Nine code points with the space, hence 9 * 20 = 180 on one line.
    t->text = "abcd efgh";
    t->fontSize = 40;
    auto* fit = label->AddComponent<ContentSizeFitter>();
    fit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Layout();
    // The stand-in measures 20 per code point and 50 a line.
    EXPECT_EQ(Rt(label)->Size(), glm::vec2(180, 50));
    fit->horizontalFit = ContentSizeFitter::FitMode::Unconstrained;
    // The width can be set by hand now that the fitter has let go of it. Each word needs 80 and
    // the whole text 180, so at 100 it breaks at the space into two lines of 50.
    Rt(label)->sizeDelta.x = 100;
    Layout();
    EXPECT_EQ(Rt(label)->Size(), glm::vec2(100, 100)) << "two lines at the width it has";
}

TEST_F(LayoutTest, AMirroredRowPlacesEveryPartFromTheOtherSide) {
    // A card 1000 wide: an icon on the left, a label beside it, a button on the right with an icon of its
    // own, and a horizontal group of two; mirrored, each part lands where its reflection is.
    engine::GameObject* card = Box("Card", nullptr, {1000, 200});
    engine::GameObject* icon = Box("Icon", card, {100, 100});
    Rt(icon)->SetAnchors({0, 0.5f}, {0, 0.5f});
    Rt(icon)->pivot = {0, 0.5f};
    Rt(icon)->anchoredPosition = {20, 0};
    engine::GameObject* label = Box("Label", card, {-300, 80});
    // Stretched across the card with 300 taken off, the label is 700 wide; moved by 50 it spans
    // 240 to 940. Being off centre, it can't pass by staying where it is.
    Rt(label)->SetAnchors({0, 0.5f}, {1, 0.5f});
    Rt(label)->anchoredPosition = {50, 0};
    auto* text = label->AddComponent<Text>();
    text->alignment = TextAnchor::MiddleLeft;
    engine::GameObject* button = Box("Button", card, {160, 80});
    Rt(button)->SetAnchors({1, 0.5f}, {1, 0.5f});
    Rt(button)->pivot = {1, 0.5f};
    Rt(button)->anchoredPosition = {-20, 0};
    // A grandchild of the card, here to show that mirroring reaches below the direct children.
    engine::GameObject* mark = Box("Mark", button, {40, 40});
    Rt(mark)->SetAnchors({0, 0.5f}, {0, 0.5f});
    Rt(mark)->pivot = {0, 0.5f};
    engine::GameObject* row = Box("Row", card, {300, 40});
    Rt(row)->anchoredPosition = {0, -70};
    row->AddComponent<HorizontalLayoutGroup>()->spacing = 10;
    for (int i = 0; i < 2; ++i) {
        auto* le = Box("Dot", row)->AddComponent<LayoutElement>();
        le->preferredWidth = 40;
        le->preferredHeight = 40;
    }

    Layout();
    auto before = [&](engine::GameObject* go) { return Rt(go)->ScreenRect(); };
    const UiRect cardRect = before(card);
    std::vector<std::pair<engine::GameObject*, UiRect>> plain;
    for (engine::GameObject* go :
         {icon, label, button, mark, row->GetTransform().Children()[0]->GetGameObject(),
          row->GetTransform().Children()[1]->GetGameObject()})
        plain.emplace_back(go, before(go));
    EXPECT_EQ(text->Column(), 0);

    Rt(card)->mirrorChildren = true;
    Layout();
    // A reflection sends x to axis - x, where axis is the sum of the card's two edges, here 40 +
    // 1040 = 1080. The old right edge becomes the new left one: the icon at 60 to 160 must start
    // at 920.
    const float axis = cardRect.min.x + cardRect.Max().x;
    for (auto& [go, r] : plain) {
        const UiRect m = Rt(go)->ScreenRect();
        EXPECT_NEAR(m.min.x, axis - r.Max().x, 0.01f) << go->GetName();
        EXPECT_NEAR(m.min.y, r.min.y, 0.01f) << go->GetName();
        EXPECT_EQ(m.size, r.size) << go->GetName();
        EXPECT_TRUE(Rt(go)->Mirrored()) << go->GetName();
    }
    EXPECT_FALSE(Rt(card)->Mirrored()) << "the card itself stays where it is";
    EXPECT_EQ(text->Column(), 2) << "left-aligned text aligns right";
    EXPECT_LT(Rt(row->GetTransform().Children()[1]->GetGameObject())->ScreenRect().min.x,
              Rt(row->GetTransform().Children()[0]->GetGameObject())->ScreenRect().min.x)
        << "a group's first child comes first from the right";

    // Clearing the flag must bring the parts back, so mirroring may not leave its result in the
    // positions the next pass starts from.
    Rt(card)->mirrorChildren = false;
    Layout();
    for (auto& [go, r] : plain)
        EXPECT_NEAR(Rt(go)->ScreenRect().min.x, r.min.x, 0.01f) << go->GetName() << " back in place";
}
