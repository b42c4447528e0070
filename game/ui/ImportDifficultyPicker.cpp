/*
 * Builds the three difficulty pills under a card and recolours them when the choice changes.
 * Ensure creates the row once, wires each pill's tap to the callback and returns the same object
 * on later calls; Show then marks the choice. The two share no state but the object names in
 * kPills, by which Show finds what Ensure built. Ensure leaves every pill in the unchosen colour,
 * so a call to Show must follow before a choice is visible.
 */
#include "game/ui/ImportDifficultyPicker.h"

#include "engine/core/GameObject.h"
#include "game/import/ChartGenerator.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/PressScale.h"

namespace TernGames::ImportDifficultyPicker {
namespace {
constexpr const char* kName = "Difficulty";
constexpr float kPillWidth = 90.f, kPillHeight = 40.f, kGap = 5.f;
// Beside the stars, the favourite heart and the delete button of the card's bottom row.
constexpr float kLeft = 280.f, kBottom = 28.f;
const glm::vec4 kChosen{1.f, 0.8f, 0.22f, 1.f};
const glm::vec4 kOther{1.f, 1.f, 1.f, 0.14f};
const glm::vec4 kChosenText{0.1f, 0.08f, 0.2f, 1.f};
const glm::vec4 kOtherText{0.78f, 0.82f, 1.f, 0.85f};

struct Pill {
    ImportDifficulty difficulty;
    const char* object;
    const char* key;
};
constexpr Pill kPills[] = {{ImportDifficulty::Easy, "Easy", "difficulty_easy"},
                           {ImportDifficulty::Normal, "Normal", "difficulty_normal"},
                           {ImportDifficulty::Hard, "Hard", "difficulty_hard"}};

// Anchors and pivot all sit at the bottom left, so pos is the offset from the parent's bottom left
// corner and size is the node's full size, whatever the parent measures.
engine::GameObject* Node(engine::World& w, engine::GameObject* parent, const char* name, glm::vec2 pos,
                         glm::vec2 size) {
    engine::GameObject* go = w.CreateObject(name, &parent->GetTransform());
    engine::ui::RectTransform* rt = engine::ui::RectTransform::Of(go);
    rt->SetAnchors({0.f, 0.f}, {0.f, 0.f});
    rt->pivot = {0.f, 0.f};
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return go;
}
} // namespace

engine::GameObject* Ensure(engine::GameObject* parent, std::function<void(ImportDifficulty)> onPick) {
    if (!parent) return nullptr;
    // An existing picker keeps the callback of the first call, and the onPick passed now is
    // dropped. On a card that is bound to another song, that first callback still runs, so it has
    // to look up the card's song when tapped.
    if (engine::GameObject* found = parent->FindChild(kName)) return found;
    engine::World& w = parent->GetWorld();
    engine::GameObject* root =
        Node(w, parent, kName, {kLeft, kBottom}, {3 * kPillWidth + 2 * kGap, kPillHeight});
    // With width 90 and gap 5 the pills start at x = 0, 95 and 190, and the last ends at 280, the
    // width given to the root.
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* pill =
            Node(w, root, kPills[i].object, {i * (kPillWidth + kGap), 0.f}, {kPillWidth, kPillHeight});
        auto* face = pill->AddComponent<engine::ui::Image>();
        face->shape = engine::ui::Image::Shape::RoundedRect;
        face->cornerRadius = kPillHeight * 0.5f;
        face->color = kOther;
        auto* button = pill->AddComponent<engine::ui::Button>();
        const ImportDifficulty d = kPills[i].difficulty;
        button->onClick.Add(engine::Action::Owned(pill, [onPick, d] {
            if (onPick) onPick(d);
        }));
        pill->AddComponent<PressScale>();
        engine::GameObject* label = w.CreateObject("Label", &pill->GetTransform());
        engine::ui::RectTransform::Of(label)->SetAnchors({0.f, 0.f}, {1.f, 1.f});
        engine::ui::RectTransform::Of(label)->SetSizeDelta({0.f, 0.f});
        auto* text = label->AddComponent<engine::ui::Text>();
        text->fontSize = 19.f;
        text->bold = true;
        text->wrap = false;
        text->alignment = engine::ui::TextAnchor::MiddleCenter;
        // Keeps the label from taking the tap meant for the pill beneath it.
        text->raycastTarget = false;
        LocalizationText::Set(label, kPills[i].key);
    }
    return root;
}

void Show(engine::GameObject* picker, ImportDifficulty chosen) {
    if (!picker) return;
    for (const Pill& p : kPills) {
        engine::GameObject* pill = picker->FindChild(p.object);
        if (!pill) continue;
        // Both colours are written for every pill found, so the pill chosen before loses its mark.
        const bool on = p.difficulty == chosen;
        if (auto* face = pill->GetComponent<engine::ui::Image>()) face->color = on ? kChosen : kOther;
        if (engine::GameObject* label = pill->FindChild("Label"))
            if (auto* text = label->GetComponent<engine::ui::Text>()) text->color = on ? kChosenText : kOtherText;
    }
}

} // namespace TernGames::ImportDifficultyPicker
