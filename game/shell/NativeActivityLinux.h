#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/shell/INativeActivity.h"

namespace TernGames {

// The desktop side of the activity: permissions are granted, the screen has no notch, and the music files
// are the *.mp3 files under the user's music folder ($XDG_MUSIC_DIR, else ~/Music), sorted by name.
class NativeActivityLinux : public INativeActivity {
public:
    int GetPermission() override;
    void myRequestPersmission() override;
    bool GetPermission1() override;
    void newclip() override;
    int listcount() override;
    std::string getMusic(int index) override;
    bool HasNotch() override;
    int GetNotchHeight() override;

    // Tests point the scan somewhere else; nullopt returns to the user's music folder.
    void SetMusicFolder(std::optional<std::filesystem::path> folder);
    std::filesystem::path MusicFolder() const;

private:
    std::optional<std::filesystem::path> m_musicFolder;
    std::vector<std::string> m_music;
    bool m_scanned = false;
    bool m_scanFailed = false;
};

} // namespace TernGames
