/*
 * Fits a line to its text by polling. Awake checks both references and makes the first fit;
 * LateUpdate then compares the text's current look with the one stored at the last fit and calls
 * AutoPointPosition when they differ.
 */
#include "game/shell/LineGetSize.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace TernGameLibs {

void LineGetSize::Fields(engine::FieldVisitor& v) {
    v("text", text);
    v("LinePoint", LinePoint);
}

void LineGetSize::Awake() {
    if (!text.Get()) text.Set(GetComponent<engine::ui::Text>());
    if (!text.Get() || !LinePoint.Get()) return;
    // Set only when both references exist at this point; references filled in later do not start
    // the per-frame check.
    m_hooked = true;
    AutoPointPosition();
}

LineGetSize::Shape LineGetSize::Current() const {
    Shape s;
    if (const engine::ui::Text* t = text.Get()) {
        s.text = t->text;
        s.fontSize = t->fontSize;
        s.bold = t->bold;
        if (const auto* rt = t->GetComponent<engine::ui::RectTransform>()) s.rect = rt->Size();
    }
    return s;
}

void LineGetSize::LateUpdate() {
    // The text has no geometry-change event: its look is compared once a frame instead.
    if (!m_hooked || !text.Get() || !LinePoint.Get()) return;
    if (Current() != m_fitted) AutoPointPosition();
}

glm::vec2 LineGetSize::GetSize() const {
    const engine::ui::Text* t = text.Get();
    if (!t) return glm::vec2(0.f);
    glm::vec2 pref(0.f);
    t->PreferredSize(pref, 0.f);
    if (const auto* rt = t->GetComponent<engine::ui::RectTransform>(); rt && rt->Resolved())
        pref.y = std::min(pref.y, rt->Size().y);
    return pref;
}

void LineGetSize::AutoPointPosition() {
    engine::ui::Text* t = text.Get();
    engine::ui::RectTransform* line = LinePoint.Get();
    if (!t || !line) return;
    float width = GetSize().x;
    // An unresolved rectangle has no usable size yet, so it sets no limit. Once resolved, a
    // 300-wide text in a 200-wide rectangle gets a 200-wide line.
    if (const auto* rt = t->GetComponent<engine::ui::RectTransform>(); rt && rt->Resolved())
        width = std::min(width, rt->Size().x);
    line->SetSizeWithCurrentAnchors(0, width);
    // Stored after every fit; otherwise LateUpdate would see a difference and refit each frame.
    m_fitted = Current();
}

} // namespace TernGameLibs
