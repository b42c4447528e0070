/*
 * Runs a component's declared fields through one visitor in one of three modes. Reading copies
 * matching JSON values into the fields, writing stores the fields under their names, and resolving
 * touches reference fields only. A missing key leaves the field as it was, and a value of the
 * wrong kind is logged and leaves it unchanged too. Reference fields need two passes: reading
 * stores a path, and a later resolve pass looks it up below the root.
 */
#include "engine/core/Fields.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

using nlohmann::json;

void ObjectRef::Set(GameObject* o) {
    m_ref.Reset(o);
}

// Keeps a pointer to j, not a copy, so the JSON must outlive the visitor.
FieldVisitor FieldVisitor::Reader(const json& j, std::string context) {
    FieldVisitor v(Mode::Read);
    v.m_in = &j;
    v.m_context = std::move(context);
    return v;
}

// With a null root, references that were set resolve to null and no warning is logged.
FieldVisitor FieldVisitor::Resolver(GameObject* root) {
    FieldVisitor v(Mode::Resolve);
    v.m_root = root;
    return v;
}

FieldVisitor FieldVisitor::Writer(json& out) {
    FieldVisitor v(Mode::Write);
    v.m_out = &out;
    return v;
}

// Returns null outside read mode, which is what makes the plain field overloads do nothing while
// resolving. A name counts as seen once its key exists, even if the value is then rejected, so it
// is not also reported as unclaimed.
const json* FieldVisitor::Find(const char* name) {
    if (m_mode != Mode::Read || !m_in || !m_in->is_object()) return nullptr;
    auto it = m_in->find(name);
    if (it == m_in->end()) return nullptr;
    m_seen.emplace_back(name);
    return &*it;
}

void FieldVisitor::Bad(const char* name, const char* expected) {
    Log::Warn(m_context + ": field " + name + " is not " + expected + "; kept its default");
}

// The order of the type branches matters: bool is an integral type as well, so it has to be caught
// before the integer branch.
template <class T> void FieldVisitor::Scalar(const char* name, T& v) {
    // A null JSON value becomes an object at the first assignment by name, so the output may start
    // out empty.
    if (m_mode == Mode::Write) {
        (*m_out)[name] = v;
        return;
    }
    const json* j = Find(name);
    if (!j) return;
    // Integers are accepted for a flag too: 0 reads as false and 2 as true.
    if constexpr (std::is_same_v<T, bool>) {
        if (j->is_boolean())
            v = j->get<bool>();
        else if (j->is_number_integer())
            v = j->get<int>() != 0;
        else
            Bad(name, "a boolean");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j->is_string())
            v = j->get<std::string>();
        else
            Bad(name, "a text");
    } else if constexpr (std::is_integral_v<T>) {
        // A number with a fraction part is refused even when it is whole: 3 is read, 3.0 keeps the
        // default. The floating-point branch below takes both.
        if (j->is_number_integer())
            v = j->get<T>();
        else
            Bad(name, "an integer");
    } else {
        if (j->is_number())
            v = j->get<T>();
        else
            Bad(name, "a number");
    }
}

void FieldVisitor::operator()(const char* name, bool& v) {
    Scalar(name, v);
}
void FieldVisitor::operator()(const char* name, int& v) {
    Scalar(name, v);
}
void FieldVisitor::operator()(const char* name, float& v) {
    Scalar(name, v);
}
void FieldVisitor::operator()(const char* name, double& v) {
    Scalar(name, v);
}
void FieldVisitor::operator()(const char* name, std::string& v) {
    Scalar(name, v);
}

namespace {
// Fills a local first, so v stays untouched when an element is not a number. Elements past N are
// ignored: [1, 2, 3, 4] read with N = 3 gives (1, 2, 3).
template <int N, class V> bool ReadVec(const json& j, V& v) {
    if (!j.is_array() || j.size() < static_cast<size_t>(N)) return false;
    V out;
    for (int i = 0; i < N; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) return false;
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
    v = out;
    return true;
}
template <int N, class V> json WriteVec(const V& v) {
    json a = json::array();
    for (int i = 0; i < N; ++i)
        a.push_back(v[i]);
    return a;
}
} // namespace

void FieldVisitor::operator()(const char* name, glm::vec2& v) {
    // The cast to void lets the assignment and the return share one statement.
    if (m_mode == Mode::Write) return void((*m_out)[name] = WriteVec<2>(v));
    if (const json* j = Find(name); j && !ReadVec<2>(*j, v)) Bad(name, "a list of 2 numbers");
}
void FieldVisitor::operator()(const char* name, glm::vec3& v) {
    if (m_mode == Mode::Write) return void((*m_out)[name] = WriteVec<3>(v));
    if (const json* j = Find(name); j && !ReadVec<3>(*j, v)) Bad(name, "a list of 3 numbers");
}
void FieldVisitor::operator()(const char* name, glm::vec4& v) {
    if (m_mode == Mode::Write) return void((*m_out)[name] = WriteVec<4>(v));
    const json* j = Find(name);
    if (!j) return;
    // Colours may leave out alpha.
    if (j->is_array() && j->size() == 3) {
        // If one of the three is not a number, control falls through to the four-element read,
        // which fails on the size and logs the warning.
        glm::vec3 rgb;
        if (ReadVec<3>(*j, rgb)) {
            v = glm::vec4(rgb, 1.f);
            return;
        }
    }
    if (!ReadVec<4>(*j, v)) Bad(name, "a list of 4 numbers");
}

namespace {
// All or nothing: one element refused by the callback leaves the old list in place. An empty array
// succeeds and replaces the defaults with an empty list.
template <class T, class F> bool ReadList(const json& j, std::vector<T>& out, F&& one) {
    if (!j.is_array()) return false;
    std::vector<T> tmp;
    for (auto& e : j) {
        T x{};
        if (!one(e, x)) return false;
        tmp.push_back(x);
    }
    out = std::move(tmp);
    return true;
}
} // namespace

void FieldVisitor::operator()(const char* name, std::vector<int>& v) {
    if (m_mode == Mode::Write) return void((*m_out)[name] = v);
    if (const json* j = Find(name); j && !ReadList(*j, v, [](const json& e, int& x) {
                                        if (!e.is_number_integer()) return false;
                                        x = e.get<int>();
                                        return true;
                                    }))
        Bad(name, "a list of integers");
}
void FieldVisitor::operator()(const char* name, std::vector<float>& v) {
    if (m_mode == Mode::Write) return void((*m_out)[name] = v);
    if (const json* j = Find(name); j && !ReadList(*j, v, [](const json& e, float& x) {
                                        if (!e.is_number()) return false;
                                        x = e.get<float>();
                                        return true;
                                    }))
        Bad(name, "a list of numbers");
}
void FieldVisitor::operator()(const char* name, std::vector<std::string>& v) {
    if (m_mode == Mode::Write) return void((*m_out)[name] = v);
    if (const json* j = Find(name); j && !ReadList(*j, v, [](const json& e, std::string& x) {
                                        if (!e.is_string()) return false;
                                        x = e.get<std::string>();
                                        return true;
                                    }))
        Bad(name, "a list of texts");
}
void FieldVisitor::operator()(const char* name, std::vector<glm::vec3>& v) {
    if (m_mode == Mode::Write) {
        json a = json::array();
        for (auto& x : v)
            a.push_back(WriteVec<3>(x));
        (*m_out)[name] = a;
        return;
    }
    if (const json* j = Find(name);
        j && !ReadList(*j, v, [](const json& e, glm::vec3& x) { return ReadVec<3>(e, x); }))
        Bad(name, "a list of 3-number lists");
}
void FieldVisitor::operator()(const char* name, std::vector<glm::vec4>& v) {
    if (m_mode == Mode::Write) {
        json a = json::array();
        for (auto& x : v)
            a.push_back(WriteVec<4>(x));
        (*m_out)[name] = a;
        return;
    }
    if (const json* j = Find(name); j && !ReadList(*j, v, [](const json& e, glm::vec4& x) {
                                        // An entry may leave out alpha here as well: [1, 0, 0]
                                        // becomes (1, 0, 0, 1).
                                        if (e.is_array() && e.size() == 3) {
                                            glm::vec3 rgb;
                                            if (!ReadVec<3>(e, rgb)) return false;
                                            x = glm::vec4(rgb, 1.f);
                                            return true;
                                        }
                                        return ReadVec<4>(e, x);
                                    }))
        Bad(name, "a list of colours");
}

// A reference that was not set is skipped and keeps its current target. An empty path means the
// root itself. When no child matches, the null target is still handed on after the warning, so an
// old target does not linger.
void FieldVisitor::Resolve(RefField& f) {
    if (!f.m_set) return;
    GameObject* target = f.m_path.empty() ? m_root : (m_root ? m_root->FindChild(f.m_path) : nullptr);
    if (!target && m_root)
        Log::Warn("template " + m_root->GetName() + ": no child at " + f.m_path + " for a reference");
    f.Resolve(target);
}

void FieldVisitor::operator()(const char* name, RefField& v) {
    switch (m_mode) {
    case Mode::Write:
        // An unset reference is left out of the output, because an empty path would read back as a
        // reference to the root.
        if (v.m_set) (*m_out)[name] = v.m_path;
        return;
    case Mode::Resolve:
        Resolve(v);
        return;
    case Mode::Read:
        // An explicit null counts as seen but leaves the field unset, without a warning.
        if (const json* j = Find(name)) {
            if (j->is_string()) {
                v.m_path = j->get<std::string>();
                v.m_set = true;
                // Tells the caller that instances need a resolve pass; it stays false when no
                // reference was given.
                m_readReference = true;
            } else if (!j->is_null()) {
                Bad(name, "a child path");
            }
        }
        return;
    }
}

void FieldVisitor::operator()(const char* name, std::vector<ObjectRef>& v) {
    switch (m_mode) {
    case Mode::Write: {
        json a = json::array();
        for (auto& r : v)
            a.push_back(r.Path());
        (*m_out)[name] = a;
        return;
    }
    case Mode::Resolve:
        for (auto& r : v)
            Resolve(r);
        return;
    case Mode::Read:
        if (const json* j = Find(name)) {
            // Anything but an array keeps the existing list; an array replaces it whole.
            if (!j->is_array()) return Bad(name, "a list of child paths");
            std::vector<ObjectRef> out;
            for (auto& e : *j) {
                ObjectRef r;
                // An entry that is not a string still takes its place as an unset reference, so
                // positions match the JSON: ["a", null, "b"] gives three references with the
                // middle one unset.
                if (e.is_string()) {
                    r.m_path = e.get<std::string>();
                    r.m_set = true;
                    m_readReference = true;
                }
                out.push_back(std::move(r));
            }
            v = std::move(out);
        }
        return;
    }
}

} // namespace engine
