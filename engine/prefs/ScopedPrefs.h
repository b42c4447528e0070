#pragma once
#include <memory>

#include "engine/core/ScopedService.h"
#include "engine/prefs/PreferenceStore.h"

namespace engine {

// A preference store for one scope (tests), in memory unless given one.
class ScopedPrefs : public ScopedCurrent<PreferenceStore, &SetPrefs> {
public:
    explicit ScopedPrefs(std::shared_ptr<PreferenceStore> store = PreferenceStore::InMemory())
        : ScopedCurrent(std::move(store)) {}
};

} // namespace engine
