#pragma once
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

// Plays a state graph (AnimatorController) driven by named triggers and float and bool parameters.
// Transitions are taken in Update, at most one a frame: "any state" transitions first, then the current
// state's in their order, then its timed exit. A trigger stays set until a transition uses it or it is
// reset. Template type "Animator" with the field "controller", an asset path read through the world's
// text loader when the component wakes or on the first Set or Play call, whichever comes first; until
// then the getters read as without a graph.
class Animator : public Component {
public:
    static constexpr size_t kHistory = 8;

    const std::string& GetControllerPath() const { return m_controllerPath; }
    // Loaded on the next use.
    void SetControllerPath(std::string path);
    // A graph from JSON text; false (logged) when it is not valid, the current graph stays.
    bool LoadController(std::string_view json, const std::string& context = "text");
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* GetController() const;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    // Goes to the state at once; an unknown name is logged and ignored.
    void Play(std::string_view state);
    // "" without a graph.
    const std::string& CurrentState() const;
    bool IsInState(std::string_view state) const { return CurrentState() == state; }
    float TimeInState() const { return m_time; }
    // Time in state over the state's length; 0 for states without a length.
    float NormalizedTime() const;
    // The last states entered, oldest first; the current state is the last.
    const std::deque<std::string>& History() const { return m_history; }

    void Awake() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;

    // Makes the type known to templates (also done when this file is linked in).
    static void RegisterComponents();

private:
    const AnimatorController* Ready();
    int Param(std::string_view name, AnimatorController::ParameterType type, const char* what) const;
    bool Holds(const AnimatorController::Transition& t) const;
    void Enter(int state);
    std::string OwnerName() const;
    void WarnOnce(const std::string& text) const;

    std::string m_controllerPath;
    std::shared_ptr<const AnimatorController> m_controller;
    bool m_loadTried = false;
    std::vector<float> m_values;
    int m_state = -1;
    float m_time = 0;
    std::deque<std::string> m_history;
    mutable std::set<std::string, std::less<>> m_warned; // each complaint is logged once
};

} // namespace engine
