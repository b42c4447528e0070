#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine::ui {

// Delivers an event to the handlers of one object, or finds the nearest object up the tree that
// handles it. Handlers destroyed meanwhile are skipped; the list is taken before the first call.
class ExecuteEvents {
public:
    template <class H> static bool CanHandle(const GameObject* go) {
        if (!go || !go->ActiveInHierarchy()) return false;
        for (auto& c : go->Components())
            if (!c->IsDestroyed() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
        return false;
    }
    template <class H> static GameObject* GetEventHandler(GameObject* go) {
        for (Transform* t = go ? &go->GetTransform() : nullptr; t; t = t->GetParent())
            if (CanHandle<H>(t->GetGameObject())) return t->GetGameObject();
        return nullptr;
    }
    template <class H, class F> static bool Execute(GameObject* go, F&& call) {
        if (!CanHandle<H>(go)) return false;
        std::vector<Ref<Component>> targets;
        for (auto& c : go->Components())
            if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
        bool any = false;
        for (auto& r : targets) {
            Component* c = r.Get();
            if (!c || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
            call(*dynamic_cast<H*>(c));
            any = true;
        }
        return any;
    }
    // The nearest handler up the tree gets it; that object, or null when none handled it.
    template <class H, class F> static GameObject* ExecuteHierarchy(GameObject* go, F&& call) {
        GameObject* target = GetEventHandler<H>(go);
        if (target) Execute<H>(target, call);
        return target;
    }
};

} // namespace engine::ui
