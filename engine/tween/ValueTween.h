#pragma once
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/tween/TweenCore.h"

namespace engine {

// A tween of one value reached through a getter and a setter: numbers and vectors move in a straight
// line, rotations along the shorter arc.
template <class T> class ValueTween final : public TweenCore {
public:
    ValueTween(std::function<T()> get, std::function<void(T)> set, T end)
        : m_get(std::move(get)), m_set(std::move(set)), m_end(end) {}

protected:
    void Begin() override {
        m_from = m_get ? m_get() : T{};
        m_to = relative ? Offset(m_from, m_end) : m_end;
    }
    void Render(double, double to) override {
        double position;
        int loop = LoopAt(to, position);
        const double d = Duration();
        float u = d > 0 ? static_cast<float>(position / d) : 1.f;
        if (loopType == LoopType::Yoyo && loop % 2 == 1) u = 1.f - u;
        if (m_set) m_set(Mix(m_from, m_to, ApplyEase(ease, u)));
    }

private:
    static T Offset(const T& from, const T& by) {
        if constexpr (std::is_same_v<T, glm::quat>)
            return from * by;
        else
            return from + by;
    }
    static T Mix(const T& a, const T& b, float e) {
        if constexpr (std::is_same_v<T, glm::quat>)
            return glm::slerp(a, b, e);
        else
            return a + (b - a) * e;
    }

    std::function<T()> m_get;
    std::function<void(T)> m_set;
    T m_end;
    T m_from{};
    T m_to{};
};

} // namespace engine
