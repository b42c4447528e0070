#pragma once
#include <functional>
#include <string>

namespace TernGames {

// Where game data reaches subsystems that sit above it or are not built yet. Each hook has a default that
// works on its own (tests and tools run with the defaults); the owning subsystem installs the real one at
// start-up. Installing an empty function, or Reset(), returns to the default.
class DataHooks {
public:
    // The game manager's BpmRatio, which scales every song's tempo. Default 1.
    static float BpmRatio();
    static void SetBpmRatio(std::function<float()> hook);

    // The current language name. Default: LanguagesManager's Language.
    static std::string Language();
    static void SetLanguage(std::function<std::string()> hook);

    // The install channel. Default: ChannelDataManager's GetChannel, which assigns one on the first read.
    static std::string Channel();
    static void SetChannel(std::function<std::string()> hook);

    // Adds one to the analytics total of unlocked songs. Default: nothing.
    static void AddSongTotal();
    static void SetAddSongTotal(std::function<void()> hook);

    // The native side of imported songs: "GetPermission1", "newclip", "listcount", "getMusic". Defaults as on
    // a desktop: storage may be read, the music scan finds nothing.
    struct MusicBridge {
        std::function<bool()> GetPermission1;
        std::function<void()> newclip;
        std::function<int()> listcount;
        std::function<std::string(int index)> getMusic;
    };
    static bool GetPermission1();
    static void NewClip();
    static int ListCount();
    static std::string GetMusic(int index);
    static void SetMusicBridge(MusicBridge bridge);

    static void Reset();
};

} // namespace TernGames
