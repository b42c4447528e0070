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

// A singleton that is a component on a scene object surviving scene changes. Instance() finds or makes
// it; a second object carrying T destroys itself. Subclasses put their one-time set-up in Init() and use
// OnSingletonAwake/OnSingletonDestroy instead of Awake/OnDestroy.
template <class T> class SceneSingleton : public engine::Component {
public:
    static T* Instance() {
        engine::World* world = engine::World::Current();
        if (!world) return nullptr;
        Held& held = HeldBy(world->State());
        // The common case, many times a step: made and initialised already, no lock needed.
        if (T* live = held.instance; live && held.initialized) return live;
        std::lock_guard lock(_lock);
        if (!held.instance) {
            if (T* found = world->FindObjectOfType<T>(true)) {
                held.instance = found;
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
        if (held.instance && !held.initialized) {
            held.initialized = true;
            held.instance->Init();
        }
        return held.instance;
    }

    // The live instance without making one (null when there is none).
    static T* TryInstance() {
        engine::World* world = engine::World::Current();
        return world ? HeldBy(world->State()).instance : nullptr;
    }
    static bool HasInstance() { return TryInstance() != nullptr; }

    virtual void Init() {}

protected:
    virtual void OnSingletonAwake() {}
    virtual void OnSingletonDestroy() {}

    void Awake() final {
        engine::World& world = GetWorld();
        Held& held = HeldBy(world.State());
        {
            std::lock_guard lock(_lock);
            if (!held.instance) {
                held.instance = static_cast<T*>(this);
            } else if (held.instance != this) {
                GameLog::Error("Another instance of " + DemangledName(typeid(T)) +
                               " is already exist! Destroying self...");
                m_rejected = true;
                world.Destroy(GetGameObject());
                return;
            }
        }
        OnSingletonAwake();
        if (!held.initialized) {
            world.DontDestroyOnLoad(GetGameObject());
            held.initialized = true;
            Init();
        }
    }

    void OnDestroy() final {
        if (m_rejected) return; // a rejected duplicate never was the instance
        OnSingletonDestroy();
        std::lock_guard lock(_lock);
        Held& held = HeldBy(GetWorld().State());
        if (held.instance == this) held.instance = nullptr;
    }

    bool IsRejected() const { return m_rejected; }

private:
    // What the world keeps for T: the instance and whether its Init ran (once per world). It points at
    // an object, so it stays until the world's objects are gone.
    struct Held {
        T* instance = nullptr;
        bool initialized = false;
    };
    static Held& HeldBy(engine::WorldState& store) {
        static const char key = 0;
        return store.Cached<Held>(
            &key, [] { return new Held(); }, engine::WorldState::Lifetime::AfterObjects);
    }

    // A lock, not state: it only orders threads that make the instance at once.
    static inline std::recursive_mutex _lock;
    bool m_rejected = false;
};

} // namespace TernGameLibs
