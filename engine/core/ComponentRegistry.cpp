/*
 * Holds one process-wide table that maps both a name and a C++ type to the same entry. A mutex
 * guards each access, but the lookups return pointers that outlive the lock, so entries live in a
 * deque and are not erased here.
 */
#include "engine/core/ComponentRegistry.h"

#include <deque>
#include <map>
#include <mutex>

namespace engine {
namespace {
struct Registry {
    std::mutex mutex;
    std::deque<ComponentRegistry::Entry> entries; // stable addresses: components keep their type's name
    std::map<std::string, ComponentRegistry::Entry*, std::less<>> byName;
    std::map<std::type_index, ComponentRegistry::Entry*> byType;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

void ComponentRegistry::Add(std::type_index type, Entry entry) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(entry.name);
    if (it != r.byName.end()) {
        *it->second = std::move(entry); // registering again (another test's set-up) replaces
        // The entry is overwritten in place, so pointers already handed out show the new contents,
        // and the new type key joins the same entry.
        r.byType[type] = it->second;
        return;
    }
    r.entries.push_back(std::move(entry));
    // The argument has been moved from, so the key's name comes from the stored entry.
    Entry* e = &r.entries.back();
    r.byName[e->name] = e;
    r.byType[type] = e;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

} // namespace engine
