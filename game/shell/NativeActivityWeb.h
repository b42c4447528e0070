#pragma once
#include <string>

#include "game/shell/INativeActivity.h"

namespace TernGames {

// The browser's side of the activity. A page cannot list the device's music, so there is nothing to
// scan and no imported song to read (the "My songs" group stays empty); the notch is the top safe-area
// inset the page read from CSS env(safe-area-inset-top) and gave to engine::Screen.
class NativeActivityWeb : public INativeActivity {
public:
    int GetPermission() override;
    void myRequestPersmission() override;
    bool GetPermission1() override;
    void newclip() override;
    int listcount() override;
    std::string getMusic(int index) override;
    bool HasNotch() override;
    int GetNotchHeight() override;
};

} // namespace TernGames
