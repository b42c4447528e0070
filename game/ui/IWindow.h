#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "game/ui/ECanvasLayer.h"
#include "game/ui/WindowStyle.h"

namespace engine {
class GameObject;
}

namespace TernGames {

// What the window manager knows of a window.
class IWindow : public std::enable_shared_from_this<IWindow> {
public:
    virtual ~IWindow() = default;
    virtual engine::GameObject* WndObject() const = 0;
    virtual std::string TemplateName() const = 0;
    virtual bool Visible() const = 0;
    virtual bool CanBeActiveWindow() const = 0;
    virtual bool CloseByClickBackground() const = 0;
    virtual const WindowStyle& WinStyle() const = 0;
    virtual ECanvasLayer CanvasLayer() const = 0;
    virtual engine::GameObject* OwnCanvas() const = 0;
    virtual int PopWndPriority() const = 0;
    virtual bool IsCutOff() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Active() = 0;
    virtual void Deactive() = 0;
    // Negative: this one sorts first (lower layer, lower sort order, earlier sibling).
    virtual int CompareTo(const IWindow* other) const = 0;
    // Its class, for "one entry per window class".
    virtual const std::type_info& WindowType() const = 0;
    // Made in this order; breaks the last ties so sorting is a total order.
    virtual uint64_t Serial() const = 0;
};

} // namespace TernGames
