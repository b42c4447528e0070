#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/StreamBuffer.h"

namespace engine {

// Sums the playing voices into interleaved float frames. Both devices drive it: the SDL device from its audio
// callback, the null device from the game clock. One mutex guards every voice; the game thread only holds it
// for a field update or a position read, the audio thread for one buffer.
class Mixer {
public:
    // One playing slot; owned by an AudioSource, read by the mixer. Touch only under Lock().
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        // A streamed clip's decoded window; set with the clip (a streamed clip without one plays nothing).
        std::unique_ptr<StreamBuffer> stream;
        std::int64_t frame = 0; // next clip frame to mix
        double fraction = 0;    // position between frames when the clip's rate differs from the output's
        bool playing = false;
        bool loop = false;
        float volume = 1;
        // The channel's level under its volume: a player's music or effects setting, apart from the fades
        // that move volume.
        float gain = 1;
        // Gain used at the end of the last buffer; the next buffer ramps from it to volume x gain x listener,
        // so volume changes do not click. Below 0: start at the target (a fresh start has nothing to ramp
        // from).
        float appliedGain = -1;
        std::int64_t mixedSinceSeek = 0; // output frames mixed since the position was last set
    };

    Mixer(int frequency, int channels);

    int GetFrequency() const { return m_frequency; }
    int GetChannels() const { return m_channels; }

    std::unique_lock<std::mutex> Lock() const { return std::unique_lock(m_mutex); }

    std::shared_ptr<Voice> AddVoice();
    void RemoveVoice(const std::shared_ptr<Voice>& voice);

    void SetListenerVolume(float volume);
    float GetListenerVolume() const;

    // Fills `frames` output frames (overwriting `out`) and advances every playing voice.
    void Mix(float* out, int frames);

    // Devices with an output buffer tell the mixer how to read a monotonic clock in seconds and how many
    // frames the device still holds ahead of each buffer it asks for (its latency). The mixer then models
    // the heard output position as a line through the callbacks' times, smoothed over their jitter and
    // restarted after a stall, and answers it to the microsecond between callbacks, never backward and
    // never past what was mixed. Without a clock nothing is pending.
    void SetClock(std::function<double()> clock, int latencyFrames = 0);

    // Under Lock(): the clip frame being heard now (fractional), allowing for mixed frames not yet played.
    double HeardFrame(const Voice& voice) const;
    // Under Lock(): whether what the voice is heard playing comes from its position since the last seek or
    // start (false until the device's pending frames from before it have played out).
    bool IsHeardSinceSeek(const Voice& voice) const;
    // Under Lock(): output frames mixed but not yet heard.
    double PendingFrames() const;
    // Under Lock(): the output frame being heard now.
    double HeardOutputFrame() const;
    // Under Lock(): how fast the heard position moves now, in output frames per second of the clock over the
    // nominal rate (1 without a clock): the device's pace with the model's own small corrections.
    double HeardPace() const;
    // Under Lock(): output frames mixed since the mixer was made.
    std::int64_t GetMixedFrames() const { return m_mixedFrames; }

private:
    void MixVoice(Voice& voice, float* out, int frames, float listener);

    const int m_frequency;
    const int m_channels;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Voice>> m_voices;
    float m_listenerVolume = 1;
    std::int64_t m_mixedFrames = 0;
    std::function<double()> m_clock;
    double m_latencyFrames = 0;
    bool m_anchored = false;
    // Callbacks the model has fitted since it started, up to the point where the steady smoothing takes over.
    static constexpr int kFitCallbacks = 80;
    int m_fitted = 0;
    double m_anchorClock = 0; // the model: output frame m_anchorFrame is heard at m_anchorClock
    double m_anchorFrame = 0;
    double m_heardRate = 0;          // output frames heard per second of the clock
    double m_lineFrame = 0;          // the answer: output frame m_lineFrame at m_anchorClock...
    double m_lineRate = 0;           // ...moving at this many frames per second
    mutable double m_heardFloor = 0; // the last heard position answered, so it never runs backward
};

} // namespace engine
