#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/data/UILocalization.h"
#include "game/ui/Window.h"

namespace TernGameLibs {
class ControlHelper;
}

namespace TernGames {

// Short toast lines sliding up from the lower screen, at least 0.3 s apart, two at a time; never the
// active window.
class HintBoxWnd : public Window<HintBoxWnd> {
public:
    static constexpr float delay = 0.3f;
    static constexpr int MaxMessages = 2;
    static constexpr int MaxWaiting = 3; // a message beyond these waiting is dropped
    static constexpr float kLineY = -530.f;
    static constexpr float kRise = 50.f;
    static constexpr const char* kMessageTemplate = "UI/Item/HintMessage";

    static WindowTemplateAttribute WindowTemplate() { return {"HintBoxWnd"}; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::Guide; }
    bool CanBeActiveWindow() const override { return false; }

    using Window<HintBoxWnd>::Show;
    // Opens (or shows) the hint box and queues msg.
    static void Show(const std::string& msg);
    // Shows a localised text by key.
    static void ShowKey(const std::string& textKey) { Show(localize ? localize(textKey) : UILocalization::Name(textKey)); }
    static inline std::function<std::string(const std::string&)> localize;
    void ShowMessage(const std::string& msg);
    bool OnOpen() override;

    size_t WaitingCount() const { return mMessageQueue.size(); }
    size_t LineCount() const { return mLines.size(); }
    // The texts of the lines on screen, newest first.
    std::vector<std::string> LineTexts() const;

private:
    // One line on screen and its own timeline (fade in with a rise, hold, fade out, remove).
    struct Line {
        engine::Ref<engine::GameObject> go;
        bool hasTimeline = true;
        float elapsed = 0.f;      // time on the timeline
        float fadeOutFrom = -1.f; // >= 0 once pushed out: fading from this alpha
        float fadeOutT = 0.f;
        float moveFrom = 0.f, moveTo = 0.f, moveT = 1.f; // the current rise, out-quad over 0.15 s
        bool dead = false;
    };
    void Step();
    void Spawn(const std::string& msg);
    void Animate(Line& line, float dt);
    static void Rise(Line& line, float currentY);

    engine::Ref<engine::GameObject> mMessageTemplate;
    std::deque<std::string> mMessageQueue;
    std::vector<Line> mLines; // newest first; each carries its timeline (mTweens) alongside
    engine::Ref<TernGameLibs::ControlHelper> mControlHelper;
    float mTimer = 0.f;
};

} // namespace TernGames
