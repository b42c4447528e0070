#pragma once
#include <memory>

namespace TernGameLibs {

// A plain singleton made with its default constructor on first access and kept for the process.
template <class T> class Singleton {
public:
    static T& Instance() {
        if (!ms_instance) ms_instance = std::make_unique<T>();
        return *ms_instance;
    }
    static bool HasInstance() { return static_cast<bool>(ms_instance); }
    // Tests start from a fresh instance.
    static void DestroyInstance() { ms_instance.reset(); }

protected:
    Singleton() = default;

private:
    static inline std::unique_ptr<T> ms_instance;
};

} // namespace TernGameLibs
