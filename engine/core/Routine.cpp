/*
 * Drives coroutines from a per-frame tick. Each started routine gets a Task whose root owns the
 * outermost frame and whose leaf is the innermost routine, the one that is resumed. A wait's
 * await_suspend records in the leaf's promise what it waits for; Tick sets the clock, asks Ready
 * about each leaf and resumes it through Run. Stopped or finished tasks lose their root in Kill,
 * and Compact later erases them from the list.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {
namespace {
// Absorbs rounding in summed frame times: a clock at 2.4999999 already satisfies a wait until 2.5.
constexpr double kTimeEpsilon = 1e-6;
}

// Ends a nested routine by making its parent the leaf again and resuming it directly, in the same
// tick. A root has no parent, so control returns to Run, which sees that it is done.
std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        if (p.task) p.task->leaf = &p.parent.promise();
        p.parent.promise().wait = Wait::None;
        return p.parent;
    }
    return std::noop_coroutine();
}

// The exception goes no further than the log. The routine then counts as finished, so a parent
// awaiting it carries on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine stopped by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

// Links the child to its caller and starts it at once by returning its handle. If A awaits B and B
// awaits C, the leaf is C, then B when C ends, then A.
std::coroutine_handle<> Routine::await_suspend(Handle caller) {
    promise_type& child = m_handle.promise();
    promise_type& parent = caller.promise();
    child.parent = caller;
    child.task = parent.task;
    parent.wait = promise_type::Wait::Child;
    if (parent.task) parent.task->leaf = &child;
    return m_handle;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Frame;
    p.suspendFrame = p.task ? p.task->scheduler->Frame() : 0;
}

// Stores an absolute deadline: at game time 2.0, a wait of 0.5 gives until = 2.5.
void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Seconds;
    RoutineScheduler* s = p.task ? p.task->scheduler : nullptr;
    p.until = (s ? s->Time() : 0) + seconds;
    p.suspendFrame = s ? s->Frame() : 0;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::RealSeconds;
    RoutineScheduler* s = p.task ? p.task->scheduler : nullptr;
    p.until = (s ? s->RealTime() : 0) + seconds;
    p.suspendFrame = s ? s->Frame() : 0;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Until;
    // Moved into the promise, where Ready can reach it; await_ready has already tested it once by
    // now.
    p.predicate = std::move(condition);
    p.suspendFrame = p.task ? p.task->scheduler->Frame() : 0;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& t : m_tasks)
        if (t->root) t->root.destroy();
}

// Takes the frame over from the Routine, so the scheduler must destroy it from here on. An empty
// routine gives a handle that tests false.
RoutineHandle RoutineScheduler::Start(Routine routine, const Object* owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto task = std::make_unique<Routine::Task>();
    task->id = m_nextId++;
    task->root = h;
    task->leaf = &h.promise();
    task->scheduler = this;
    if (owner) {
        task->owner = owner->LifeToken();
        task->ownerPtr = owner;
        task->hasOwner = true;
    }
    h.promise().task = task.get();
    RoutineHandle handle{task->id};
    // Stays valid if the routine starts others and m_tasks grows, as the tasks themselves live on
    // the heap.
    Routine::Task& t = *task;
    m_tasks.push_back(std::move(task));
    Run(t);
    // Tick walks m_tasks by index, so nothing may be erased until its loop ends.
    if (!m_ticking) Compact();
    return handle;
}

void RoutineScheduler::Run(Routine::Task& t) {
    t.running = true;
    Routine::Handle leaf = Routine::Handle::from_promise(*t.leaf);
    leaf.resume();
    t.running = false;
    if (t.stopped || t.root.done()) Kill(t);
}

// Destroys the task's frame, or only marks it when the routine is on the call stack, since a
// running coroutine must not be destroyed.
void RoutineScheduler::Kill(Routine::Task& t) {
    t.stopped = true;
    if (t.running) return; // dropped by Run once the routine yields
    if (t.root) {
        Routine::Handle root = t.root;
        // Cleared first, so a Kill reached from a destructor inside the frame does not destroy it
        // twice.
        t.root = nullptr;
        root.destroy(); // nested routines go with their awaiting frames
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& t : m_tasks)
        if (t->id == handle.id) {
            Kill(*t);
            break;
        }
    if (!m_ticking) Compact();
}

// Matches by the stored address, so it works even when the owner's life token has already expired.
void RoutineScheduler::StopOwnedBy(const void* owner) {
    for (auto& t : m_tasks)
        if (t->hasOwner && t->ownerPtr == owner) Kill(*t);
    if (!m_ticking) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (auto& t : m_tasks)
        if (t->id == handle.id) return t->root && !t->stopped;
    return false;
}

// Leaves out tasks whose owner is gone, though they stay in the list until the next Compact.
size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(m_tasks.begin(), m_tasks.end(), [](auto& t) {
        return t->root && !t->stopped && (!t->hasOwner || !t->owner.expired());
    }));
}

bool RoutineScheduler::Ready(const Routine::promise_type& p) const {
    using W = Routine::promise_type::Wait;
    switch (p.wait) {
    case W::None:
        return true;
    case W::Frame:
        // Strictly later, so a routine that waits again after resuming cannot run twice in one
        // frame.
        return m_frame > p.suspendFrame;
    case W::Seconds:
        return m_frame > p.suspendFrame && m_time + kTimeEpsilon >= p.until;
    case W::RealSeconds:
        return m_frame > p.suspendFrame && m_realTime + kTimeEpsilon >= p.until;
    case W::Until:
        return m_frame > p.suspendFrame && (!p.predicate || p.predicate());
    // Not expected of a leaf: awaiting a child makes the child the leaf.
    case W::Child:
        return false;
    }
    return false;
}

void RoutineScheduler::Tick(double time, double realTime, uint64_t frame) {
    SetClock(time, realTime, frame);
    ++m_ticking;
    // Routines started during the tick have already run their first part; they wait for the next one.
    const size_t end = m_tasks.size();
    for (size_t i = 0; i < end; ++i) {
        Routine::Task& t = *m_tasks[i];
        if (!t.root || t.stopped) continue;
        // Checked before Ready, so a predicate that uses the owner is not called after the owner's
        // death.
        if (t.hasOwner && t.owner.expired()) {
            Kill(t);
            continue;
        }
        if (Ready(*t.leaf)) Run(t);
    }
    --m_ticking;
    Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(m_tasks, [](auto& t) {
        if (t->root && t->hasOwner && t->owner.expired()) {
            t->root.destroy();
            t->root = nullptr;
        }
        return !t->root;
    });
}

} // namespace engine
