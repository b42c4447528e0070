#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/Delegate.h"

namespace engine {
class World;
class GameObject;
} // namespace engine
class ScriptedSteering;

// Plays the game through its real screens as a player would: answers the tracking-consent question, taps
// the prepare screen when the character is ready, steers with the scripted finger during the run, takes the
// revive offer a few times, and at each settlement writes one JSON line (song_id, stars, coins, revives, result), then taps "next" until
// the asked number of songs is played and quits.
class AutoPlay {
public:
    static constexpr int kMaxRevivesPerSong = 3;
    // Game time one song may take beyond its own length, from the last settlement (or the start) to its
    // settlement; past it the run is stuck.
    static constexpr double kSongLimit = 600.0;

    AutoPlay(engine::World& world, ScriptedSteering& steering, int songs, std::FILE* out = stdout,
             double songLimit = kSongLimit);
    ~AutoPlay();
    AutoPlay(const AutoPlay&) = delete;
    AutoPlay& operator=(const AutoPlay&) = delete;

    // After the songs: back to the song list, open the latency calibration from its settings button, tap
    // along `lateMs` after each beat is heard, write one JSON line with the outcome, close it and quit.
    void Calibrate(double lateMs = 0) {
        m_calibrate = Calibration::Open;
        m_calibrateLateMs = lateMs;
    }

    // Soak mode: after each settlement go back to the song list, write the leak counts there as one JSON
    // line (SoakReport) once the level is gone, and start the next song from a card of the list.
    void SetSoakReport(bool on) { m_soak = on; }
    // Frames on the song list before the counts are taken: the level's unload and the list's slide-in.
    static constexpr int kSoakSettleFrames = 120;

    int SongsPlayed() const { return m_played; }
    // How the tracking-consent question is answered when it comes up (allowed unless told).
    void SetConsentAnswer(bool allow) { m_allowTracking = allow; }
    bool Done() const { return m_done; }
    // A song took longer than its limit: the world was asked to quit with the songs unplayed.
    bool Stuck() const { return m_stuck; }
    // The open windows, bottom first, each after a space: where a stuck run stands.
    static std::string OpenWindows();
    // Every JSON line written, for tests.
    std::function<void(const std::string&)> onLine;

private:
    void OnFrame();
    bool Tap(engine::GameObject* go);
    void Settle();
    // The calibration's turn this frame; false once it is over (or was never asked for).
    bool DriveCalibration();
    // Soak mode on the song list: the counts, then the next song; false when nothing was due.
    bool DriveSoak();
    void StartSongFromList();
    // The settlement's next song could not be loaded (served, and no content server): says so once and
    // goes on with the next song that can be played here. False when there is none.
    bool SkipUnloadableSong();
    void Write(const std::string& line);

    engine::World& m_world;
    ScriptedSteering& m_steering;
    int m_songs;
    std::FILE* m_out;
    engine::Action m_hook;
    int m_played = 0;
    int m_revives = 0;
    int m_wait = 0;              // frames before the next tap
    double m_settlementSince = -1; // game time the settlement screen was first seen
    bool m_settled = false;      // this settlement's line is written
    bool m_done = false;
    bool m_listTapped = false;   // a song was started from the song list
    int m_nextSongId = 0;        // the song the settlement's next button was tapped for, until it plays
    bool m_toldServed = false;   // the terminal was told that served songs need the content server
    bool m_allowTracking = true;
    enum class Calibration { None, Open, Start, Tapping, Close };
    Calibration m_calibrate = Calibration::None;
    double m_calibrateLateMs = 0;
    int m_nextBeat = 0;
    bool m_stuck = false;
    double m_songLimit;
    double m_songSince = -1; // game time the current song's clock started
    double m_songLength = 0; // its chart's length once its run is on
    bool m_soak = false;
    bool m_soakDue = false;  // back to the list after a settlement, counts not yet written
    int m_soakFrames = 0;    // frames on the settled list so far
    int m_soakCard = 1;      // rotates the card the next song starts from (the first start played the first)
};
