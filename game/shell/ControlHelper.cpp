/*
 * Runs actions later, either counted in frames by Update or timed by routines started on this
 * component. DoOnNextFrame and OnComplete fill single slots that Update empties when the count is
 * reached, so a new request replaces one still pending.
 */
#include "game/shell/ControlHelper.h"

#include "engine/core/GameObject.h"

namespace TernGameLibs {

namespace {

engine::Routine WaitThenCall(engine::Action action, float waitSeconds) {
    co_await engine::WaitSeconds(waitSeconds);
    if (action) action();
}

// The parameter keeps the function object alive while its routine runs; a lambda's captures would
// otherwise be gone after the first suspension.
engine::Routine AwaitReturned(std::function<engine::Routine()> action) {
    if (!action) co_return;
    co_await action();
}

} // namespace

ControlHelper* ControlHelper::Attach(engine::GameObject* target) {
    if (!target) return nullptr;
    // Callers on the same object share one helper, and so also its single frame-call slot.
    if (auto* existing = target->GetComponent<ControlHelper>()) return existing;
    return target->AddComponent<ControlHelper>();
}

ControlHelper* ControlHelper::DoOnNextFrame(engine::Action nextAction, int frames) {
    mCurFrame = 0;
    mRecordFrame = frames;
    nextFrameCall = std::move(nextAction);
    return this;
}

ControlHelper* ControlHelper::OnComplete(engine::Action action) {
    onNextCallComplete = std::move(action);
    return this;
}

engine::RoutineHandle ControlHelper::DoRoutine(engine::Action postAction, float waitSeconds) {
    return StartRoutine(WaitThenCall(std::move(postAction), waitSeconds));
}

engine::RoutineHandle ControlHelper::DoRoutine(std::function<engine::Routine()> action) {
    return StartRoutine(AwaitReturned(std::move(action)));
}

engine::RoutineHandle ControlHelper::DoRoutine(engine::Routine routine) {
    return StartRoutine(std::move(routine));
}

void ControlHelper::DoInvoke(engine::Action func, float delay) {
    mOnInvoke = std::move(func);
    // The routine belongs to this component, so it never outlives the pointer it carries.
    StartRoutine(InvokeAfter(delay));
}

engine::Routine ControlHelper::InvokeAfter(float delay) {
    co_await engine::WaitSeconds(delay);
    if (mOnInvoke) mOnInvoke();
}

void ControlHelper::Update() {
    // Listeners run first and on every frame, whether or not a frame call is pending.
    OnUpdate.Invoke();
    if (mRecordFrame <= 0) return;
    // With frames = 2 the first two updates raise mCurFrame to 1 and 2, and the third finds them
    // equal and runs the action.
    if (mRecordFrame != mCurFrame) {
        ++mCurFrame;
        return;
    }
    // Taken out before running, so an action that schedules the next frame call keeps it.
    engine::Action action = std::move(nextFrameCall);
    engine::Action complete = std::move(onNextCallComplete);
    nextFrameCall = nullptr;
    onNextCallComplete = nullptr;
    mCurFrame = 0;
    // Disarms the counter; this too must precede the action, or it would wipe a newly scheduled
    // call.
    mRecordFrame = -1;
    if (action) action();
    if (complete) complete();
}

void ControlHelper::LateUpdate() {
    OnAfterFrame.Invoke();
}

} // namespace TernGameLibs
