/*
 * Checks what a source reports and what its device puts out, on a NullAudioDevice whose clock
 * moves when a test calls Advance, so positions can be compared to the exact frame. The usual path
 * is to give the source a clip, set its position or volume, play, advance the device, then read
 * the position or the last output. The later tests cover which device a source made without one
 * gets, and which clip formats are refused.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/ScopedAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/engine/audio/AudioTestClips.h"

namespace engine {
namespace {

using testing::ConstantClip;
using testing::SineClip;

TEST(AudioSource, PositionSetAt37SecondsIsExactAndFollowsTheClock) {
    NullAudioDevice device(44100);
    AudioSource source(device);
    source.SetClip(ConstantClip(0.1f, 60 * 44100));
    source.SetTime(37.0);
    source.Play();
    EXPECT_EQ(source.GetTimeSamples(), 37 * 44100);
    EXPECT_DOUBLE_EQ(source.GetTime(), 37.0);

    // One second of 60 Hz frames, then half a second of 0.02 s physics-sized steps.
    for (int i = 0; i < 60; ++i)
        device.Advance(1.0 / 60);
    // 44100 / 60 is 735 whole frames a step, and 0.02 s is 882, so both loops come out even: 60 *
    // 735 = 44100 and 25 * 882 = 22050.
    EXPECT_EQ(source.GetTimeSamples(), 38 * 44100);
    for (int i = 0; i < 25; ++i)
        device.Advance(0.02);
    EXPECT_EQ(source.GetTimeSamples(), 38 * 44100 + 22050);
    EXPECT_DOUBLE_EQ(source.GetTime(), 38.5);
    // The device's own time counts what was played, 1 + 0.5 s, and not the 37 s the source was
    // moved to.
    EXPECT_DOUBLE_EQ(device.GetOutputTime(), 1.5);
}

TEST(AudioSource, FractionsOfAFrameCarryOverBetweenAdvances) {
    NullAudioDevice device(48000);
    AudioSource source(device);
    source.SetClip(ConstantClip(0.1f, 48000 * 10, 1, 48000));
    source.Play();
    // 1/144 s is 333.33 frames: three of them make exactly 1000.
    for (int i = 0; i < 144; ++i)
        device.Advance(1.0 / 144);
    // Dropping the fraction at each step would end at 144 * 333 = 47952.
    EXPECT_EQ(source.GetTimeSamples(), 48000);
}

TEST(AudioSource, PauseKeepsThePositionStopRewindsAndANewClipStops) {
    NullAudioDevice device;
    AudioSource source(device);
    auto clip = ConstantClip(0.1f, 44100 * 5);
    source.SetClip(clip);
    source.Play();
    device.Advance(1.0);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    // The device runs on for a second while the source is paused, and the position must not follow
    // it.
    device.Advance(1.0);
    EXPECT_EQ(source.GetTimeSamples(), 44100);
    source.Play();
    device.Advance(0.5);
    EXPECT_EQ(source.GetTimeSamples(), 44100 + 22050);

    source.Stop();
    EXPECT_EQ(source.GetTimeSamples(), 0);
    source.Play();
    device.Advance(1.0);
    // Setting the same clip again stops and rewinds too. The second played just before gives the
    // rewind something to undo.
    source.SetClip(clip);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.GetTimeSamples(), 0);
}

TEST(AudioSource, ClipEndStopsAndRewindsUnlessLooping) {
    NullAudioDevice device;
    AudioSource once(device), looped(device);
    once.SetClip(ConstantClip(0.1f, 44100));
    looped.SetClip(ConstantClip(0.1f, 44100));
    looped.SetLoop(true);
    once.Play();
    looped.Play();
    // 1.25 s is 55125 frames, so the looped source is 55125 - 44100 = 11025 frames into its second
    // pass.
    device.Advance(1.25);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_EQ(once.GetTimeSamples(), 0);
    EXPECT_TRUE(looped.IsPlaying());
    EXPECT_EQ(looped.GetTimeSamples(), 11025);
}

TEST(AudioSource, TimeIsClampedToTheClipAndIgnoredWithoutOne) {
    NullAudioDevice device;
    AudioSource source(device);
    source.SetTime(5.0);
    EXPECT_EQ(source.GetTime(), 0.0);
    source.SetClip(ConstantClip(0.1f, 44100 * 2));
    source.SetTime(-3.0);
    EXPECT_EQ(source.GetTimeSamples(), 0);
    // Clamped to 2 * 44100 = 88200, the clip's length, which is one past its last frame.
    source.SetTime(99.0);
    EXPECT_EQ(source.GetTimeSamples(), 88200);
    // Playing from the very end starts over.
    source.Play();
    device.Advance(0.5);
    EXPECT_EQ(source.GetTimeSamples(), 22050);
}

TEST(AudioSource, VolumeIsClampedAndScalesTheOutputWithTheListener) {
    NullAudioDevice device;
    AudioSource source(device);
    source.SetVolume(3.0f);
    EXPECT_EQ(source.GetVolume(), 1.0f);
    source.SetVolume(-1.0f);
    EXPECT_EQ(source.GetVolume(), 0.0f);

    source.SetClip(ConstantClip(0.8f, 44100));
    // Source and listener volumes multiply with the clip's level: 0.8 * 0.5 * 0.5 = 0.2.
    source.SetVolume(0.5f);
    device.SetListenerVolume(0.5f);
    source.Play();
    device.Advance(0.1);
    const auto& out = device.GetLastOutput();
    ASSERT_FALSE(out.empty());
    // A mono clip goes to both output channels.
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_FLOAT_EQ(out[1], 0.2f);
}

TEST(AudioSource, GainScalesUnderTheVolumeAndKeepsApartFromIt) {
    NullAudioDevice device;
    AudioSource source(device);
    source.SetGain(2.0f);
    EXPECT_EQ(source.GetGain(), 1.0f);
    source.SetClip(ConstantClip(0.8f, 44100));
    source.SetGain(0.25f);
    source.SetVolume(0.5f); // a fade moving the volume leaves the gain as it was
    EXPECT_EQ(source.GetGain(), 0.25f);
    source.Play();
    device.Advance(0.1);
    const auto& out = device.GetLastOutput();
    ASSERT_FALSE(out.empty());
    EXPECT_FLOAT_EQ(out[0], 0.1f);
}

TEST(AudioSource, VoicesAddUpAndAVolumeChangeRampsWithoutAJump) {
    NullAudioDevice device;
    AudioSource a(device), b(device);
    a.SetClip(ConstantClip(0.25f, 44100));
    b.SetClip(ConstantClip(0.5f, 44100));
    a.Play();
    b.Play();
    device.Advance(1024.0 / 44100);
    EXPECT_FLOAT_EQ(device.GetLastOutput()[0], 0.75f);

    // The 0.5 that b adds has to fade out within the next 1024 frames. The first sample may lose
    // less than 0.01 of the old 0.75, and the last one holds the 0.25 of a alone.
    b.SetVolume(0.0f);
    device.Advance(1024.0 / 44100);
    const auto& out = device.GetLastOutput();
    // The first frame of the block is still close to the old level, the last one at the new.
    EXPECT_GT(out[0], 0.74f);
    EXPECT_FLOAT_EQ(out[out.size() - 1], 0.25f);
}

TEST(AudioSource, ClipsAtAnotherRateAdvanceInTheirOwnTime) {
    NullAudioDevice device(48000);
    AudioSource source(device);
    source.SetClip(ConstantClip(0.1f, 22050 * 4, 1, 22050));
    source.SetTime(1.0);
    source.Play();
    device.Advance(1.0);
    // A second of output takes 48000 device frames but 22050 clip frames, so the tolerance is one
    // clip frame for the rate conversion.
    EXPECT_NEAR(source.GetTime(), 2.0, 1.0 / 22050);
}

TEST(AudioSource, DevicesMadeCurrentServeNewSources) {
    {
        NullAudioDevice device;
        ScopedAudioDevice use(device);
        // Declared last, so it is destroyed first, while its device and the scope still exist.
        AudioSource source;
        source.SetClip(ConstantClip(0.1f, 44100));
        source.Play();
        device.Advance(0.5);
        EXPECT_EQ(source.GetTimeSamples(), 22050);
    }
    // The scope is over; the fallback takes its place.
    AudioSource orphan;
    orphan.SetClip(ConstantClip(0.1f, 44100));
    orphan.Play();
    EXPECT_TRUE(orphan.IsPlaying());
}

TEST(AudioSource, AWorldsOwnDeviceComesFirstAndGoesWithTheWorld) {
    NullAudioDevice outside;
    ScopedAudioDevice useOutside(outside);
    {
        World world;
        auto own = std::make_unique<NullAudioDevice>();
        // Taken before the move, which leaves own empty. The world holds the device from then on,
        // so raw is used only inside this block.
        NullAudioDevice* raw = own.get();
        world.SetService<AudioDevice>(std::move(own));
        EXPECT_EQ(&AudioDevice::Current(), raw);
        NullAudioDevice scoped;
        {
            ScopedAudioDevice use(scoped);
            EXPECT_EQ(&AudioDevice::Current(), &scoped) << "a scoped device replaces the world's";
        }
        EXPECT_EQ(&AudioDevice::Current(), raw) << "and gives it back";
    }
    EXPECT_EQ(&AudioDevice::Current(), &outside);
}

TEST(AudioClip, UnusableFormatsAreRefusedWithALogLine) {
    LogCapture log;
    // 3 samples do not fill whole stereo frames, 4 do not fill whole three-channel frames, and a
    // rate of 0 gives no length.
    EXPECT_EQ(AudioClip::Create("bad", SampleBuffer(3), 2, 44100), nullptr);
    EXPECT_EQ(AudioClip::Create("bad", SampleBuffer(4), 3, 44100), nullptr);
    EXPECT_EQ(AudioClip::Create("bad", SampleBuffer(4), 1, 0), nullptr);
    EXPECT_EQ(log.Count("unusable format"), 3u);
    auto ok = AudioClip::Create("ok", SampleBuffer(88200), 2, 44100);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetFrames(), 44100);
    EXPECT_DOUBLE_EQ(ok->GetLength(), 1.0);
}

} // namespace
} // namespace engine
