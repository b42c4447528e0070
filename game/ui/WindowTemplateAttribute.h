#pragma once
#include <string>

namespace TernGames {

// Names a window class's template: a window class declares
//   static WindowTemplateAttribute WindowTemplate() { return {"PauseWnd"}; }
struct WindowTemplateAttribute {
    std::string templateName;
    const std::string& TemplateeName() const { return templateName; }
};

} // namespace TernGames
