/*
 * Plays music on one audio source and effects on a ring of further sources, all on the same
 * object; Init() must have made them first. The player's settings go to each source's gain, while
 * fades move the music source's volume, so neither overwrites the other. A preview runs as a loop:
 * TryMusic() starts the fade routine, which swaps the clip and marks it playing, and LateUpdate()
 * starts it again once the end time is passed. Effect names become indexes, and indexes become
 * clips.
 */
#include "game/shell/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/device/Random.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/shell/GameLog.h"
#include "game/shell/SoundClipLoader.h"

namespace TernGameLibs {
namespace {

// The fades move the volume in steps of 0.05 a frame; the comparisons allow for the steps' rounding, so a
// full fade takes 20 frames each way.
constexpr float kFadeStep = 0.05f;
constexpr float kFadeSlack = 1e-4f;

float StoredLevel(const char* key) {
    const float v = engine::Prefs().GetFloat(key, 1.f);
    // NaN fails both comparisons and so gives 1 as well.
    return v >= 0.f && v <= 1.f ? v : 1.f; // an unreadable or out-of-range value plays at full level
}

} // namespace

void SoundManager::Init() {
    engine::GameObject* go = GetGameObject();
    audioSource = go->GetComponent<engine::AudioSource>();
    if (!audioSource) audioSource = go->AddComponent<engine::AudioSource>();
    soundAudioSourceList.clear();
    for (int i = 0; i < soundAudioSourceCnt; ++i)
        soundAudioSourceList.push_back(go->AddComponent<engine::AudioSource>());
    ApplyVolumes();
}

float SoundManager::MusicVolume() {
    return StoredLevel(kMusicVolumeKey);
}

float SoundManager::SoundVolume() {
    return StoredLevel(kSoundVolumeKey);
}

// NaN is caught first because std::clamp would let it through; 1.7 is stored as 1. The new level
// reaches a playing source at once.
void SoundManager::SetMusicVolume(float volume) {
    engine::Prefs().SetFloat(kMusicVolumeKey, std::isnan(volume) ? 1.f : std::clamp(volume, 0.f, 1.f));
    ApplyVolumes();
}

void SoundManager::SetSoundVolume(float volume) {
    engine::Prefs().SetFloat(kSoundVolumeKey, std::isnan(volume) ? 1.f : std::clamp(volume, 0.f, 1.f));
    ApplyVolumes();
}

void SoundManager::ApplyVolumes() {
    if (audioSource) audioSource->SetGain(MusicVolume());
    const float effects = SoundVolume();
    for (engine::AudioSource* channel : soundAudioSourceList)
        if (channel) channel->SetGain(effects);
}

void SoundManager::LateUpdate() {
    if (curTryState != TryState::playing || !trySongData || !audioSource) return;
    // TryMusic() sets the state back to prepare, so this does not fire again on each frame of the
    // fade-out. The restart passes false for looping.
    if (audioSource->GetTime() > tryEndTime) TryMusic(*trySongData, tryStartTime, tryEndTime, false);
}

void SoundManager::PlaySound(const std::string& name) {
    if (soundAudioSourceList.empty()) return;
    // Moves round the ring, so the channel used longest ago is taken: with 3 channels, 2 is
    // followed by 0.
    soundAudioSourceIndex = (soundAudioSourceIndex + 1) % static_cast<int>(soundAudioSourceList.size());
    engine::AudioSource* channel = soundAudioSourceList[static_cast<size_t>(soundAudioSourceIndex)];
    auto clip = GetAudioClip(GetSoundIndex(name));
    channel->SetClip(clip);
    if (!clip) return;
    channel->SetLoop(false);
    channel->Play();
}

void SoundManager::PlayMusic(const std::string& name, float time, bool isLoop) {
    // A preview fade left running would swap its clip in over this music or hold its volume down.
    StopFade();
    // Keeps LateUpdate() from comparing this music's position with the preview's end time and
    // bringing the preview back.
    curTryState = TryState::close;
    if (!audioSource) return;
    auto clip = SoundClipLoader::Load(name);
    audioSource->SetClip(clip);
    if (!clip) return;
    audioSource->SetTime(time);
    audioSource->SetLoop(isLoop);
    audioSource->Play();
}

void SoundManager::PlayMusicDIY(bool loop, float startTime) {
    StopFade();
    curTryState = TryState::close;
    // Fetched anew on each call, so a changed imported song is picked up. With none, the source is
    // left without a clip.
    audioDIY = SoundClipLoader::LoadDIY();
    if (!audioSource) return;
    audioSource->SetClip(audioDIY);
    if (!audioDIY) return;
    audioSource->SetTime(startTime);
    audioSource->SetLoop(loop);
    audioSource->Play();
}

void SoundManager::StopMusic() {
    if (audioSource && audioSource->GetClip()) audioSource->Stop();
}

bool SoundManager::GetIsPlaying() const {
    return audioSource && audioSource->IsPlaying();
}

void SoundManager::TryMusic(const TrySong& sData, float time, float endTime, bool isLoop) {
    curTryState = TryState::prepare;
    // Unlike StopFade(), this leaves the volume where it is: a new preview requested at 0.4 fades
    // out in 8 more frames instead of jumping to full first.
    if (fadePlaySong) {
        StopRoutine(fadePlaySong);
        fadePlaySong = {};
    }
    tryStartTime = time;
    tryEndTime = endTime;
    trySongData = sData;
    fadePlaySong = StartRoutine(FadePlaySong(sData.File, time, isLoop));
}

void SoundManager::StopTryMusic() {
    curTryState = TryState::close;
    trySongData.reset();
    StopFade();
    // Stopped mid-fade the volume would stay wherever the fade had got to.
    if (audioSource) audioSource->SetVolume(1.0f);
    // Comes after the fade is stopped, since a running fade would go on to load its clip and play
    // it.
    StopMusic();
}

// Without a running fade this does nothing, so callers may use it freely; with one, it also undoes
// the lowered volume.
void SoundManager::StopFade() {
    if (!fadePlaySong) return;
    StopRoutine(fadePlaySong);
    fadePlaySong = {};
    if (audioSource) audioSource->SetVolume(1.0f);
}

// Takes the file name by value because the routine outlives the call that started it. A source
// already at volume 0 skips the first loop and swaps clips at once.
engine::Routine SoundManager::FadePlaySong(std::string file, float startTime, bool isLoop) {
    while (audioSource->GetVolume() > kFadeSlack) {
        audioSource->SetVolume(audioSource->GetVolume() - kFadeStep);
        co_await engine::NextFrame();
    }
    // Sets the exact end value, as the repeated steps may stop slightly off it.
    audioSource->SetVolume(0.0f);
    auto clip = SoundClipLoader::Load(file);
    audioSource->SetClip(clip);
    if (clip) {
        audioSource->SetTime(startTime);
        audioSource->SetLoop(isLoop);
        audioSource->Play();
    }
    // Set only after the swap, so LateUpdate() does not measure the old song against the new end
    // time. From here the end time is watched during the fade-in too.
    curTryState = TryState::playing;
    while (audioSource->GetVolume() < 1.0f - kFadeSlack) {
        audioSource->SetVolume(audioSource->GetVolume() + kFadeStep);
        co_await engine::NextFrame();
    }
    audioSource->SetVolume(1.0f);
    // Clears its own handle, so a later StopFade() sees that no fade is running.
    fadePlaySong = {};
}

// Gives an empty vector, not sampleSize zeros, while no music plays, so callers must accept a
// short result.
std::vector<float> SoundManager::GetSpectrumData(int sampleSize) const {
    if (!GetIsPlaying()) return {};
    return audioSource->GetSpectrumData(sampleSize, 0, engine::FftWindow::BlackmanHarris);
}

// A name found once keeps its index. A failure returns -1 and is not stored here, so the loader is
// asked again next time.
int SoundManager::GetSoundIndex(const std::string& name) {
    if (name.empty()) return -1;
    if (auto it = mSoundIndexMap.find(name); it != mSoundIndexMap.end()) return it->second;
    auto clip = SoundClipLoader::Load(name);
    if (!clip) {
        GameLog::Warn("Fail to found sound: <color=orange>[{0}]</color>", name);
        return -1;
    }
    // Taken before the append, so it is the new clip's own position: the first gets RUNTIME_BASE,
    // the second RUNTIME_BASE + 1. Entries must not be reordered, as the map keeps these numbers.
    int index = RUNTIME_BASE + static_cast<int>(mRuntimeClips.size());
    mSoundIndexMap[name] = index;
    mRuntimeClips.emplace_back(name, std::move(clip));
    return index;
}

// Low indexes are positions in SoundList, and those from RUNTIME_BASE up are clips loaded by name;
// an index in neither range gives null.
std::shared_ptr<const engine::AudioClip> SoundManager::GetAudioClip(int index) {
    if (index < 0) return nullptr;
    if (index < static_cast<int>(SoundList.size())) {
        const SoundCue& cue = SoundList[static_cast<size_t>(index)];
        if (cue.Sounds.empty()) {
            GameLog::Warn("Sound cue " + cue.Name + " has no clips");
            return nullptr;
        }
        // Picked on each call, so one cue can sound different each time. The clip may be null,
        // which PlaySound() allows for.
        return cue.Sounds[static_cast<size_t>(
            engine::Random::Shared().Range(0, static_cast<int>(cue.Sounds.size())))];
    }
    // Below RUNTIME_BASE this wraps to a huge value, so it is used only after the check that
    // follows.
    size_t runtime = static_cast<size_t>(index - RUNTIME_BASE);
    if (index < RUNTIME_BASE || runtime >= mRuntimeClips.size()) return nullptr;
    return mRuntimeClips[runtime].Clip();
}

} // namespace TernGameLibs
