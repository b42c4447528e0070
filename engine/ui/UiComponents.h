#pragma once

namespace engine::ui {

// Registers the UI component types by name for templates ("Image", "Text", "Button", ...).
class UiComponents {
public:
    static void RegisterComponents();
};

} // namespace engine::ui
