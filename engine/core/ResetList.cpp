#include "engine/core/ResetList.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace engine {
namespace {
struct List {
    std::mutex mutex;
    std::vector<ResetList::Reset> resets;
};
List& list() {
    static List l;
    return l;
}
} // namespace

void ResetList::Add(Reset reset) {
    if (!reset) return;
    std::lock_guard lock(list().mutex);
    auto& r = list().resets;
    if (std::find(r.begin(), r.end(), reset) == r.end()) r.push_back(reset);
}

bool ResetList::Contains(Reset reset) {
    std::lock_guard lock(list().mutex);
    auto& r = list().resets;
    return std::find(r.begin(), r.end(), reset) != r.end();
}

void ResetList::ClearAll() {
    // Outside the lock: a reset may touch another singleton, which adds itself again and goes next round.
    for (int round = 0; round < 4; ++round) {
        std::vector<Reset> resets;
        {
            std::lock_guard lock(list().mutex);
            resets.swap(list().resets);
        }
        if (resets.empty()) return;
        for (auto it = resets.rbegin(); it != resets.rend(); ++it)
            (*it)();
    }
}

} // namespace engine
