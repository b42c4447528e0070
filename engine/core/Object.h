#pragma once
#include <memory>
#include <string>

namespace engine {

// Base of everything that lives in a scene (objects and components). The life token is what weak handles
// and bound delegates watch: it expires the moment the object is really destroyed.
class Object {
public:
    Object() = default;
    // Copies (template prototypes cloned into instances) get a life of their own.
    Object(const Object& other) : m_name(other.m_name) {}
    Object& operator=(const Object& other) {
        m_name = other.m_name;
        return *this;
    }
    virtual ~Object() = default;

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // Created on first use: most objects never hand out a handle.
    std::weak_ptr<void> LifeToken() const {
        if (!m_life) m_life = std::make_shared<char>(0);
        return m_life;
    }

protected:
    // Called when the object is really destroyed: every handle and bound delegate reads as gone from now on.
    void EndLife() { m_life.reset(); }

    std::string m_name;

private:
    mutable std::shared_ptr<char> m_life;
};

} // namespace engine
