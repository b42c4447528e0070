#pragma once
#include <climits>
#include <string>

#include "game/shell/GameLog.h"

namespace TernGames {

// The player's profile and the game's settings, each a thin read or write of one preference-store key
// with a fixed default. There is no copy in memory: every read goes to the store, every write is in the
// store at once and durable when the store commits at the end of the frame.
class DataManager {
public:
    static constexpr const char* kIsFirstStart = "is_first_start";
    static constexpr const char* kGameDayofYear = "GameDayofYear";
    static constexpr const char* kIsVIP = "IsVIP";
    static constexpr const char* kUnlockAllSongs = "UnlockAllSongs";
    static constexpr const char* kUnlockAllSkins = "UnlockAllSkins";
    static constexpr const char* kDragSensitive = "DragSensitive";
    static constexpr const char* kCameraXDelay = "CameraXDelay";
    static constexpr const char* kReviveTimes = "ReviveTimes";
    static constexpr const char* kIsFreeRevive = "IsFreeRevive";
    static constexpr const char* kAutoRun = "AutoRun";
    static constexpr const char* kATTResult = "ATTResult";
    static constexpr const char* kCoinCount = "CoinCount";
    static constexpr const char* kDebugLevel = "DebugLevel";
    static constexpr const char* kOtherChannel = "OtherChannel";
    static constexpr const char* kIsNoFirstGame = "is_first_game";
    static constexpr const char* kAudioOffsetMs = "AudioOffsetMs";
    static constexpr const char* kVisualOffsetMs = "VisualOffsetMs";

    // True until the first level has been prepared.
    static bool IsFirstStart();
    static void SetIsFirstStart(bool value);
    // The last day the daily reset ran, as year * 1000 + day of the year.
    static int GameDayofYear();
    static void SetGameDayofYear(int value);
    // Every song and character reads as unlocked. Setting it true sends "VIPRefresh".
    static bool IsVIP();
    static void SetIsVIP(bool value);
    static bool UnlockAllSongs();
    static void SetUnlockAllSongs(bool value);
    static bool UnlockAllSkins();
    static void SetUnlockAllSkins(bool value);
    static float DragSensitive();
    static void SetDragSensitive(float value);
    static float CameraXDelay();
    static void SetCameraXDelay(float value);
    // The player's own output latency beyond what the device reports (headphones, a sound server):
    // milliseconds the music is heard later than the device says. 0 by default.
    static float AudioOffsetMs();
    static void SetAudioOffsetMs(float value);
    // The display's own lag: milliseconds what is drawn is seen late. 0 by default.
    static float VisualOffsetMs();
    static void SetVisualOffsetMs(float value);
    // Revive counter; 0 makes a revive free.
    static float ReviveTimes();
    static void SetReviveTimes(float value);
    static bool IsFreeRevive();
    static void SetIsFreeRevive(bool value);
    static bool AutoRun();
    static void SetAutoRun(bool value);
    static int ATTResult();
    static void SetATTResult(int value);
    // The most coins a profile holds: every addition saturates here, and a stored count beyond it reads
    // as it (with a log line).
    static constexpr int MaxCoins = 999'999'999;
    static int CoinCount();
    static void SetCoinCount(int value);
    // Adds (or with a negative amount takes) coins, saturating at 0 and MaxCoins.
    static void AddCoins(int amount);
    // a + b kept within [lo, hi], without overflow.
    static int SaturatingAdd(int a, int b, int lo, int hi);
    static TernGameLibs::EDebugLevel DebugLevel();
    static void SetDebugLevel(TernGameLibs::EDebugLevel value);
    // The install channel, through the channel manager (which assigns one when none is stored).
    static std::string OtherChannel();
    static void SetChannel(const std::string& channel);
    // Whether the app had been started before this process; settled on the first read in a process.
    static bool IsNoFirstGame();

    // A stored value read as its key's kind: an int stored as a float or as numeric text converts (a float
    // rounds), a value outside [lo, hi] is clamped, each said once in the log; one that is not a number
    // reads as def (the store keeps what it could not read).
    static int ReadInt(const std::string& key, int def, int lo = INT_MIN, int hi = INT_MAX);
    static float ReadFloat(const std::string& key, float def);

    // Tests play a second process over the same store.
    static void ForgetProcessState();
};

} // namespace TernGames
