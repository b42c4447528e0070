/*
 * Shows short messages as lines that fade in, rise, hold and fade out. ShowMessage just queues
 * text; Step, driven by the control helper's update, moves the lines, removes finished ones and
 * then starts at most one queued message. Starting one pushes the present lines up and puts the
 * new line at the front of mLines, so index order is age order and the push-out rule depends on
 * it.
 */
#include "game/ui/HintBoxWnd.h"

#include <algorithm>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/ControlHelper.h"
#include "game/shell/GlobalFunc.h"

namespace TernGames {

namespace {
// Durations in seconds. An undisturbed line lives 0.15 + 1.5 + 0.15 = 1.8 s.
constexpr float kFade = 0.15f, kHold = 1.5f, kPushFade = 0.3f, kRiseTime = 0.15f;

// Fast at first, slowing towards the end: k = 0.5 already gives 0.75 of the way.
float OutQuad(float k) {
    return 1.f - (1.f - k) * (1.f - k);
}

engine::ui::CanvasGroup* GroupOf(engine::GameObject* go) {
    if (!go) return nullptr;
    auto* g = go->GetComponent<engine::ui::CanvasGroup>();
    return g ? g : go->AddComponent<engine::ui::CanvasGroup>();
}
} // namespace

void HintBoxWnd::Show(const std::string& msg) {
    // The message is captured by value, so the action does not depend on the caller's string still
    // existing when it runs.
    GlobalFunc::OpenWnd<HintBoxWnd>(engine::Action([msg] {
        HintBoxWnd* wnd = HintBoxWnd::Instance();
        engine::GameObject* go = wnd ? wnd->WndObject() : nullptr;
        if (!go) return;
        wnd->ShowMessage(msg);
        if (UIRoot* root = UIRoot::Instance())
            if (engine::GameObject* layer = root->RootLayer(wnd->CanvasLayer()))
                go->GetTransform().SetParent(&layer->GetTransform(), false);
    }));
}

bool HintBoxWnd::OnOpen() {
    mMessageTemplate = Control("message", true);
    if (engine::GameObject* t = mMessageTemplate.Get()) t->SetActive(false);
    mControlHelper = TernGameLibs::ControlHelper::Attach(WndObject());
    if (auto* helper = mControlHelper.Get()) {
        // The window object owns the helper, so this never outlives the window it steps.
        HintBoxWnd* self = this;
        helper->OnUpdate.Add([self] { self->Step(); });
    }
    return true;
}

void HintBoxWnd::ShowMessage(const std::string& msg) {
    // Counts messages still waiting, not lines on screen: with three queued, a fourth is dropped.
    if (static_cast<int>(mMessageQueue.size()) >= MaxWaiting) return;
    // With no line on its normal timeline the remaining gap is cancelled, so the first message
    // after a quiet spell starts at the next step. Lines already being pushed out do not count.
    bool animating = std::any_of(mLines.begin(), mLines.end(), [](const Line& l) { return l.hasTimeline; });
    if (!animating) mTimer = 0.f;
    mMessageQueue.push_back(msg);
}

std::vector<std::string> HintBoxWnd::LineTexts() const {
    std::vector<std::string> out;
    for (const Line& l : mLines) {
        engine::GameObject* content = l.go.Get() ? Control("Content", l.go.Get()) : nullptr;
        auto* t = content ? content->GetComponent<engine::ui::Text>() : nullptr;
        // A line without text still gets an empty entry, which keeps the indices equal to those of
        // mLines.
        out.push_back(t ? t->text : "");
    }
    return out;
}

void HintBoxWnd::Rise(Line& line, float currentY) {
    line.moveFrom = currentY;
    // A rise interrupted by another adds to its old target, not to its present height, so lines
    // keep their 50-unit spacing. A line at -490 on its way from -530 to -480 now heads for -430;
    // one at rest at -480 also goes to -430.
    line.moveTo = (line.moveT < 1.f ? line.moveTo : currentY) + kRise;
    line.moveT = 0.f;
}

void HintBoxWnd::Animate(Line& line, float dt) {
    engine::GameObject* go = line.go.Get();
    if (!go) {
        // The object was destroyed elsewhere; marking the line dead lets Step remove the entry.
        line.dead = true;
        return;
    }
    auto* rt = engine::ui::RectTransform::Of(go);
    if (line.moveT < 1.f) {
        line.moveT = std::min(1.f, line.moveT + dt / kRiseTime);
        rt->SetAnchoredPosition({rt->GetAnchoredPosition().x,
                                 line.moveFrom + (line.moveTo - line.moveFrom) * OutQuad(line.moveT)});
    }
    auto* group = GroupOf(go);
    // A push-out takes over from the normal timeline. Pushed at alpha 0.8, the line is at 0.4
    // after 0.15 s and dead after 0.3 s.
    if (line.fadeOutFrom >= 0.f) {
        line.fadeOutT = std::min(1.f, line.fadeOutT + dt / kPushFade);
        group->alpha = line.fadeOutFrom * (1.f - line.fadeOutT);
        if (line.fadeOutT >= 1.f) line.dead = true;
        return;
    }
    if (!line.hasTimeline) return;
    line.elapsed += dt;
    const float e = line.elapsed;
    // At e = 1.725 the line is halfway through its fade-out: 1 - (1.725 - 1.65) / 0.15 = 0.5.
    if (e < kFade)
        group->alpha = e / kFade;
    else if (e < kFade + kHold)
        group->alpha = 1.f;
    else if (e < kFade + kHold + kFade)
        group->alpha = 1.f - (e - kFade - kHold) / kFade;
    else
        line.dead = true;
}

void HintBoxWnd::Step() {
    engine::GameObject* wndGo = WndObject();
    if (!wndGo) return;
    const float dt = static_cast<float>(wndGo->GetWorld().Time().deltaTime);
    for (Line& l : mLines)
        Animate(l, dt);
    // Objects are destroyed before their entries are erased, as the entry holds the reference
    // needed to find them.
    for (Line& l : mLines)
        if (l.dead && l.go.Get()) wndGo->GetWorld().Destroy(l.go.Get());
    std::erase_if(mLines, [](const Line& l) { return l.dead; });

    if (mMessageQueue.empty()) return;
    // When a third message waits, the oldest is discarded, even while the gap timer is still
    // running.
    while (static_cast<int>(mMessageQueue.size()) > MaxMessages)
        mMessageQueue.pop_front();
    // Runs down only while something is queued, because an empty queue returns above. The step
    // that takes it to zero or below still returns; the message starts on the next one.
    if (mTimer > 0.f) {
        mTimer -= dt;
        return;
    }
    mTimer = delay;
    std::string msg = mMessageQueue.front();
    mMessageQueue.pop_front();
    for (size_t i = 0; i < mLines.size(); ++i) {
        Line& l = mLines[i];
        if (engine::GameObject* go = l.go.Get())
            Rise(l, engine::ui::RectTransform::Of(go)->GetAnchoredPosition().y);
        // Indices are from before the new line goes in: 0 and 1 become 1 and 2 and keep their
        // timelines, while older ones begin to fade out.
        if (i >= 2 && l.hasTimeline) {
            l.hasTimeline = false;
            // Starting from the present alpha avoids a jump when the line is still fading in or
            // already fading out.
            l.fadeOutFrom = l.go.Get() ? GroupOf(l.go.Get())->alpha : 0.f;
            l.fadeOutT = 0.f;
        }
    }
    Spawn(msg);
}

void HintBoxWnd::Spawn(const std::string& msg) {
    engine::GameObject* wndGo = WndObject();
    engine::GameObject* tpl = mMessageTemplate.Get();
    if (!wndGo || !tpl) return;
    // The hidden "message" child is this same template, kept in the window to show how lines look.
    engine::GameObject* go = wndGo->GetWorld().Instantiate(kMessageTemplate, &wndGo->GetTransform());
    if (!go) return;
    go->SetActive(true);
    go->GetTransform().SetLocalPosition({0.f, kLineY, 0.f});
    go->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
    auto* rt = engine::ui::RectTransform::Of(go);
    rt->SetAnchoredPosition({rt->GetAnchoredPosition().x, kLineY});
    if (engine::GameObject* content = Control("Content", go))
        if (auto* t = content->GetComponent<engine::ui::Text>()) t->SetText(msg);
    // Invisible until the first Animate, so the line does not flash at full strength for a frame.
    GroupOf(go)->alpha = 0.f;
    Line line;
    line.go = go;
    // A new line has moveT = 1, so this starts a plain rise from -530 to -480.
    Rise(line, kLineY);
    mLines.insert(mLines.begin(), line);
}

} // namespace TernGames
