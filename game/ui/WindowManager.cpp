/*
 * Tracks the open windows in one list and the waiting pop-ups in a queue and a ready list per
 * PopListType. Changes to the open list mark its order dirty, and ActiveWindow sorts it only when
 * next asked, then searches from the top. AddPopWnd queues a window with an optional action,
 * ProcessPopWnd trims the queue and notes the overflow in the ready list, and GetPopWnd opens the
 * front one. ReadyPopWndToNormal feeds the overflow back. The lists share ownership of their
 * windows, while callers get plain pointers.
 */
#include "game/ui/WindowManager.h"

#include <algorithm>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/WorldState.h"
#include "engine/ui/Canvas.h"
#include "game/data/UIConstDataManger.h"
#include "game/shell/GameLog.h"

namespace TernGames {
namespace {
// Recursive, so a thread already inside Add or Remove can enter either again without blocking
// itself.
std::recursive_mutex& ListLock() {
    static std::recursive_mutex m;
    return m;
}
// Compares identity, not type or template: two instances of one class are different entries here.
bool Holds(const std::vector<std::shared_ptr<IWindow>>& list, const IWindow* w) {
    return std::any_of(list.begin(), list.end(), [&](auto& e) { return e.get() == w; });
}
// Turns a plain pointer into shared ownership. shared_from_this throws when no shared_ptr owns the
// window; that becomes a logged null, so callers have just one failure to test for.
std::shared_ptr<IWindow> Share(IWindow* w) {
    try {
        return w ? w->shared_from_this() : nullptr;
    } catch (const std::bad_weak_ptr&) {
        // A window made on the stack rather than through its Instance cannot be listed.
        TernGameLibs::GameLog::Error("WindowManager: window " + w->TemplateName() + " has no owner");
        return nullptr;
    }
}
} // namespace

// The lists hold open windows, which hold scene objects: they go with the world.
engine::WorldLocal<bool> WindowManager::IsSortingOrderDirty;

WindowManager::List& WindowManager::AllOpenWindow() {
    static engine::WorldLocal<List> list;
    return *list;
}
std::map<PopListType, WindowManager::List>& WindowManager::PopWindows() {
    static engine::WorldLocal<std::map<PopListType, List>> m;
    return *m;
}
std::map<PopListType, WindowManager::List>& WindowManager::ReadyPopWindows() {
    static engine::WorldLocal<std::map<PopListType, List>> m;
    return *m;
}
std::map<const IWindow*, engine::Action>& WindowManager::popWindEvent() {
    static engine::WorldLocal<std::map<const IWindow*, engine::Action>> m;
    return *m;
}

// Builds a key for each window and compares the keys field by field. The declaration order of
// Key's fields is the sort order, so moving one changes the stacking. For example, layer 1 with
// order 50 sorts before layer 2 with order 0, because order counts only within equal layers.
int WindowManager::Compare(const IWindow* a, const IWindow* b) {
    struct Key {
        int missing = 1;
        int layer = 0;
        int order = 0;
        size_t sibling = 0;
        uint64_t serial = 0;
        auto operator<=>(const Key&) const = default;
    };
    auto keyOf = [](const IWindow* w) {
        Key k;
        // A null window keeps missing = 1 and serial 0, so it sorts behind every window that has
        // its scene objects.
        if (!w) return k;
        k.serial = w->Serial();
        engine::GameObject* go = w->WndObject();
        engine::GameObject* layer = w->OwnCanvas();
        // The serial is already set here, so windows without scene objects still have a fixed
        // order among themselves.
        if (!go || !layer) return k;
        k.missing = 0;
        k.layer = static_cast<int>(w->CanvasLayer());
        if (auto* c = layer->GetComponent<engine::ui::Canvas>()) k.order = c->sortingOrder;
        k.sibling = go->GetTransform().GetSiblingIndex();
        return k;
    };
    const auto ka = keyOf(a), kb = keyOf(b);
    return ka < kb ? -1 : kb < ka ? 1 : 0;
}

// The sort is ascending, so the top-most window sits at the back and the search runs in reverse.
// The result is borrowed from the list: it stays valid only while something owns the window.
IWindow* WindowManager::ActiveWindow() {
    List& all = AllOpenWindow();
    if (IsSortingOrderDirty) {
        std::stable_sort(all.begin(), all.end(),
                         [](auto& a, auto& b) { return Compare(a.get(), b.get()) < 0; });
        IsSortingOrderDirty = false;
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->Visible() && (*it)->CanBeActiveWindow()) return it->get();
    return nullptr;
}

// Makes w the single entry of its type. The shared pointer is taken first, so adding a window that
// is already listed moves it to the end instead of destroying it.
void WindowManager::Add(IWindow* w) {
    auto shared = Share(w);
    if (!shared) return;
    {
        std::lock_guard lock(ListLock());
        // Must come before the push, since the new entry has the same type and would be erased
        // too.
        std::erase_if(AllOpenWindow(), [&](auto& e) { return e->WindowType() == w->WindowType(); });
        AllOpenWindow().push_back(std::move(shared));
    }
    SetSortingOrderDirty();
}

// Only drops the entry; the window's Close is not called.
void WindowManager::Remove(const std::type_info& windowType) {
    std::erase_if(AllOpenWindow(), [&](auto& e) { return e->WindowType() == windowType; });
    SetSortingOrderDirty();
}

// Matches the instance, so removing an old window leaves a newer one of the same type listed.
void WindowManager::Remove(const IWindow* w) {
    {
        std::lock_guard lock(ListLock());
        std::erase_if(AllOpenWindow(), [&](auto& e) { return e.get() == w; });
    }
    SetSortingOrderDirty();
}

void WindowManager::Close(const std::type_info& windowType) {
    // Loops over a copy because Close may change the open list, which would invalidate the
    // iteration. The copy also keeps the window alive during the call.
    for (auto& w : List(AllOpenWindow()))
        if (w->WindowType() == windowType) {
            w->Close();
            return;
        }
}

void WindowManager::CloseAll() {
    for (auto& w : List(AllOpenWindow()))
        w->Close();
    // Drops whatever is still listed, including a window that was added while the others were
    // closing.
    AllOpenWindow().clear();
    SetSortingOrderDirty();
}

void WindowManager::CloseAll(const std::type_info& exceptType) {
    CloseAllExcept(exceptType, false);
}

// Closes from a copy, then rebuilds the list with the kept window alone. If no window has
// exceptType, the list ends up empty. Active runs before the kept window is listed again.
void WindowManager::CloseAllExcept(const std::type_info& exceptType, bool activateKept) {
    std::shared_ptr<IWindow> kept;
    for (auto& w : List(AllOpenWindow())) {
        if (w->WindowType() == exceptType)
            kept = w;
        else
            w->Close();
    }
    AllOpenWindow().clear();
    if (kept) {
        if (activateKept) kept->Active();
        AllOpenWindow().push_back(kept);
    }
    SetSortingOrderDirty();
}

// Matches by type, so a listed window stays open even if noCloseWnds names another instance of its
// class. Null entries are skipped, and an empty vector closes everything. Kept windows retain
// their relative order.
void WindowManager::CloseAll(const std::vector<IWindow*>& noCloseWnds) {
    List kept;
    for (auto& w : List(AllOpenWindow())) {
        const bool keep = std::any_of(noCloseWnds.begin(), noCloseWnds.end(), [&](const IWindow* k) {
            return k && k->WindowType() == w->WindowType();
        });
        if (keep)
            kept.push_back(w);
        else
            w->Close();
    }
    AllOpenWindow() = std::move(kept);
    SetSortingOrderDirty();
}

// Compares template names, so a second instance made from the same template counts as already
// queued.
bool WindowManager::PopWindosContains(const IWindow* window, PopListType popListType) {
    auto it = PopWindows().find(popListType);
    if (it == PopWindows().end() || !window) return false;
    const std::string name = window->TemplateName();
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](auto& w) { return w->TemplateName() == name; });
}

// Negative when w1 goes first: priorities 3 and 7 give -4, so the lower number opens earlier.
int WindowManager::SortPriority(const IWindow* w1, const IWindow* w2) {
    return w1->PopWndPriority() - w2->PopWndPriority();
}

// A duplicate or ownerless window is not queued and its openEvent is dropped, but the queue is
// processed in any case.
void WindowManager::AddPopWnd(IWindow* window, PopListType popListType, engine::Action openEvent) {
    if (window && !PopWindosContains(window, popListType)) {
        if (auto shared = Share(window)) {
            List& queue = PopWindows()[popListType];
            queue.push_back(std::move(shared));
            popWindEvent()[window] = std::move(openEvent);
            // Stable, so windows of equal priority open in the order they were added.
            std::stable_sort(queue.begin(), queue.end(),
                             [](auto& a, auto& b) { return SortPriority(a.get(), b.get()) < 0; });
        }
    }
    ProcessPopWnd(popListType);
}

// Limits the queue in three steps: cut behind the first cut-off window, copy what lies past the
// second place to the ready list, then apply the configured maximum. Both references stay valid
// throughout, as map entries do not move.
void WindowManager::ProcessPopWnd(PopListType popListType) {
    List& ready = ReadyPopWindows()[popListType];
    List& queue = PopWindows()[popListType];
    // Each window goes to the ready list once, however often the queue is processed.
    auto toReady = [&](const std::shared_ptr<IWindow>& w) {
        if (!Holds(ready, w.get())) ready.push_back(w);
    };
    size_t cutOff = queue.size();
    for (size_t i = 0; i < queue.size(); ++i)
        if (queue[i]->IsCutOff()) {
            cutOff = i;
            break;
        }
    // The cut-off window itself stays. With A, B, C, D and B cutting off, C and D move to the
    // ready list and the queue keeps A and B.
    if (cutOff < queue.size()) {
        for (size_t i = cutOff + 1; i < queue.size(); ++i)
            toReady(queue[i]);
        if (cutOff + 1 < queue.size())
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(cutOff + 1), queue.end());
    }
    // These are copied, not moved. With A, B, C, D, no cut-off and a maximum of 3, C and D become
    // ready, then D leaves the queue below while C is in both lists.
    for (size_t i = 2; i < queue.size(); ++i)
        toReady(queue[i]);
    const int max = UIConstDataManger::Instance().MaxPopWndCount();
    // A missing or zero count (no table) would empty every queue: no limit then.
    if (max > 0 && queue.size() > static_cast<size_t>(max)) queue.erase(queue.begin() + max, queue.end());
}

// Opens the front window and then runs its action. The local shared pointer keeps the window alive
// through both calls; afterwards the caller's pointer is good only while another owner holds it.
IWindow* WindowManager::GetPopWnd(PopListType popListType) {
    auto it = PopWindows().find(popListType);
    if (it == PopWindows().end() || it->second.empty()) return nullptr;
    std::shared_ptr<IWindow> w = it->second.front();
    // Taken out before Open, so a nested call made while opening gets the next window, not this
    // one again.
    it->second.erase(it->second.begin());
    w->Open();
    if (auto ev = popWindEvent().find(w.get()); ev != popWindEvent().end()) {
        // Moved out and erased before it runs, so it fires once and may itself queue this window
        // with a new action.
        engine::Action action = std::move(ev->second);
        popWindEvent().erase(ev);
        if (action) action();
    }
    return w.get();
}

// Appends the ready windows behind those still queued, without sorting by priority again, and
// skips any that the queue already holds.
void WindowManager::ReadyPopWndToNormal(PopListType popListType) {
    auto q = PopWindows().find(popListType);
    auto r = ReadyPopWindows().find(popListType);
    if (q == PopWindows().end() || r == ReadyPopWindows().end()) return;
    for (auto& w : r->second)
        if (!Holds(q->second, w.get())) q->second.push_back(w);
    // Only this queue's ready windows: the other queue keeps its own.
    r->second.clear();
    // Has to follow the clear, because it fills the ready list again with windows past the second
    // place.
    ProcessPopWnd(popListType);
}

// Uses find rather than the index operator, so asking about an unused type creates no entry. The
// pointers are borrowed.
std::vector<IWindow*> WindowManager::PopQueue(PopListType t) {
    std::vector<IWindow*> out;
    if (auto it = PopWindows().find(t); it != PopWindows().end())
        for (auto& w : it->second)
            out.push_back(w.get());
    return out;
}

std::vector<IWindow*> WindowManager::ReadyQueue(PopListType t) {
    std::vector<IWindow*> out;
    if (auto it = ReadyPopWindows().find(t); it != ReadyPopWindows().end())
        for (auto& w : it->second)
            out.push_back(w.get());
    return out;
}

// Releases ownership without calling Close on any window.
void WindowManager::Reset() {
    AllOpenWindow().clear();
    PopWindows().clear();
    ReadyPopWindows().clear();
    popWindEvent().clear();
    IsSortingOrderDirty = false;
}

} // namespace TernGames
