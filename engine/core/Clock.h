#pragma once
#include <chrono>

namespace engine {

// Where the frame loop reads time from: real time in the game, a manual clock in tests and the simulator.
class IClock {
public:
    virtual ~IClock() = default;
    virtual double Now() const = 0; // seconds
};

class RealClock : public IClock {
public:
    RealClock() : m_start(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

class ManualClock : public IClock {
public:
    double Now() const override { return m_now; }
    void Advance(double seconds) { m_now += seconds; }
    void Set(double seconds) { m_now = seconds; }

private:
    double m_now = 0;
};

} // namespace engine
