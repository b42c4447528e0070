/*
 * Lights and unlights a star. ActiveStar(true) restarts the pop from nothing: an alpha tween and a
 * scale sequence run side by side on the star image, and the sequence calls PlayEffect when the
 * star reaches its peak. StopPop ends both before either state is applied, so an old pop cannot
 * write over a new one. PlayEffect and the start-up routine share m_effectShown, which decides
 * whether the routine may hide the effect again.
 */
#include "game/ui/ComStar.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/GameLog.h"

namespace TernGames {

void ComStar::Fields(engine::FieldVisitor& v) {
    v("starBg", starBg);
    v("star", star);
    v("activeEffect", activeEffect);
    v("timeScale", timeScale);
}

void ComStar::Start() {
    // The effect is shown for one frame so its first real showing does not hitch.
    engine::GameObject* fx = activeEffect.Get();
    if (!fx) return;
    fx->SetActive(true);
    StartRoutine(HideEffectNextFrame());
}

engine::Routine ComStar::HideEffectNextFrame() {
    co_await engine::NextFrame();
    if (m_effectShown) co_return; // a pop in that frame wants it on
    if (engine::GameObject* fx = activeEffect.Get()) fx->SetActive(false);
}

// Both handles are killed together because the alpha tween and the scale sequence are separate
// animations; IsPopping looks at both as well.
void ComStar::StopPop() {
    m_alphaTween.Kill();
    m_scaleSeq.Kill();
}

// IsActive records what was asked for, even when there is no star image to light. The background
// stays enabled under a lit star.
void ComStar::ActiveStar(bool value) {
    IsActive = value;
    engine::ui::Image* img = star.Get();
    if (!value) {
        StopPop();
        if (img) img->SetEnabled(false);
        if (engine::ui::Image* bg = starBg.Get()) bg->SetEnabled(true);
        m_effectShown = false;
        if (engine::GameObject* fx = activeEffect.Get()) fx->SetActive(false);
        return;
    }
    if (!img) {
        TernGameLibs::GameLog::Warn("ComStar " + GetGameObject()->GetName() + ": no star image to light");
        return;
    }
    // A second call in the middle of a pop starts again from scale 0 and alpha 0.
    StopPop();
    if (!img->IsEnabled()) img->SetEnabled(true);
    engine::Transform& t = img->GetTransform();
    t.SetLocalScale({0.f, 0.f, 1.f});
    img->color.a = 0.f;

    engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
    engine::Ref<engine::ui::Image> ref(img);
    // The tween reaches the image through ref and checks it on each access; a missing image reads
    // as alpha 1, the end value.
    m_alphaTween = tweens
                       .To([ref] { return ref ? ref->color.a : 1.f; },
                           [ref](float a) {
                               if (ref) ref->color.a = a;
                           },
                           1.f, timeScale * kGrowTime)
                       .SetTarget(img);
    engine::Sequence seq = tweens.CreateSequence();
    // With timeScale 0.75 the growth takes 0.75 * 0.15 = 0.1125 seconds, then the effect fires,
    // and the star rests after 0.2625 seconds in all, as PopDuration reports.
    seq.Append(tweens.Scale(t, {kPeakScale, kPeakScale, 1.f}, timeScale * kGrowTime));
    // Owned by this widget: a widget destroyed mid-pop never runs it.
    seq.AppendCallback(engine::Action::Owned(this, [this] { PlayEffect(); }));
    seq.Append(tweens.Scale(t, {kDipScale, kDipScale, 1.f}, timeScale * kShrinkTime));
    seq.Append(tweens.Scale(t, {1.f, 1.f, 1.f}, timeScale * kSettleTime));
    seq.SetTarget(img->GetGameObject());
    m_scaleSeq = seq;
}

void ComStar::PlayEffect() {
    engine::GameObject* fx = activeEffect.Get();
    if (!fx) return; // a star without an effect just pops
    if (fx->GetTransform().GetParent() != &GetTransform())
        fx->GetTransform().SetParent(&GetTransform(), false);
    // Half the background's width from the widget's left edge: the middle of the star.
    float bgWidth = 0.f;
    // A background whose layout is not resolved yet has no final size, so its size delta stands
    // in. A width of 80 puts the effect at x = 40.
    if (engine::ui::Image* bg = starBg.Get()) {
        auto* bgRt = engine::ui::RectTransform::Of(bg->GetGameObject());
        bgWidth = bgRt->Resolved() ? bgRt->Size().x : bgRt->GetSizeDelta().x;
    }
    auto* rt = engine::ui::RectTransform::Of(fx);
    rt->SetAnchors({0.f, 0.5f}, {0.f, 0.5f});
    rt->SetAnchoredPosition({bgWidth * 0.5f, 0.f});
    fx->GetTransform().SetLocalPosition({bgWidth * 0.5f, 0.f, 0.f});
    // Set so that HideEffectNextFrame, if still waiting, leaves the effect on; only
    // ActiveStar(false) clears it.
    m_effectShown = true;
    fx->SetActive(true);
    if (auto* particles = fx->GetComponentInChildren<engine::ParticleSystem>(true)) particles->Play();
}

} // namespace TernGames
