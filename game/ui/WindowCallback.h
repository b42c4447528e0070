#pragma once
#include <memory>

#include "engine/core/Delegate.h"
#include "engine/ui/PointerEventData.h"
#include "game/ui/IWindow.h"

namespace TernGames {

// Handlers bound to a window that do nothing once that window is closed (or replaced by a newer
// instance), and that keep it alive while they run: a button handler may close its own window.
template <class W> class WindowCallback {
public:
    static std::shared_ptr<W> Live(const std::weak_ptr<IWindow>& weak) {
        auto w = std::static_pointer_cast<W>(weak.lock());
        return w && w->WndObject() ? w : nullptr;
    }
    static engine::Delegate<void(engine::ui::PointerEventData&)>
    Pointer(W* wnd, void (W::*method)(engine::ui::PointerEventData&)) {
        std::weak_ptr<IWindow> weak = wnd->weak_from_this();
        return engine::Delegate<void(engine::ui::PointerEventData&)>(
            [weak, method](engine::ui::PointerEventData& e) {
                if (auto w = Live(weak)) ((*w).*method)(e);
            });
    }
    static engine::Action Plain(W* wnd, void (W::*method)()) {
        std::weak_ptr<IWindow> weak = wnd->weak_from_this();
        return engine::Action([weak, method] {
            if (auto w = Live(weak)) ((*w).*method)();
        });
    }
};

} // namespace TernGames
