// spriteslook: every game sprite in a grid with its name and a strip at small sizes (no case), the
// sprites in use as the screens tint them (case "use"), or one sprite filling the screen (its name).
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/GameSprites.h"
#include "game/ui/UIRoot.h"
#include "game/ui/demo/LookHarness.h"

namespace {

using engine::ui::Image;
using engine::ui::RectTransform;

const glm::vec4 kGold{1.f, 0.8f, 0.22f, 1.f};
const glm::vec4 kPink{0.98f, 0.30f, 0.55f, 1.f};
const glm::vec4 kTeal{0.15f, 0.82f, 0.78f, 1.f};
// Partly transparent, so the background shows through the cards and dialogs drawn with it.
const glm::vec4 kPanel{0.05f, 0.06f, 0.15f, 0.80f};

// Both anchors sit on the same point, so pos is an offset from that point of the parent and size
// is absolute. Most callers anchor at the top centre {0.5, 1}, where a negative y moves down the
// screen.
engine::GameObject* Node(engine::World& w, engine::GameObject* parent, const char* name, glm::vec2 anchor,
                         glm::vec2 pos, glm::vec2 size) {
    engine::GameObject* go = w.CreateObject(name, &parent->GetTransform());
    RectTransform* rt = RectTransform::Of(go);
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return go;
}

// Returns the image so that callers can adjust it further, as the shadows do when they switch to
// the sliced type.
Image* Img(engine::World& w, engine::GameObject* parent, const std::string& sprite, glm::vec2 anchor,
           glm::vec2 pos, glm::vec2 size, glm::vec4 colour = glm::vec4(1.f)) {
    Image* img = Node(w, parent, sprite.c_str(), anchor, pos, size)->AddComponent<Image>();
    img->sprite = sprite;
    img->color = colour;
    return img;
}

// A radius of half the height gives round ends: 380 by 150 with 75 is a pill, and 140 by 140 with
// 70 is a circle.
Image* Panel(engine::World& w, engine::GameObject* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
             glm::vec4 colour, float radius) {
    Image* img = Node(w, parent, "Panel", anchor, pos, size)->AddComponent<Image>();
    img->shape = Image::Shape::RoundedRect;
    img->cornerRadius = radius;
    img->color = colour;
    return img;
}

// The text is centred in its box, so pos marks the middle of the text and size must leave room for
// it.
void Label(engine::World& w, engine::GameObject* parent, const std::string& s, glm::vec2 anchor,
           glm::vec2 pos, glm::vec2 size, float fontSize, glm::vec4 colour = {0.85f, 0.88f, 1.f, 1.f}) {
    auto* t = Node(w, parent, "Label", anchor, pos, size)->AddComponent<engine::ui::Text>();
    t->text = s;
    t->fontSize = fontSize;
    t->alignment = engine::ui::TextAnchor::MiddleCenter;
    t->color = colour;
}

void Grid(engine::World& w, engine::GameObject* root) {
    Label(w, root, "Game sprites", {0.5f, 1.f}, {0.f, -100.f}, {900.f, 100.f}, 72.f, glm::vec4(1.f));
    const auto names = TernGames::GameSprites::Names();
    constexpr int kCols = 4;
    constexpr float kCellW = 246.f, kCellH = 236.f;
    for (size_t i = 0; i < names.size(); ++i) {
        // Fills row by row. Subtracting 1.5 centres four columns, at x -369, -123, 123 and 369,
        // and has to change together with kCols. Sprite 5 falls in column 1 of row 1, at (-123,
        // -486).
        const int col = static_cast<int>(i) % kCols, row = static_cast<int>(i) / kCols;
        const glm::vec2 c{(static_cast<float>(col) - 1.5f) * kCellW,
                          -250.f - static_cast<float>(row) * kCellH};
        // Each card is 16 smaller than its cell both ways, which leaves that gap between
        // neighbours.
        Panel(w, root, {0.5f, 1.f}, c, {kCellW - 16.f, kCellH - 16.f}, kPanel, 28.f);
        const std::string name = names[i];
        if (name == "shadow_round") {
            // Stretched under a small card, as panels use it.
            Img(w, root, name, {0.5f, 1.f}, c + glm::vec2(0.f, 14.f), {196.f, 150.f})->type =
                Image::Type::Sliced;
            // The shadow made just before is 56 larger both ways and centred 8 lower, so it shows
            // 28 at the sides, 20 above and 36 below. It is created first in order to lie
            // underneath.
            Panel(w, root, {0.5f, 1.f}, c + glm::vec2(0.f, 22.f), {140.f, 94.f}, {0.2f, 0.22f, 0.4f, 1.f},
                  24.f);
        } else {
            Img(w, root, name, {0.5f, 1.f}, c + glm::vec2(0.f, 22.f), {140.f, 140.f});
        }
        Label(w, root, name, {0.5f, 1.f}, c + glm::vec2(0.f, -82.f), {kCellW - 20.f, 40.f}, 28.f);
    }
    // The same at the sizes icons get in bars and badges.
    const float sizes[] = {48.f, 72.f};
    // The strip's height is fixed and does not follow the grid. Six rows, or 24 names, end at
    // -1540 and clear it; a seventh would be centred at -1666 and run into it.
    for (int s = 0; s < 2; ++s) {
        const float y = -1720.f - static_cast<float>(s) * 96.f;
        // Stops before the last name. Writing the bound as i + 1 also avoids the unsigned wrap
        // that size() - 1 would give for an empty list.
        for (size_t i = 0; i + 1 < names.size(); ++i) {
            // Icons stand 50 apart, enough for size 48 but not for 72, so the larger row takes
            // every second sprite and spaces them 100 apart. Index 10 falls in the middle, at x 0.
            if (s == 1 && i % 2 == 1) continue;
            Img(w, root, names[i], {0.5f, 1.f}, {(static_cast<float>(i) - 10.f) * 50.f, y},
                {sizes[s], sizes[s]});
        }
    }
}

void Use(engine::World& w, engine::GameObject* root) {
    Label(w, root, "Sprites in use", {0.5f, 1.f}, {0.f, -100.f}, {900.f, 100.f}, 72.f, glm::vec4(1.f));
    // A dialog panel on its soft shadow, with three stars, two lit.
    Img(w, root, "shadow_round", {0.5f, 1.f}, {0.f, -470.f}, {860.f + 56.f, 460.f + 56.f})->type =
        Image::Type::Sliced;
    // Follows the shadow so that it covers it. The shadow's centre is 10 lower and its size 56
    // greater, leaving 18 visible above the panel and 38 below.
    Panel(w, root, {0.5f, 1.f}, {0.f, -460.f}, {860.f, 460.f}, kPanel, 40.f);
    // Comes before the stars so that the light falls behind them.
    Img(w, root, "glow", {0.5f, 1.f}, {0.f, -380.f}, {420.f, 420.f}, {1.f, 0.85f, 0.4f, 0.45f});
    // Centres lie at x -210, 0 and 210. The middle star is larger and 30 higher, and the third
    // uses the empty sprite at a quarter opacity.
    for (int i = 0; i < 3; ++i) {
        const bool lit = i < 2;
        const float big = i == 1 ? 190.f : 150.f;
        Img(w, root, lit ? "icon_star" : "icon_star_empty", {0.5f, 1.f},
            {(static_cast<float>(i) - 1.f) * 210.f, i == 1 ? -370.f : -400.f}, {big, big},
            lit ? glm::vec4(1.f) : glm::vec4(1.f, 1.f, 1.f, 0.25f));
    }
    // The sparks come after the stars, so they are drawn over them.
    Img(w, root, "spark", {0.5f, 1.f}, {110.f, -280.f}, {70.f, 70.f});
    Img(w, root, "spark", {0.5f, 1.f}, {-250.f, -300.f}, {44.f, 44.f}, {1.f, 1.f, 1.f, 0.8f});
    Img(w, root, "icon_coin", {0.5f, 1.f}, {-120.f, -580.f}, {84.f, 84.f});
    Label(w, root, "+120", {0.5f, 1.f}, {20.f, -580.f}, {200.f, 84.f}, 56.f, kGold);
    Img(w, root, "icon_diamond", {0.5f, 1.f}, {150.f, -580.f}, {84.f, 84.f});

    // Primary buttons with icons.
    Panel(w, root, {0.5f, 1.f}, {-200.f, -830.f}, {380.f, 150.f}, kPink, 75.f);
    Img(w, root, "icon_play", {0.5f, 1.f}, {-300.f, -830.f}, {64.f, 64.f});
    Label(w, root, "Play", {0.5f, 1.f}, {-170.f, -830.f}, {220.f, 150.f}, 56.f, glm::vec4(1.f));
    Panel(w, root, {0.5f, 1.f}, {200.f, -830.f}, {380.f, 150.f}, kTeal, 75.f);
    Img(w, root, "icon_ad", {0.5f, 1.f}, {90.f, -830.f}, {76.f, 76.f});
    Label(w, root, "Revive", {0.5f, 1.f}, {230.f, -830.f}, {240.f, 150.f}, 56.f, glm::vec4(1.f));

    // Round secondary buttons.
    const char* round[] = {"icon_back", "icon_pause", "icon_replay", "icon_next", "icon_download"};
    // The count must match the array above. Centres are 190 apart, from -380 to 380; the 196 wide
    // shadows overlap by 6, yet a shadow stops short of the neighbouring disc, whose radius is 70.
    for (int i = 0; i < 5; ++i) {
        const glm::vec2 c{(static_cast<float>(i) - 2.f) * 190.f, -1050.f};
        Img(w, root, "shadow_round", {0.5f, 1.f}, c + glm::vec2(0.f, -8.f), {196.f, 196.f})->type =
            Image::Type::Sliced;
        Panel(w, root, {0.5f, 1.f}, c, {140.f, 140.f}, {1.f, 1.f, 1.f, 0.14f}, 70.f);
        Img(w, root, round[i], {0.5f, 1.f}, c, {72.f, 72.f});
    }

    // A song card: lock, headphones, music, crown and hearts.
    Panel(w, root, {0.5f, 1.f}, {0.f, -1300.f}, {940.f, 200.f}, kPanel, 36.f);
    Panel(w, root, {0.5f, 1.f}, {-360.f, -1300.f}, {150.f, 150.f}, {0.35f, 0.2f, 0.7f, 1.f}, 28.f);
    Img(w, root, "icon_music", {0.5f, 1.f}, {-360.f, -1300.f}, {92.f, 92.f});
    // Placed over the upper right corner of the cover, which lies at (-285, -1225), as a badge.
    Img(w, root, "icon_crown", {0.5f, 1.f}, {-300.f, -1236.f}, {64.f, 64.f});
    Label(w, root, "Night Drive", {0.5f, 1.f}, {-90.f, -1270.f}, {340.f, 60.f}, 44.f, glm::vec4(1.f));
    Img(w, root, "icon_headphones", {0.5f, 1.f}, {-220.f, -1335.f}, {40.f, 40.f}, {0.85f, 0.88f, 1.f, 0.8f});
    Label(w, root, "12.4k", {0.5f, 1.f}, {-130.f, -1335.f}, {120.f, 40.f}, 30.f);
    Img(w, root, "icon_heart", {0.5f, 1.f}, {150.f, -1300.f}, {64.f, 64.f}, kPink);
    Img(w, root, "icon_heart_empty", {0.5f, 1.f}, {240.f, -1300.f}, {64.f, 64.f}, {1.f, 1.f, 1.f, 0.6f});
    // A faint white circle that backs the lock, created first so that the icon stays on top.
    Panel(w, root, {0.5f, 1.f}, {370.f, -1300.f}, {120.f, 120.f}, {1.f, 1.f, 1.f, 0.14f}, 60.f);
    Img(w, root, "icon_lock", {0.5f, 1.f}, {370.f, -1300.f}, {64.f, 64.f});

    // A tap hint and a done mark.
    Img(w, root, "icon_hand", {0.5f, 1.f}, {-200.f, -1600.f}, {200.f, 200.f});
    Label(w, root, "Tap to start", {0.5f, 1.f}, {60.f, -1600.f}, {360.f, 80.f}, 44.f);
    Panel(w, root, {0.5f, 1.f}, {340.f, -1600.f}, {110.f, 110.f}, kTeal, 55.f);
    Img(w, root, "icon_check", {0.5f, 1.f}, {340.f, -1600.f}, {64.f, 64.f});
}

} // namespace

int main(int argc, char** argv) {
    return look::RunLook(argc, argv, [](look::Run& run) {
        TernGames::UIRoot* ui = TernGames::UIRoot::Ensure();
        if (!ui) return;
        engine::GameObject* layer = ui->SafeLayer(TernGames::ECanvasLayer::Main);
        if (!layer) return;
        engine::World& w = run.world;
        // Everything else is parented to this stretched object, so anchors refer to the full layer
        // and the dark colour lies behind every sprite.
        engine::GameObject* bg = w.CreateObject("Backdrop", &layer->GetTransform());
        RectTransform::Of(bg)->Stretch();
        bg->AddComponent<Image>()->color = {0.035f, 0.035f, 0.09f, 1.f};
        // Any other non-empty case name is passed on as a sprite name without being checked
        // against the list, and "use" is reserved for the composed screen.
        if (run.caseName == "use")
            Use(w, bg);
        else if (!run.caseName.empty())
            Img(w, bg, run.caseName, {0.5f, 0.5f}, {0.f, 0.f}, {1000.f, 1000.f});
        else
            Grid(w, bg);
    });
}
