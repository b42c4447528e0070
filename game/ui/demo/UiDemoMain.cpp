#include "game/shell/GlobalFunc.h"
#include "game/ui/Window.h"
#include "game/ui/demo/LookHarness.h"

namespace {

// The look test: a title, a button, a toggle, a filled ring and text in three scripts.
class UIDemoWnd : public TernGames::Window<UIDemoWnd> {
public:
    static TernGames::WindowTemplateAttribute WindowTemplate() { return {"UIDemoWnd"}; }
};

} // namespace

// ui_demo [--screenshot FILE] [--size WxH]: shows the demo window, or writes it to a PNG.
int main(int argc, char** argv) {
    return look::RunLook(argc, argv, [](look::Run&) { TernGames::GlobalFunc::OpenWnd<UIDemoWnd>(); });
}
