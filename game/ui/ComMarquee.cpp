/*
 * Scrolls a text to and fro inside its box when it is too wide to fit, and leaves it still
 * otherwise. Every frame compares the text and box width with those last judged and judges again
 * on a change; the judgement sets whether to move and how far the text overflows, which fixes the
 * turning points.
 */
#include "game/ui/ComMarquee.h"

#include <algorithm>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectTransform.h"

namespace TernGames {

void ComMarquee::Fields(engine::FieldVisitor& v) {
    v("graphic", graphic);
    v("likeStateItemParent", likeStateItemParent);
    v("likeStateItem", likeStateItem);
    v("padding", padding);
    v("speed", speed);
    v("NeedResetGraphic", NeedResetGraphic);
}

float ComMarquee::TextWidth() const {
    glm::vec2 size{0.f};
    engine::ui::Text* t = graphic.Get();
    // A missing text or a failed measurement counts as width 0, which fits in any box of positive
    // width.
    return t && t->PreferredSize(size, 0.f) ? size.x : 0.f;
}

void ComMarquee::JudgeNeedMove() {
    engine::ui::Text* text = graphic.Get();
    if (!text) return;
    m_judged = true;
    m_judgedText = text->text;
    auto* textRt = engine::ui::RectTransform::Of(text->GetGameObject());
    auto* fitter = text->GetGameObject()->GetComponent<engine::ui::ContentSizeFitter>();
    const float W = engine::ui::RectTransform::Of(GetGameObject())->Rect().size.x;
    m_judgedWidth = W;
    const float w = TextWidth();
    // Strictly wider: a text exactly as wide as its box is set moving.
    if (W > w) {
        needMove = false;
        if (NeedResetGraphic) {
            if (fitter) fitter->horizontalFit = engine::ui::ContentSizeFitter::FitMode::Unconstrained;
            // Left-aligns a text centred on its box: width 100 in a box of 300 moves to -100, so
            // both left edges lie at -150.
            textRt->SetAnchoredPosition({(w - W) / 2.f, 0.f});
        }
    } else {
        needMove = true;
        if (NeedResetGraphic && likeStateItem) {
            if (!fitter) fitter = text->GetGameObject()->AddComponent<engine::ui::ContentSizeFitter>();
            fitter->horizontalFit = engine::ui::ContentSizeFitter::FitMode::PreferredSize;
            if (likeStateItemParent) {
                likeStateItem->GetTransform().SetParent(&likeStateItemParent->GetTransform(), false);
                engine::ui::RectTransform::Of(likeStateItem.Get())->SetAnchoredPosition({0.f, 0.f});
            }
        }
    }
    // A text sized to its content is as wide as it reads; otherwise its own box counts.
    const bool fitsContent =
        fitter && fitter->horizontalFit == engine::ui::ContentSizeFitter::FitMode::PreferredSize;
    maxDelta = (fitsContent ? w : std::max(w, textRt->Rect().size.x)) - W;
}

void ComMarquee::Update() {
    ++m_frames;
    // The first frame only sets the direction; judging starts on the second.
    if (m_frames == 1) {
        dir = {-1.f, 0.f};
        return;
    }
    engine::ui::Text* text = graphic.Get();
    if (!text) return;
    // A new text keeps its current position unless the judgement resets it.
    if (!m_judged || text->text != m_judgedText) {
        JudgeNeedMove();
    } else if (engine::ui::RectTransform::Of(GetGameObject())->Rect().size.x != m_judgedWidth) {
        // The box changed under a judged text: it starts again from its first letter.
        auto* rt = engine::ui::RectTransform::Of(text->GetGameObject());
        rt->SetAnchoredPosition({0.f, rt->GetAnchoredPosition().y});
        dir = {-1.f, 0.f};
        JudgeNeedMove();
    }
    if (!needMove) return;
    auto* rt = engine::ui::RectTransform::Of(text->GetGameObject());
    // The speed is in units per frame, not per second.
    glm::vec2 p = rt->GetAnchoredPosition() + dir * speed;
    rt->SetAnchoredPosition(p);
    const float pivotX = rt->pivot.x;
    // The pivot shares the overflow between the two ends. With padding 20 and overflow 100, a
    // centre pivot turns at 70 and -70, a left pivot at 20 and -120. The direction is set rather
    // than flipped, so a step past the limit still turns back inward.
    if (p.x >= padding + maxDelta * pivotX)
        dir = {-1.f, 0.f};
    else if (p.x <= -(padding + maxDelta * (1.f - pivotX)))
        dir = {1.f, 0.f};
}

} // namespace TernGames
