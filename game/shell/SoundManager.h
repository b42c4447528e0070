#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Routine.h"
#include "game/shell/AudioClipInfo.h"
#include "game/shell/SceneSingleton.h"
#include "game/shell/SoundCue.h"
#include "game/shell/SoundTagType.h"
#include "game/shell/TryState.h"

namespace TernGameLibs {

// The game's one audio player: a music channel (the level's song, the song list's song, previews with a
// cross-fade) and three effect channels used in turn, with sounds addressed by name and loaded on first use.
class SoundManager : public SceneSingleton<SoundManager> {
public:
    // The song and audio of a preview, or of the song-list download it waits for.
    struct TrySong {
        int SongId = 0;
        std::string File;
    };

    static constexpr int RUNTIME_BASE = 65536;
    // The player's levels (0..1, default 1), kept in the preference store.
    static constexpr const char* kMusicVolumeKey = "MusicVolume";
    static constexpr const char* kSoundVolumeKey = "SoundVolume";

    engine::AudioSource* audioSource = nullptr;
    std::vector<SoundCue> SoundList;
    std::vector<AudioClipInfo> mRuntimeClips;
    std::map<std::string, int> mSoundIndexMap;
    int soundAudioSourceCnt = 3;
    std::vector<engine::AudioSource*> soundAudioSourceList;
    int soundAudioSourceIndex = 0;
    engine::RoutineHandle fadePlaySong;
    float tryStartTime = 0;
    float tryEndTime = 0;
    std::optional<TrySong> trySongData;
    TryState curTryState = TryState::close;
    std::shared_ptr<const engine::AudioClip> audioDIY;

    void Init() override;
    // The preview's end is checked after the frame's routines, so a restarted fade starts its count on the
    // next frame like one asked for between frames.
    void LateUpdate() override;

    void PlaySound(const std::string& name);
    void PlayMusic(const std::string& name, float time, bool isLoop);
    void PlayMusicDIY(bool loop, float startTime);
    void StopMusic();
    bool GetIsPlaying() const;
    void TryMusic(const TrySong& sData, float time, float endTime, bool isLoop);
    void StopTryMusic();
    void SetTrySongData(std::optional<TrySong> sData) { trySongData = std::move(sData); }
    // Magnitudes of the music's first channel (Blackman-Harris window) while it plays and sampleSize is a
    // power of two; otherwise nothing.
    std::vector<float> GetSpectrumData(int sampleSize) const;

    // The music channel's and the effect channels' levels, heard at once and stored; the preview fades
    // move under them.
    static float MusicVolume();
    static float SoundVolume();
    void SetMusicVolume(float volume);
    void SetSoundVolume(float volume);

    int GetSoundIndex(const std::string& name);
    std::shared_ptr<const engine::AudioClip> GetAudioClip(int index);

private:
    void ApplyVolumes();
    engine::Routine FadePlaySong(std::string file, float startTime, bool isLoop);
    // Stops a running preview fade; the music volume it was moving goes back to full.
    void StopFade();
};

} // namespace TernGameLibs
