/*
 * Builds and looks after the strip of character toggles. Awake makes the buttons if a template is
 * named, then collects them from the children and writes the initials, so made buttons and ones
 * already in the template are treated alike from there on. The initials are written again whenever
 * the language changes, until OnDestroy takes the listener off. CheckUsedPlayer finds the button
 * of the character in use and makes it select, directly or through its toggle.
 */
#include "game/ui/SelectPlayer.h"

#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "game/data/ActorDataManager.h"
#include "game/data/LanguagesManager.h"
#include "game/data/UILocalization.h"
#include "game/shell/GameLog.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/SelectPlayerBtn.h"

namespace TernGames {

namespace {
// The toggle's face takes the colour of the character's outfit.
glm::vec4 OutfitColour(const std::string& model) {
    if (model == "Sprout") return {0.56f, 0.92f, 0.36f, 1.f};
    if (model == "Comet") return {0.38f, 0.62f, 1.00f, 1.f};
    if (model == "Ember") return {1.00f, 0.48f, 0.36f, 1.f};
    if (model == "Tide") return {0.22f, 0.82f, 0.86f, 1.f};
    // A model without a fixed colour gets one from a hash of its name, so the same name has the
    // same colour on every run. The unsigned arithmetic wraps by design of the language.
    uint32_t h = 2166136261u;
    for (unsigned char c : model)
        h = (h ^ c) * 16777619u;
    // The hue runs from 0 up to 6, one unit per sector of the colour wheel, and x is the channel
    // that rises or falls within a sector. A remainder of 90 gives hue 1.5 and x 0.5, so the
    // colour is (0.5, 1, 0).
    const float hue = static_cast<float>(h % 360u) / 60.f;
    const float x = 1.f - std::abs(std::fmod(hue, 2.f) - 1.f);
    glm::vec3 c = hue < 1   ? glm::vec3(1, x, 0)
                  : hue < 2 ? glm::vec3(x, 1, 0)
                  : hue < 3 ? glm::vec3(0, 1, x)
                  : hue < 4 ? glm::vec3(0, x, 1)
                  : hue < 5 ? glm::vec3(x, 0, 1)
                            : glm::vec3(1, 0, x);
    // Mixing in 35% white makes it paler: (0.5, 1, 0) becomes (0.675, 1, 0.35).
    return {glm::mix(c, glm::vec3(1.f), 0.35f), 1.f};
}

// The first character of a name (whole, however many bytes it takes in UTF-8).
std::string FirstLetter(const std::string& name) {
    if (name.empty()) return "?";
    size_t n = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut falls before the next lead
    // byte. "É" is C3 89, and n ends at 2.
    while (n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        ++n;
    return name.substr(0, n);
}

// Null when the root, the child or the component is missing, so callers need a single check.
template <class T> T* Part(engine::GameObject* root, const char* path) {
    engine::GameObject* go = root ? root->FindChild(path) : nullptr;
    return go ? go->GetComponent<T>() : nullptr;
}
} // namespace

void SelectPlayer::Fields(engine::FieldVisitor& v) {
    v("m_btnTemplate", m_btnTemplate);
    v("m_content", m_content);
}

void SelectPlayer::Awake() {
    LanguagesManager::Instance().OnLanguageChange.Add(
        engine::Action::Bind(this, &SelectPlayer::RefreshInitials));
    // Must come before the children are collected, or the made buttons would be missing from
    // m_selectPlayerBtns.
    if (!m_btnTemplate.empty()) MakeButtons();
    std::vector<SelectPlayerBtn*> found;
    GetGameObject()->GetComponentsInChildren(found, true);
    for (SelectPlayerBtn* b : found)
        m_selectPlayerBtns.emplace_back(b);
    RefreshInitials();
}

void SelectPlayer::MakeButtons() {
    engine::GameObject* content = m_content.Get() ? m_content.Get() : GetGameObject();
    auto* group = content->GetComponent<engine::ui::ToggleGroup>();
    for (const auto& actor : ActorDataManager::Instance().GetAllItem()) {
        if (!actor) continue;
        engine::GameObject* go = GetWorld().Instantiate(m_btnTemplate, &content->GetTransform());
        if (!go) {
            TernGameLibs::GameLog::Error("SelectPlayer: button template missing: " + m_btnTemplate);
            // The same template serves each character, so the rest would fail in the same way.
            return;
        }
        go->SetName("Player_" + std::to_string(actor->Id));
        // RefreshInitials and ButtonFor find the character by this id.
        if (auto* btn = go->GetComponent<SelectPlayerBtn>()) btn->m_playerId = actor->Id;
        if (auto* t = go->GetComponent<engine::ui::Toggle>(); t && group) t->SetGroup(group);
        if (auto* face = Part<engine::ui::Image>(go, "Face")) face->SetColor(OutfitColour(actor->Model));
        if (engine::GameObject* name = go->FindChild("Name")) LocalizationText::Set(name, actor->Name);
        if (engine::GameObject* lock = go->FindChild("Lock")) lock->SetActive(!actor->IsUnlock());
    }
}

void SelectPlayer::OnDestroy() {
    // Checked first, so that teardown uses the manager only while it still exists.
    if (LanguagesManager::HasInstance())
        LanguagesManager::Instance().OnLanguageChange.Remove(
            engine::Action::Bind(this, &SelectPlayer::RefreshInitials));
}

void SelectPlayer::RefreshInitials() {
    for (const auto& r : m_selectPlayerBtns) {
        SelectPlayerBtn* b = r.Get();
        const auto actor = b ? ActorDataManager::Instance().GetItem(b->m_playerId) : nullptr;
        // Skips a button that has been destroyed or whose id has no character.
        if (!actor) continue;
        if (auto* initial = Part<engine::ui::Text>(b->GetGameObject(), "Face/Initial"))
            initial->SetText(FirstLetter(UILocalization::Name(actor->Name)));
    }
}

void SelectPlayer::CheckUsedPlayer() {
    const int inUse = ActorDataManager::Instance().PlayerIdInUse();
    SelectPlayerBtn* btn = ButtonFor(inUse);
    engine::ui::Toggle* toggle = btn ? btn->Toggle() : nullptr;
    if (!toggle) return;
    // A toggle that is on has no change to report, so its button is told directly. One that is off
    // reaches Select through its value change.
    if (toggle->IsOn())
        btn->Select();
    else
        toggle->SetIsOn(true);
}

SelectPlayerBtn* SelectPlayer::ButtonFor(int playerId) const {
    for (const auto& r : m_selectPlayerBtns)
        if (SelectPlayerBtn* b = r.Get(); b && b->m_playerId == playerId) return b;
    return nullptr;
}

} // namespace TernGames
