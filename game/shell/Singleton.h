#pragma once
#include <memory>

#include "engine/core/WorldState.h"

namespace TernGameLibs {

// A plain singleton made with its default constructor on first access. The instance belongs to the
// outermost live world (see engine::WorldState), so it goes with that world and the next one makes its own.
template <class T> class Singleton {
public:
    static T& Instance() {
        std::unique_ptr<T>& slot = Slot();
        if (!slot) slot = std::make_unique<T>();
        return *slot;
    }
    static bool HasInstance() { return static_cast<bool>(Slot()); }
    static void DestroyInstance() {
        // Moved out first: a destructor that reaches for the instance finds none rather than a dying one.
        std::unique_ptr<T> dying = std::move(Slot());
        dying.reset();
    }

protected:
    Singleton() = default;

private:
    static std::unique_ptr<T>& Slot() {
        static const char key = 0;
        return engine::WorldState::Current().Cached<std::unique_ptr<T>>(&key,
                                                                       [] { return new std::unique_ptr<T>(); });
    }
};

} // namespace TernGameLibs
