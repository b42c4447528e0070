#pragma once
#include <memory>

#include "engine/core/World.h"

namespace engine {

// A world's service replaced for one scope (tests): the one it replaced comes back at the end of the
// scope, however it ends. Restoring is skipped when the world went first.
template <class T> class ScopedService {
public:
    ScopedService(World& world, std::shared_ptr<T> service)
        : m_world(&world), m_life(world.LifeToken()), m_service(service) {
        m_previous = world.ExchangeService<T>(std::move(service));
    }
    // Not owned: the caller keeps it alive for the scope.
    ScopedService(World& world, T& service) : ScopedService(world, std::shared_ptr<T>(&service, [](T*) {})) {}
    ~ScopedService() {
        if (!m_life.expired()) m_world->ExchangeService<T>(std::move(m_previous));
    }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

    T& operator*() const { return *m_service; }
    T* operator->() const { return m_service.get(); }
    T* get() const { return m_service.get(); }

private:
    World* m_world;
    std::weak_ptr<const void> m_life;
    std::shared_ptr<T> m_service;
    std::shared_ptr<T> m_previous;
};

} // namespace engine

namespace engine {

// A service replaced for one scope (tests): in the current world when there is one, else for code that
// runs without a world (through Swap, which installs a process-wide one and hands back the previous).
// Either way the previous comes back when the scope ends.
template <class T, T* (*Swap)(T*)> class ScopedCurrent {
public:
    explicit ScopedCurrent(std::shared_ptr<T> service) : m_service(std::move(service)) {
        if (World* w = World::Current())
            m_inWorld = std::make_unique<ScopedService<T>>(*w, m_service);
        else
            m_previous = Swap(m_service.get());
    }
    // Not owned: the caller keeps it alive for the scope.
    explicit ScopedCurrent(T& service) : ScopedCurrent(std::shared_ptr<T>(&service, [](T*) {})) {}
    ~ScopedCurrent() {
        if (m_inWorld)
            m_inWorld.reset();
        else
            Swap(m_previous);
    }
    ScopedCurrent(const ScopedCurrent&) = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

    T& operator*() const { return *m_service; }
    T* operator->() const { return m_service.get(); }
    T* get() const { return m_service.get(); }

private:
    std::shared_ptr<T> m_service;
    std::unique_ptr<ScopedService<T>> m_inWorld;
    T* m_previous = nullptr;
};

} // namespace engine
