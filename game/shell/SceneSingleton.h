#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include <cxxabi.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/shell/GameLog.h"

namespace TernGameLibs {

std::string DemangledName(const std::type_info& type);
// Expires when the world is destroyed; a later world at the same address gets a new one.

// A singleton that is a component on a scene object surviving scene changes. Instance() finds or makes
// it; a second object carrying T destroys itself. Subclasses put their one-time set-up in Init() and use
// OnSingletonAwake/OnSingletonDestroy instead of Awake/OnDestroy.
template <class T> class SceneSingleton : public engine::Component {
public:
    static T* Instance() {
        engine::World* world = engine::World::Current();
        if (!world) return nullptr;
        // The common case, many times a step: made and initialised already, no lock needed.
        if (T* live = _instance; live && IsInitialized(world)) return live;
        std::lock_guard lock(_lock);
        if (!_instance) {
            if (T* found = world->FindObjectOfType<T>(true)) {
                _instance = found;
                engine::Log::Info("[Singleton] Using instance already created: " +
                                  found->GetGameObject()->GetName());
            } else {
                engine::GameObject* go = world->CreateObject(DemangledName(typeid(T)) + "(Singleton) ");
                go->AddComponent<T>(); // its Awake claims the instance and runs Init
                world->DontDestroyOnLoad(go);
                engine::Log::Info("[Singleton] An instance of " + DemangledName(typeid(T)) +
                                  " is needed in the scene, so '" + go->GetName() +
                                  "' was created with DontDestroyOnLoad.");
            }
        }
        if (_instance && !IsInitialized(world)) {
            MarkInitialized(world);
            _instance->Init();
        }
        return _instance;
    }

    // The live instance without making one (null when there is none).
    static T* TryInstance() { return _instance; }
    static bool HasInstance() { return _instance != nullptr; }

    virtual void Init() {}

protected:
    virtual void OnSingletonAwake() {}
    virtual void OnSingletonDestroy() {}

    void Awake() final {
        engine::World& world = GetWorld();
        {
            std::lock_guard lock(_lock);
            if (!_instance) {
                _instance = static_cast<T*>(this);
            } else if (_instance != this) {
                GameLog::Error("Another instance of " + DemangledName(typeid(T)) +
                               " is already exist! Destroying self...");
                m_rejected = true;
                world.Destroy(GetGameObject());
                return;
            }
        }
        OnSingletonAwake();
        if (!IsInitialized(&world)) {
            world.DontDestroyOnLoad(GetGameObject());
            MarkInitialized(&world);
            Init();
        }
    }

    void OnDestroy() final {
        if (m_rejected) return; // a rejected duplicate never was the instance
        OnSingletonDestroy();
        std::lock_guard lock(_lock);
        if (_instance == this) _instance = nullptr;
    }

    bool IsRejected() const { return m_rejected; }

private:
    // Initialisation is once per world: a process has one, tests make several in turn (often at the
    // address of the last one, hence the serial rather than the pointer).
    static bool IsInitialized(engine::World* w) { return _isInitialized && w && _initWorld == w->Serial(); }
    static void MarkInitialized(engine::World* w) {
        _isInitialized = true;
        _initWorld = w ? w->Serial() : 0;
    }

    static inline T* _instance = nullptr;
    static inline std::recursive_mutex _lock;
    static inline bool _isInitialized = false;
    static inline uint64_t _initWorld = 0;
    bool m_rejected = false;
};

} // namespace TernGameLibs
