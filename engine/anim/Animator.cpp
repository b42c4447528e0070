/*
 * Runs a state machine over a shared, read-only AnimatorController, while the current state, its
 * time and the parameter values live in each Animator. The graph is set directly or loaded from
 * its path on first need through Ready(). Setters only store values; Update() advances the time
 * and then takes at most one transition. Every state change goes through Enter(), which restarts
 * the time and records the name in a bounded history.
 */
#include "engine/anim/Animator.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {
// CurrentState() returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoState;
// Frame times summed in floats fall a hair short of a length that is a whole number of frames.
constexpr float kTimeEpsilon = 1e-4f;
using Type = AnimatorController::ParameterType;
} // namespace

void Animator::RegisterComponents() {
    ComponentRegistry::Register<Animator>("Animator");
}

void Animator::Fields(FieldVisitor& v) {
    v("controller", m_controllerPath);
}

// Drops the old graph but loads nothing. The new one arrives with the next call that goes through
// Ready(); the getters and Update() do not.
void Animator::SetControllerPath(std::string path) {
    m_controllerPath = std::move(path);
    m_loadTried = false;
    m_controller.reset();
    m_state = -1;
    m_history.clear();
}

bool Animator::LoadController(std::string_view json, const std::string& context) {
    auto controller = AnimatorController::Parse(json, context);
    // A failed parse leaves the present graph and state as they were.
    if (!controller) return false;
    SetController(std::move(controller));
    return true;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_loadTried = true; // a graph given directly replaces the asset
    m_controller = std::move(controller);
    m_values.clear();
    m_history.clear();
    m_state = -1;
    m_time = 0;
    if (!m_controller) return;
    // Values are stored in the order of Parameters(), so one index serves both. They are filled
    // before the default state is entered.
    for (const auto& p : m_controller->Parameters())
        m_values.push_back(p.defaultValue);
    Enter(m_controller->DefaultState());
}

const AnimatorController* Animator::GetController() const {
    return m_controller.get();
}

const AnimatorController* Animator::Ready() {
    if (!m_controller && !m_loadTried) {
        // Set before the attempt, so a missing or broken file is not read again on each call.
        // SetControllerPath() clears it.
        m_loadTried = true;
        if (!m_controllerPath.empty()) {
            World* world = GetGameObject() ? &GetGameObject()->GetWorld() : World::Current();
            std::optional<std::string> text = world ? world->LoadText(m_controllerPath) : std::nullopt;
            if (!text)
                Log::Error("animator controller not found: " + m_controllerPath);
            else
                SetController(AnimatorController::Parse(*text, m_controllerPath));
        }
    }
    if (!m_controller) WarnOnce("animator on " + OwnerName() + " has no controller");
    return m_controller.get();
}

void Animator::Awake() {
    Ready();
}

std::string Animator::OwnerName() const {
    return GetGameObject() ? GetGameObject()->GetName() : std::string("nothing");
}

void Animator::WarnOnce(const std::string& text) const {
    // insert reports true only for a new text, so a mistake repeated every frame is logged once
    // per animator.
    if (m_warned.insert(text).second) Log::Warn(text);
}

// Gives the parameter's index, or -1 when there is no graph, no such name, or the name has another
// type. It never loads the graph, so getters called before that return false or 0.
int Animator::Param(std::string_view name, Type type, const char* what) const {
    if (!m_controller) return -1;
    int i = m_controller->FindParameter(name);
    if (i < 0 || m_controller->Parameters()[static_cast<size_t>(i)].type != type) {
        WarnOnce("animator on " + OwnerName() + ": no " + what + " parameter " + std::string(name));
        return -1;
    }
    return i;
}

void Animator::SetTrigger(std::string_view name) {
    if (!Ready()) return;
    // All parameter types share one float array, and a trigger is 1 while raised. It stays raised
    // until a transition that names it is taken or ResetTrigger() is called.
    if (int i = Param(name, Type::Trigger, "trigger"); i >= 0) m_values[static_cast<size_t>(i)] = 1.f;
}

void Animator::ResetTrigger(std::string_view name) {
    if (!Ready()) return;
    if (int i = Param(name, Type::Trigger, "trigger"); i >= 0) m_values[static_cast<size_t>(i)] = 0.f;
}

bool Animator::GetTrigger(std::string_view name) const {
    int i = Param(name, Type::Trigger, "trigger");
    return i >= 0 && m_values[static_cast<size_t>(i)] != 0.f;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (!Ready()) return;
    if (int i = Param(name, Type::Float, "float"); i >= 0) m_values[static_cast<size_t>(i)] = value;
}

float Animator::GetFloat(std::string_view name) const {
    int i = Param(name, Type::Float, "float");
    return i >= 0 ? m_values[static_cast<size_t>(i)] : 0.f;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (!Ready()) return;
    if (int i = Param(name, Type::Bool, "bool"); i >= 0) m_values[static_cast<size_t>(i)] = value ? 1.f : 0.f;
}

bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, Type::Bool, "bool");
    return i >= 0 && m_values[static_cast<size_t>(i)] != 0.f;
}

void Animator::Play(std::string_view state) {
    if (!Ready()) return;
    int s = m_controller->FindState(state);
    if (s < 0) {
        WarnOnce("animator on " + OwnerName() + ": no state " + std::string(state));
        return;
    }
    // Takes effect at once, without looking at transitions or triggers. Playing the current state
    // restarts it.
    Enter(s);
}

const std::string& Animator::CurrentState() const {
    if (!m_controller || m_state < 0) return kNoState;
    return m_controller->States()[static_cast<size_t>(m_state)].name;
}

float Animator::NormalizedTime() const {
    if (!m_controller || m_state < 0) return 0.f;
    float length = m_controller->States()[static_cast<size_t>(m_state)].length;
    // Not clamped: a state 2 seconds long with no successor reads 1.5 after 3 seconds.
    return length > 0 ? m_time / length : 0.f;
}

// The index must be valid for the current graph. Re-entering the same state also restarts its time
// and adds a history entry.
void Animator::Enter(int state) {
    m_state = state;
    m_time = 0;
    m_history.push_back(m_controller->States()[static_cast<size_t>(state)].name);
    while (m_history.size() > kHistory)
        m_history.pop_front();
}

// The trigger, if there is one, and all conditions must hold together. A transition with neither
// holds on every update.
bool Animator::Holds(const AnimatorController::Transition& t) const {
    using Op = AnimatorController::Op;
    if (t.trigger >= 0 && m_values[static_cast<size_t>(t.trigger)] == 0.f) return false;
    for (const auto& c : t.conditions) {
        float v = m_values[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.op) {
        case Op::Less:
            ok = v < c.value;
            break;
        case Op::LessEqual:
            ok = v <= c.value;
            break;
        case Op::Greater:
            ok = v > c.value;
            break;
        case Op::GreaterEqual:
            ok = v >= c.value;
            break;
        case Op::Equal:
            ok = v == c.value;
            break;
        case Op::NotEqual:
            ok = v != c.value;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Update() {
    if (!m_controller || m_state < 0) return;
    m_time += static_cast<float>(GetWorld().Time().deltaTime);
    const AnimatorController::Transition* taken = nullptr;
    // These come before the state's own transitions, and the first that holds wins. Unless toSelf
    // is set, one leading to the current state is skipped; otherwise a condition that stays true
    // would restart it every frame.
    for (const auto& t : m_controller->AnyState())
        if ((t.to != m_state || t.toSelf) && Holds(t)) {
            taken = &t;
            break;
        }
    const auto& state = m_controller->States()[static_cast<size_t>(m_state)];
    if (!taken)
        for (const auto& t : state.transitions)
            if (Holds(t)) {
                taken = &t;
                break;
            }
    if (taken) {
        // Only the trigger of the transition taken is used up; others stay raised for later
        // updates.
        if (taken->trigger >= 0) m_values[static_cast<size_t>(taken->trigger)] = 0.f;
        Enter(taken->to);
    } else if (state.next >= 0 && m_time + kTimeEpsilon >= state.length) {
        // Reached only when no transition was taken. Thirty frames of 1/60 may sum to just under
        // 0.5, and the epsilon still ends a 0.5 second state on that frame. Time past the end is
        // dropped, as Enter() starts from 0.
        Enter(state.next);
    }
}

} // namespace engine
