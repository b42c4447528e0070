/*
 * Turns JSON text into a state graph in which transitions point at states and parameters by vector
 * index, and finds those indices by name. Parse gives Reader the vectors of a new controller, and
 * Reader fills them in a fixed order: declared parameters, state names, state bodies, any-state
 * transitions, default state. Later steps resolve names against what earlier ones stored, so the
 * order matters. A failure leaves its message in m_error and returns false up through the calls;
 * Parse then logs it and drops the partly filled controller.
 */
#include "engine/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

using json = nlohmann::json;
using Type = AnimatorController::ParameterType;

const char* TypeName(Type t) {
    switch (t) {
    case Type::Float:
        return "float";
    case Type::Bool:
        return "bool";
    case Type::Trigger:
        return "trigger";
    }
    return "?";
}

// Builds the graph; every failure is a message, never an exception.
class Reader {
public:
    // The vectors belong to the caller and must be empty at the start, since Read pairs
    // m_states[i] with the i-th JSON state. After a failure they keep what was read so far.
    Reader(std::vector<AnimatorController::State>& states, std::vector<AnimatorController::Transition>& any,
           std::vector<AnimatorController::Parameter>& params)
        : m_states(states), m_any(any), m_params(params) {}

    bool Read(const json& root, int& defaultState) {
        if (!root.is_object()) return Fail("the controller must be a JSON object");
        // Declarations are read before any transition: Use would otherwise declare the names
        // itself, and ReadParameter would then reject them as declared twice.
        if (auto it = root.find("parameters"); it != root.end()) {
            if (!it->is_array()) return Fail("\"parameters\" must be a list");
            for (const json& p : *it)
                if (!ReadParameter(p)) return false;
        }
        auto states = root.find("states");
        if (states == root.end() || !states->is_array() || states->empty())
            return Fail("\"states\" must be a non-empty list");
        // Names first, so transitions may point forward.
        for (const json& s : *states) {
            auto name = s.is_object() ? s.find("name") : s.end();
            // Tested left to right, so get<std::string>() only runs on a string; on another JSON
            // type it would throw.
            if (!s.is_object() || name == s.end() || !name->is_string() || name->get<std::string>().empty())
                return Fail("every state needs a \"name\"");
            // Lookups return the first match, so a second state of the same name could not be
            // reached by name.
            for (auto& existing : m_states)
                if (existing.name == name->get<std::string>())
                    return Fail("state " + existing.name + " is listed twice");
            m_states.push_back({name->get<std::string>(), 0, -1, {}});
        }
        // m_states has its final size now, so the reference passed to ReadState stays valid and
        // StateIndex can resolve later states too.
        for (size_t i = 0; i < states->size(); ++i)
            if (!ReadState((*states)[i], m_states[i])) return false;
        if (auto it = root.find("any"); it != root.end()) {
            if (!it->is_array()) return Fail("\"any\" must be a list");
            for (const json& t : *it) {
                AnimatorController::Transition tr;
                if (!ReadTransition(t, "any state", tr)) return false;
                m_any.push_back(std::move(tr));
            }
        }
        // Index 0 exists because an empty state list was refused above.
        defaultState = 0;
        if (auto it = root.find("default"); it != root.end()) {
            if (!it->is_string()) return Fail("\"default\" must be a state name");
            defaultState = StateIndex(it->get<std::string>());
            if (defaultState < 0) return Fail("default state " + it->get<std::string>() + " is not a state");
        }
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    bool Fail(std::string message) {
        m_error = std::move(message);
        return false;
    }

    int StateIndex(const std::string& name) const {
        for (size_t i = 0; i < m_states.size(); ++i)
            if (m_states[i].name == name) return static_cast<int>(i);
        return -1;
    }

    int ParamIndex(const std::string& name) const {
        for (size_t i = 0; i < m_params.size(); ++i)
            if (m_params[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // The parameter of that name, declared now if new; -1 (with the error set) on a type clash.
    int Use(const std::string& name, Type type) {
        // With "RunSpeed" undeclared, a condition on it with value 0.01 appends a float parameter
        // with default 0 and gets its index. Entries are only appended, so indices already stored
        // in transitions stay right.
        int i = ParamIndex(name);
        if (i < 0) {
            m_params.push_back({name, type, 0});
            return static_cast<int>(m_params.size() - 1);
        }
        if (m_params[static_cast<size_t>(i)].type != type) {
            // Fail only records the message here; its false would read as index 0, so -1 is
            // returned instead.
            Fail("parameter " + name + " is a " + TypeName(m_params[static_cast<size_t>(i)].type) +
                 ", used as a " + TypeName(type));
            return -1;
        }
        return i;
    }

    bool ReadParameter(const json& p) {
        if (!p.is_object()) return Fail("a parameter must be an object");
        auto name = p.find("name");
        auto type = p.find("type");
        if (name == p.end() || !name->is_string() || name->get<std::string>().empty())
            return Fail("every parameter needs a \"name\"");
        if (type == p.end() || !type->is_string())
            return Fail("parameter " + name->get<std::string>() + " needs a \"type\"");
        std::string t = type->get<std::string>();
        AnimatorController::Parameter param{name->get<std::string>(), Type::Float, 0};
        if (t == "float")
            param.type = Type::Float;
        else if (t == "bool")
            param.type = Type::Bool;
        else if (t == "trigger")
            param.type = Type::Trigger;
        else
            return Fail("parameter " + param.name + " has unknown type " + t);
        if (ParamIndex(param.name) >= 0) return Fail("parameter " + param.name + " is declared twice");
        // A trigger's "default" is skipped unread, so defaultValue stays 0. For a float, is_number
        // also accepts integers: 1 is stored as 1.0.
        if (auto d = p.find("default"); d != p.end() && param.type != Type::Trigger) {
            if (param.type == Type::Float && d->is_number())
                param.defaultValue = d->get<float>();
            else if (param.type == Type::Bool && d->is_boolean())
                param.defaultValue = d->get<bool>() ? 1.f : 0.f;
            else
                return Fail("parameter " + param.name + " has a default of the wrong type");
        }
        m_params.push_back(std::move(param));
        return true;
    }

    bool ReadState(const json& s, AnimatorController::State& state) {
        // Zero is accepted and equals leaving "length" out; it then rules out "next" below.
        if (auto it = s.find("length"); it != s.end()) {
            if (!it->is_number() || it->get<float>() < 0)
                return Fail("state " + state.name + ": \"length\" must be seconds");
            state.length = it->get<float>();
        }
        // Read after "length" because the check below needs it. The index is assigned inside the
        // condition, once the value is known to be a string; the state may name itself.
        if (auto it = s.find("next"); it != s.end()) {
            if (!it->is_string() || (state.next = StateIndex(it->get<std::string>())) < 0)
                return Fail("state " + state.name + ": \"next\" is not a state");
            if (state.length <= 0) return Fail("state " + state.name + ": \"next\" needs a \"length\"");
        }
        if (auto it = s.find("transitions"); it != s.end()) {
            if (!it->is_array()) return Fail("state " + state.name + ": \"transitions\" must be a list");
            for (const json& t : *it) {
                AnimatorController::Transition tr;
                if (!ReadTransition(t, "state " + state.name, tr)) return false;
                state.transitions.push_back(std::move(tr));
            }
        }
        return true;
    }

    // Fills tr, whose defaults stand for what the JSON omits: trigger -1 and toSelf false. Only
    // "to" is required, so a transition with neither trigger nor conditions is accepted. The where
    // text only serves error messages.
    bool ReadTransition(const json& t, const std::string& where, AnimatorController::Transition& tr) {
        if (!t.is_object()) return Fail(where + ": a transition must be an object");
        auto to = t.find("to");
        if (to == t.end() || !to->is_string() || (tr.to = StateIndex(to->get<std::string>())) < 0)
            return Fail(where + ": a transition needs \"to\" naming a state");
        if (auto it = t.find("trigger"); it != t.end()) {
            if (!it->is_string() || it->get<std::string>().empty())
                return Fail(where + ": \"trigger\" must be a name");
            // Use has already set the error, so its message is kept.
            if ((tr.trigger = Use(it->get<std::string>(), Type::Trigger)) < 0) return false;
        }
        if (auto it = t.find("toSelf"); it != t.end()) {
            if (!it->is_boolean()) return Fail(where + ": \"toSelf\" must be true or false");
            tr.toSelf = it->get<bool>();
        }
        if (auto it = t.find("conditions"); it != t.end()) {
            if (!it->is_array()) return Fail(where + ": \"conditions\" must be a list");
            for (const json& c : *it) {
                AnimatorController::Condition cond;
                if (!ReadCondition(c, where, cond)) return false;
                tr.conditions.push_back(cond);
            }
        }
        return true;
    }

    // The JSON type of "value" picks the parameter type, and Use then checks it against an earlier
    // declaration or use. A bool parameter compared with 1 instead of true therefore fails as a
    // type clash.
    bool ReadCondition(const json& c, const std::string& where, AnimatorController::Condition& cond) {
        using Op = AnimatorController::Op;
        if (!c.is_object()) return Fail(where + ": a condition must be an object");
        auto param = c.find("param");
        auto value = c.find("value");
        if (param == c.end() || !param->is_string())
            return Fail(where + ": a condition needs \"param\" naming a parameter");
        const std::string name = param->get<std::string>();
        if (value == c.end() || !(value->is_number() || value->is_boolean()))
            return Fail(where + ": condition on " + name + " needs a number or true/false \"value\"");
        std::string op = "==";
        if (auto it = c.find("op"); it != c.end()) {
            if (!it->is_string()) return Fail(where + ": condition on " + name + ": \"op\" must be text");
            op = it->get<std::string>();
        }
        const bool isBool = value->is_boolean();
        if ((cond.parameter = Use(name, isBool ? Type::Bool : Type::Float)) < 0) return false;
        // Bools share the float field: true becomes 1 and false 0, the same form their defaults
        // are stored in.
        cond.value = isBool ? (value->get<bool>() ? 1.f : 0.f) : value->get<float>();
        // The ordering operators are open to numbers only: "<" with value true matches no branch
        // and ends as an unknown op.
        if (op == "==")
            cond.op = Op::Equal;
        else if (op == "!=")
            cond.op = Op::NotEqual;
        else if (!isBool && op == "<")
            cond.op = Op::Less;
        else if (!isBool && op == "<=")
            cond.op = Op::LessEqual;
        else if (!isBool && op == ">")
            cond.op = Op::Greater;
        else if (!isBool && op == ">=")
            cond.op = Op::GreaterEqual;
        else
            return Fail(where + ": condition on " + name + " has unknown op " + op);
        return true;
    }

    std::vector<AnimatorController::State>& m_states;
    std::vector<AnimatorController::Transition>& m_any;
    std::vector<AnimatorController::Parameter>& m_params;
    std::string m_error;
};

} // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text,
                                                                    const std::string& context) {
    // No callback and no exceptions: broken text gives a discarded value, which is tested next.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        Log::Error("animator controller " + context + ": not valid JSON");
        return nullptr;
    }
    // Mutable only inside this function; callers get a pointer to const, so one graph can be
    // shared by several animators.
    auto controller = std::make_shared<AnimatorController>();
    Reader reader(controller->m_states, controller->m_any, controller->m_parameters);
    if (!reader.Read(root, controller->m_default)) {
        Log::Error("animator controller " + context + ": " + reader.Error());
        return nullptr;
    }
    return controller;
}

// Exact, case-sensitive match in list order; -1 when there is none. The result indexes States().
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index is also what Condition::parameter and Transition::trigger hold. Names are unique in a
// parsed graph, so the first match is the only one.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

} // namespace engine
