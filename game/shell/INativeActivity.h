#pragma once
#include <string>

namespace TernGames {

// The app activity's methods that game code calls directly, under their native names. Every call answers
// synchronously; a call that fails logs and returns its failure value (-1, empty text or false).
class INativeActivity {
public:
    virtual ~INativeActivity() = default;

    // 1: music scanning is permitted; -1 or 0: not (ask with myRequestPersmission).
    virtual int GetPermission() = 0;
    virtual void myRequestPersmission() = 0;
    // Imported songs may be read from storage.
    virtual bool GetPermission1() = 0;
    // Rescans the device's music files.
    virtual void newclip() = 0;
    // Music files found by the last scan; -1 when the scan failed.
    virtual int listcount() = 0;
    // Full path of music file index (0..listcount()-1); empty when out of range.
    virtual std::string getMusic(int index) = 0;
    virtual bool HasNotch() = 0;
    virtual int GetNotchHeight() = 0;
};

} // namespace TernGames
