#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/core/Component.h"

namespace engine {

// Component types by name, so templates and scene files can create them. A registered type is cloned
// from a prototype when it can be copied (fast instantiation), else made fresh and read again.
class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        uint32_t hooks = 0;
        bool copyable = false;
        // A copy of the prototype, or a fresh default when there is none or the type cannot be copied.
        std::unique_ptr<Component> (*make)(const Component* prototype) = nullptr;
    };

    template <class T> static void Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        Entry e;
        e.name = std::move(name);
        e.hooks = Component::HookMaskOf<T>();
        e.copyable = std::is_copy_constructible_v<T>;
        e.make = &Make<T>;
        Add(std::type_index(typeid(T)), std::move(e));
    }

    static const Entry* Find(std::string_view name);
    static const Entry* Find(std::type_index type);

private:
    template <class T> static std::unique_ptr<Component> Make(const Component* proto) {
        if constexpr (std::is_copy_constructible_v<T>) {
            if (proto) return std::make_unique<T>(static_cast<const T&>(*proto));
        }
        return std::make_unique<T>();
    }
    static void Add(std::type_index type, Entry entry);
};

} // namespace engine
