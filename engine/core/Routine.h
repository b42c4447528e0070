#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Object;
class RoutineScheduler;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// A stepwise routine: a coroutine that waits a frame (co_await NextFrame()), seconds of game time
// (co_await WaitSeconds(s)), a condition (co_await WaitUntil(f)) or a nested routine (co_await Child()).
// Created suspended; it runs when started on a scheduler (usually Component::StartRoutine), at once up to
// its first wait.
class Routine {
public:
    struct Task;
    struct promise_type {
        enum class Wait { None, Frame, Seconds, RealSeconds, Until, Child };
        Wait wait = Wait::None;
        double until = 0;
        uint64_t suspendFrame = 0;
        std::function<bool()> predicate;
        std::coroutine_handle<promise_type> parent;
        Task* task = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    // What the scheduler keeps for one started routine; nested routines share their root's task.
    struct Task {
        uint64_t id = 0;
        Handle root;
        promise_type* leaf = nullptr;
        RoutineScheduler* scheduler = nullptr;
        std::weak_ptr<void> owner;
        const void* ownerPtr = nullptr;
        bool hasOwner = false;
        bool running = false;
        bool stopped = false;
    };

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(m_handle); }
    Handle Release() {
        Handle h = m_handle;
        m_handle = nullptr;
        return h;
    }

    // Awaiting a nested routine: it starts at once and the caller resumes when it has finished.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(Handle caller);
    void await_resume() const noexcept {}

private:
    Handle m_handle;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Seconds of game time; never resumes in the frame it began waiting.
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Seconds of real time, unaffected by the time scale (pause screens).
struct WaitRealSeconds {
    double seconds;
    explicit WaitRealSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Goes on at once when the condition already holds, else checks it once a frame.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return !condition || condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Runs routines once a frame, after the per-frame updates.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine at once up to its first wait. With an owner, it stops when the owner is destroyed.
    RoutineHandle Start(Routine routine, const Object* owner = nullptr);
    // Safe from inside the routine itself: it is dropped when it next yields control.
    void Stop(RoutineHandle handle);
    void StopOwnedBy(const void* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

    void Tick(double time, double realTime, uint64_t frame);
    double Time() const { return m_time; }
    double RealTime() const { return m_realTime; }
    uint64_t Frame() const { return m_frame; }
    void SetClock(double time, double realTime, uint64_t frame) {
        m_time = time;
        m_realTime = realTime;
        m_frame = frame;
    }

private:
    bool Ready(const Routine::promise_type& p) const;
    void Run(Routine::Task& t);
    void Kill(Routine::Task& t);
    void Compact();

    std::vector<std::unique_ptr<Routine::Task>> m_tasks;
    uint64_t m_nextId = 1;
    double m_time = 0, m_realTime = 0;
    uint64_t m_frame = 0;
    int m_ticking = 0;
};

} // namespace engine
