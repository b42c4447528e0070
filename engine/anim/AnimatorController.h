#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A state graph for Animator, read from JSON:
//
//   {"parameters": [{"name": "RunSpeed", "type": "float", "default": 1},
//                   {"name": "Grounded", "type": "bool", "default": true},
//                   {"name": "Jump", "type": "trigger"}],
//    "default": "Idle",
//    "states": [{"name": "Idle", "transitions": [{"to": "Run", "trigger": "Run"}]},
//               {"name": "JumpStart", "length": 0.25, "next": "JumpAir"},
//               {"name": "Run", "transitions": [
//                   {"to": "Idle", "conditions": [{"param": "RunSpeed", "op": "<", "value": 0.01}]}]}],
//    "any": [{"to": "Die", "trigger": "Die"}]}
//
// A transition needs its trigger (if any) set and all its conditions true. Conditions compare a float
// parameter with "<", "<=", ">", ">=", "==" or "!=", or a bool parameter with "==" (the default) or "!=".
// "any" transitions apply from every state, but not into the state already current unless they say
// "toSelf": true. A state with a "length" (seconds) and a "next" state moves on once its time is up.
// Parameters used by transitions need not be declared: a trigger name declares a trigger, a condition a
// float or bool by its value. "default" may be left out: the first state is the default.
class AnimatorController {
public:
    enum class ParameterType { Float, Bool, Trigger };
    enum class Op { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Float;
        float defaultValue = 0; // bools and triggers as 0 or 1
    };
    struct Condition {
        int parameter = -1;
        Op op = Op::Equal;
        float value = 0;
    };
    struct Transition {
        int to = -1;
        int trigger = -1; // a trigger parameter, or -1
        std::vector<Condition> conditions;
        bool toSelf = false;
    };
    struct State {
        std::string name;
        float length = 0; // seconds; 0: no timed exit
        int next = -1;    // the state after the length, or -1
        std::vector<Transition> transitions;
    };

    // Null, with a log line naming the context, when the text is not a valid graph.
    static std::shared_ptr<const AnimatorController> Parse(std::string_view json, const std::string& context);

    const std::vector<State>& States() const { return m_states; }
    const std::vector<Transition>& AnyState() const { return m_any; }
    const std::vector<Parameter>& Parameters() const { return m_parameters; }
    int DefaultState() const { return m_default; }
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;

private:
    std::vector<State> m_states;
    std::vector<Transition> m_any;
    std::vector<Parameter> m_parameters;
    int m_default = 0;
};

} // namespace engine
