#pragma once
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/WorldState.h"
#include "engine/core/Delegate.h"
#include "game/ui/ECanvasLayer.h"
#include "game/ui/IWindow.h"

namespace TernGames {

// The open windows (one entry per window class, sorted by layer, layer order and stacking), which one
// is active, and the two pop-up queues that open queued windows one at a time.
class WindowManager {
public:
    static engine::WorldLocal<bool> IsSortingOrderDirty;

    static void SetSortingOrderDirty() { IsSortingOrderDirty = true; }
    static const std::vector<std::shared_ptr<IWindow>>& AllWindows() { return AllOpenWindow(); }
    // The top-most visible window that may be active; null when none.
    static IWindow* ActiveWindow();

    static void Add(IWindow* w);
    static void Remove(const std::type_info& windowType);
    static void Remove(const IWindow* w);
    static void Close(const std::type_info& windowType);
    static void CloseAll();
    static void CloseAll(const std::type_info& exceptType);
    template <class T> static void CloseAll() { CloseAllExcept(typeid(T), true); }
    static void CloseAll(const std::vector<IWindow*>& noCloseWnds);
    template <class T> static T* GetWindow() {
        for (auto& w : AllOpenWindow())
            if (w->WindowType() == typeid(T)) return static_cast<T*>(w.get());
        return nullptr;
    }

    static bool PopWindosContains(const IWindow* window, PopListType popListType);
    static void AddPopWnd(IWindow* window, PopListType popListType, engine::Action openEvent = {});
    static IWindow* GetPopWnd(PopListType popListType);
    static void ReadyPopWndToNormal(PopListType popListType);

    // A total order: windows without a scene object or layer last, then by layer, the layer's sort order,
    // sibling index and finally creation order. Negative when a sorts first.
    static int Compare(const IWindow* a, const IWindow* b);

    // What the queues hold (tests and diagnostics).
    static std::vector<IWindow*> PopQueue(PopListType popListType);
    static std::vector<IWindow*> ReadyQueue(PopListType popListType);
    // Forgets every window and queue (tests start clean).
    static void Reset();

private:
    using List = std::vector<std::shared_ptr<IWindow>>;
    static List& AllOpenWindow();
    static std::map<PopListType, List>& PopWindows();
    static std::map<PopListType, List>& ReadyPopWindows();
    static std::map<const IWindow*, engine::Action>& popWindEvent();
    static void ProcessPopWnd(PopListType popListType);
    static int SortPriority(const IWindow* w1, const IWindow* w2);
    static void CloseAllExcept(const std::type_info& exceptType, bool activateKept);
};

} // namespace TernGames
