#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/DelegateList.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}

namespace TernGameLibs {

// Delayed and per-frame calls hung on any scene object. Everything it runs stops with its object.
class ControlHelper : public engine::Component {
public:
    // The target's ControlHelper, added when it has none; null for no target.
    static ControlHelper* Attach(engine::GameObject* target);

    engine::DelegateList<> OnUpdate;     // each frame
    engine::DelegateList<> OnAfterFrame; // each frame, after every object's per-frame update

    // Runs nextAction on the (frames + 1)-th frame update from now, then the completion action; frames of
    // 0 or less never run. Returns this so OnComplete can be chained.
    ControlHelper* DoOnNextFrame(engine::Action nextAction, int frames);
    ControlHelper* OnComplete(engine::Action action);

    // postAction once after waitSeconds of game time.
    engine::RoutineHandle DoRoutine(engine::Action postAction, float waitSeconds);
    // Calls action once and waits on the routine it returns.
    engine::RoutineHandle DoRoutine(std::function<engine::Routine()> action);
    engine::RoutineHandle DoRoutine(engine::Routine routine);

    // Calls the stored action after delay seconds. A later DoInvoke replaces the stored action, so calls
    // already scheduled run the newer one.
    void DoInvoke(engine::Action func, float delay);

    void Update() override;
    void LateUpdate() override;

private:
    engine::Routine InvokeAfter(float delay);

    engine::Action mOnInvoke;
    engine::Action nextFrameCall;
    engine::Action onNextCallComplete;
    int mCurFrame = 0;
    int mRecordFrame = -1;
};

} // namespace TernGameLibs
