#pragma once
#include <memory>

#include "engine/core/ResetList.h"

namespace TernGameLibs {

// A plain singleton made with its default constructor on first access. It is on the engine's reset list,
// so it goes with the last world (and after every test).
template <class T> class Singleton {
public:
    static T& Instance() {
        if (!ms_instance) {
            ms_instance = std::make_unique<T>();
            engine::ResetList::Add(&DestroyInstance);
        }
        return *ms_instance;
    }
    static bool HasInstance() { return static_cast<bool>(ms_instance); }
    static void DestroyInstance() {
        // Moved out first: a destructor that reaches for the instance finds none rather than a dying one.
        std::unique_ptr<T> dying = std::move(ms_instance);
        dying.reset();
    }

protected:
    Singleton() = default;

private:
    static inline std::unique_ptr<T> ms_instance;
};

} // namespace TernGameLibs
