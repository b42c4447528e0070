#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Component;
class Transform;

// A reference field of a template: written in JSON as a path of child names from the template's root
// ("flag/qizhi"; "" is the root itself), resolved to the instance's own object after instantiation.
class RefField {
public:
    virtual ~RefField() = default;
    const std::string& Path() const { return m_path; }
    void SetPath(std::string p) { m_path = std::move(p); }
    bool HasPath() const { return m_set; }
    virtual void Resolve(GameObject* target) = 0;

protected:
    friend class FieldVisitor;
    std::string m_path;
    bool m_set = false;
};

// A reference to a scene object in the same template.
class ObjectRef : public RefField {
public:
    GameObject* Get() const { return m_ref.Get(); }
    GameObject* operator->() const { return m_ref.Get(); }
    explicit operator bool() const { return static_cast<bool>(m_ref); }
    void Set(GameObject* o);
    void Resolve(GameObject* target) override { Set(target); }

private:
    Ref<GameObject> m_ref;
};

// A reference to a component of type T on an object in the same template.
template <class T> class ComponentRef : public RefField {
public:
    T* Get() const { return m_ref.Get(); }
    T* operator->() const { return m_ref.Get(); }
    explicit operator bool() const { return static_cast<bool>(m_ref); }
    void Set(T* c) { m_ref.Reset(c); }
    void Resolve(GameObject* target) override;

private:
    Ref<T> m_ref;
};

// Visits the declared fields of a component, either to read them from template JSON or to resolve its
// reference fields on a new instance. Components list their fields once in Fields().
class FieldVisitor {
public:
    enum class Mode { Read, Resolve, Write };

    static FieldVisitor Reader(const nlohmann::json& j, std::string context);
    static FieldVisitor Resolver(GameObject* root);
    static FieldVisitor Writer(nlohmann::json& out);

    Mode GetMode() const { return m_mode; }

    void operator()(const char* name, bool& v);
    void operator()(const char* name, int& v);
    void operator()(const char* name, float& v);
    void operator()(const char* name, double& v);
    void operator()(const char* name, std::string& v);
    void operator()(const char* name, glm::vec2& v);
    void operator()(const char* name, glm::vec3& v);
    void operator()(const char* name, glm::vec4& v);
    void operator()(const char* name, std::vector<int>& v);
    void operator()(const char* name, std::vector<float>& v);
    void operator()(const char* name, std::vector<std::string>& v);
    void operator()(const char* name, std::vector<glm::vec3>& v);
    void operator()(const char* name, std::vector<glm::vec4>& v);
    void operator()(const char* name, RefField& v);
    void operator()(const char* name, std::vector<ObjectRef>& v);
    template <class E>
    requires std::is_enum_v<E>
    void operator()(const char* name, E& v) {
        int i = static_cast<int>(v);
        (*this)(name, i);
        v = static_cast<E>(i);
    }

    // Names read so far; the template loader warns about JSON keys that no field claimed.
    const std::vector<std::string>& Seen() const { return m_seen; }
    // A reference field was set: instances need their references resolved.
    bool ReadReference() const { return m_readReference; }

private:
    FieldVisitor(Mode mode) : m_mode(mode) {}
    const nlohmann::json* Find(const char* name);
    void Bad(const char* name, const char* expected);
    template <class T> void Scalar(const char* name, T& v);
    void Resolve(RefField& f);

    Mode m_mode;
    const nlohmann::json* m_in = nullptr;
    nlohmann::json* m_out = nullptr;
    GameObject* m_root = nullptr;
    std::string m_context;
    std::vector<std::string> m_seen;
    bool m_readReference = false;
};

} // namespace engine
