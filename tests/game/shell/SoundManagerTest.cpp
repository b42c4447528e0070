/*
 * Drives the sound manager with a silent audio device whose clock the tests move by hand, so
 * playback positions and fades can be checked to the frame. A name goes through SoundClipLoader to
 * a clip, and the clip onto a channel: one AudioSource for music and three that effects use in
 * turn. A preview moves from prepare, while the old music fades out, to playing, and back to
 * prepare when its span is over; level music, an imported song or a stop ends it. The last two
 * tests decode real files produced by the build instead of using the fixture's clips.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/ScopedAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Random.h"
#include "engine/files/Paths.h"
#include "game/shell/SoundClipLoader.h"
#include "game/shell/SoundManager.h"

using namespace engine;
using TernGameLibs::SoundClipLoader;
using TernGameLibs::SoundCue;
using TernGameLibs::SoundManager;
using TernGameLibs::TryState;

namespace {

constexpr int kRate = 44100;
constexpr double kFrame = 1.0 / 60;

// A mono clip of constant samples, since only its name and length matter; half a second is 22050
// samples.
std::shared_ptr<AudioClip> Clip(const std::string& name, double seconds) {
    return AudioClip::Create(name, SampleBuffer(static_cast<size_t>(seconds * kRate), 0.25f), 1, kRate);
}

// The music and effect clips by name, counting how often each is asked for.
class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        for (const char* name : {"a", "b", "c", "d"})
            clips[name] = Clip(name, 0.5);
        clips["level"] = Clip("level", 60);
        clips["level2"] = Clip("level2", 60);
        clips["song05"] = Clip("song05", 60);
        // The count goes up before the lookup, so failed requests are counted too. The return type
        // is spelled out because the map holds pointers to non-const clips and the loader gives
        // out const ones.
        SoundClipLoader::SetLoader([this](const std::string& name) -> std::shared_ptr<const AudioClip> {
            ++loads[name];
            auto it = clips.find(name);
            return it == clips.end() ? nullptr : it->second;
        });
        // The order matters: device and loader are ready first, then the world, and last the
        // manager whose object lives in it.
        world = std::make_unique<World>();
        sound = SoundManager::Instance();
    }
    ~SoundManagerTest() override {
        // Ends the world while the device, the clips and the load counters still exist.
        world.reset();
    }

    // One game frame: the audio clock moves with it, as the frame loop drives it.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // One frame is 44100 / 60 = 735 samples. The device moves before the world, so a clip
            // started inside a world frame has not advanced yet when that frame ends.
            device.Advance(kFrame);
            world->RunFrames(1, kFrame);
        }
    }

    std::string MusicName() const {
        // The music channel may hold no clip, which reads as an empty name.
        auto clip = sound->audioSource->GetClip();
        return clip ? clip->GetName() : "";
    }

    NullAudioDevice device{kRate};
    ScopedAudioDevice useDevice{device};
    std::map<std::string, std::shared_ptr<AudioClip>> clips;
    std::map<std::string, int> loads;
    std::unique_ptr<World> world;
    SoundManager* sound = nullptr;
};

} // namespace

TEST_F(SoundManagerTest, CarriesAMusicChannelAndThreeEffectChannelsOnItsObject) {
    ASSERT_NE(sound, nullptr);
    std::vector<AudioSource*> sources;
    sound->GetGameObject()->GetComponents(sources);
    ASSERT_EQ(sources.size(), 4u);
    EXPECT_EQ(sources[0], sound->audioSource);
    // The order on the object is fixed: the music channel first, then the effect channels in the
    // order they are used by index.
    EXPECT_EQ(sound->soundAudioSourceList, (std::vector<AudioSource*>{sources[1], sources[2], sources[3]}));
}

TEST(SoundManagerSetUp, TakesTheAudioSourceAlreadyOnItsObjectAsTheMusicChannel) {
    NullAudioDevice device;
    ScopedAudioDevice useDevice(device);
    {
        World world;
        GameObject* go = world.CreateObject("sound");
        auto* existing = go->AddComponent<AudioSource>();
        auto* sound = go->AddComponent<SoundManager>();
        // The source found on the object becomes the music channel and just three are added, so
        // the total is four here as well.
        EXPECT_EQ(sound->audioSource, existing);
        std::vector<AudioSource*> sources;
        go->GetComponents(sources);
        EXPECT_EQ(sources.size(), 4u);
    }
}

TEST_F(SoundManagerTest, NamesResolveOnceToRuntimeIndicesFromTheBase) {
    // Names are numbered from 65536 in the order of first use, which keeps them clear of the
    // designer cues, whose index is their place in SoundList.
    EXPECT_EQ(sound->GetSoundIndex("a"), 65536);
    EXPECT_EQ(sound->GetSoundIndex("b"), 65537);
    EXPECT_EQ(sound->GetSoundIndex("c"), 65538);
    EXPECT_EQ(sound->GetSoundIndex("a"), 65536);
    // Two lookups of the same name cost one load, because the index is remembered.
    EXPECT_EQ(loads["a"], 1);
    EXPECT_EQ(sound->GetAudioClip(65537)->GetName(), "b");
    // Three names are known by now, so 65539 is the first index not yet given out.
    EXPECT_EQ(sound->GetAudioClip(65539), nullptr);
    EXPECT_EQ(sound->GetAudioClip(-1), nullptr);
    EXPECT_EQ(sound->GetSoundIndex(""), -1);
}

TEST_F(SoundManagerTest, AMissingSoundWarnsAndIsAskedForAgainNextTime) {
    LogCapture log;
    EXPECT_EQ(sound->GetSoundIndex("HitTurntable"), -1);
    // A miss is not stored, so the second call goes to the loader and warns again.
    EXPECT_EQ(sound->GetSoundIndex("HitTurntable"), -1);
    EXPECT_EQ(log.Count("Fail to found sound: <color=orange>[HitTurntable]</color>"), 2u);
    EXPECT_EQ(loads["HitTurntable"], 2);
    EXPECT_TRUE(sound->mSoundIndexMap.empty());
}

TEST_F(SoundManagerTest, EffectsTakeTheChannelsInTurnStartingWithTheSecond) {
    for (const char* name : {"a", "b", "c", "d"})
        sound->PlaySound(name);
    const auto& ch = sound->soundAudioSourceList;
    // Channels 1, 2, 0, 1: the fourth sound cut off the first.
    EXPECT_EQ(ch[1]->GetClip()->GetName(), "d");
    EXPECT_EQ(ch[2]->GetClip()->GetName(), "b");
    EXPECT_EQ(ch[0]->GetClip()->GetName(), "c");
    for (auto* c : ch)
        EXPECT_TRUE(c->IsPlaying());
    // The index advances before use and wraps after three, so it names the channel used last.
    EXPECT_EQ(sound->soundAudioSourceIndex, 1);

    // A sound that cannot be found empties its channel and plays nothing.
    sound->PlaySound("nope");
    // The turn moves on for a missing sound as well: channel 2 was next, and the b on it is cut
    // off.
    EXPECT_EQ(ch[2]->GetClip(), nullptr);
    EXPECT_FALSE(ch[2]->IsPlaying());
    // 40 frames are about 0.67 s, longer than the half-second clips.
    Frames(40);
    EXPECT_FALSE(ch[0]->IsPlaying()); // half-second effects end on their own
}

TEST_F(SoundManagerTest, DesignerCuesPlayOneOfTheirClipsAndAnEmptyCueNothing) {
    SoundCue pair{"pair", {clips["a"], clips["b"]}};
    SoundCue empty{"empty", {}};
    sound->SoundList = {pair, empty, SoundCue{}};
    // A fixed seed makes the draws repeatable, so seeing both clips within 40 tries does not
    // depend on luck.
    Random::Shared().Seed(7);
    std::map<std::string, int> seen;
    for (int i = 0; i < 40; ++i)
        ++seen[sound->GetAudioClip(0)->GetName()];
    EXPECT_GT(seen["a"], 0);
    EXPECT_GT(seen["b"], 0);
    LogCapture log;
    // A cue without clips gives null and a warning instead of a draw from an empty list.
    EXPECT_EQ(sound->GetAudioClip(1), nullptr);
    EXPECT_TRUE(log.Contains("Sound cue empty has no clips"));
    EXPECT_EQ(sound->GetAudioClip(2), nullptr); // the default cue's one empty slot
}

TEST_F(SoundManagerTest, MusicStartsAtTheRunsPlayTimeToTheSampleAndFollowsTheClock) {
    sound->PlayMusic("level", 37.0f, false);
    EXPECT_TRUE(sound->GetIsPlaying());
    // 37 s is sample 37 * 44100 = 1631700. Sixty frames of 735 samples later the position must be
    // exactly 44100 further on, with no rounding drift.
    EXPECT_EQ(sound->audioSource->GetTimeSamples(), 37 * kRate);
    EXPECT_FALSE(sound->audioSource->GetLoop());
    EXPECT_EQ(sound->curTryState, TryState::close);
    Frames(60);
    EXPECT_EQ(sound->audioSource->GetTimeSamples(), 38 * kRate);
    sound->StopMusic();
    EXPECT_FALSE(sound->GetIsPlaying());

    // A clip that is not there leaves the channel empty and silent.
    sound->PlayMusic("missing", 3.0f, true);
    EXPECT_EQ(sound->audioSource->GetClip(), nullptr);
    EXPECT_FALSE(sound->GetIsPlaying());
    sound->StopMusic();
}

TEST_F(SoundManagerTest, ImportedSongPlaysFromItsStartTimeAndIsRemembered) {
    auto diy = Clip("mine", 30);
    SoundClipLoader::SetDIYSource([&] { return diy; });
    sound->PlayMusicDIY(true, 12.5f);
    EXPECT_EQ(sound->audioDIY, diy);
    EXPECT_TRUE(sound->GetIsPlaying());
    EXPECT_TRUE(sound->audioSource->GetLoop());
    EXPECT_DOUBLE_EQ(sound->audioSource->GetTime(), 12.5);

    SoundClipLoader::SetDIYSource({});
    // With the source removed, the song from before is forgotten rather than played again.
    sound->PlayMusicDIY(false, 0);
    EXPECT_EQ(sound->audioDIY, nullptr);
    EXPECT_FALSE(sound->GetIsPlaying());
}

TEST_F(SoundManagerTest, SpectrumOnlyWhileMusicPlaysAndForPowersOfTwo) {
    EXPECT_TRUE(sound->GetSpectrumData(512).empty());
    sound->PlayMusic("level", 1.0f, true);
    Frames(2);
    LogCapture log;
    // 100 is no power of two, so the result is empty even though music is playing.
    EXPECT_TRUE(sound->GetSpectrumData(100).empty());
    EXPECT_TRUE(log.Contains("power of two"));
    EXPECT_EQ(sound->GetSpectrumData(512).size(), 512u);
}

TEST_F(SoundManagerTest, APreviewFadesOutStartsAtItsStartFadesInAndRepeatsItsSpan) {
    sound->PlayMusic("level", 5.0f, true);
    // The preview is to start at 1 s and start over once it has passed 20 s; the final argument
    // makes the first pass loop.
    sound->TryMusic({1005, "song05"}, 1.0f, 20.0f, true);
    EXPECT_EQ(sound->curTryState, TryState::prepare);
    ASSERT_EQ(sound->trySongData->File, "song05");

    // Twenty frames down (the first step as the preview is asked for), then the new clip in the same frame
    // that starts the way back up.
    int frames = 0;
    // The limit of 100 ends the loop if the clip never changes, so the test fails instead of
    // hanging.
    while (MusicName() == "level" && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(MusicName(), "song05");
    EXPECT_EQ(sound->curTryState, TryState::playing);
    // The swap happens in the world's part of the frame, after the device has moved, so the clip
    // still stands exactly at its start.
    EXPECT_DOUBLE_EQ(sound->audioSource->GetTime(), 1.0);
    EXPECT_NEAR(sound->audioSource->GetVolume(), 0.05f, 1e-5);
    EXPECT_TRUE(sound->audioSource->GetLoop());
    // Each step is 1 / 20 = 0.05, so 19 more bring the volume from 0.05 to about 1. Adding up
    // floats leaves a small error, and the frame after that settles on exactly 1.
    Frames(19);
    EXPECT_NEAR(sound->audioSource->GetVolume(), 1.0f, 1e-5);
    Frames(1);
    EXPECT_EQ(sound->audioSource->GetVolume(), 1.0f);

    // Past 20 s the span starts over: a fresh fade-out, then 1 s again, not looping this time.
    for (int i = 0; i < 60 * 25 && sound->curTryState == TryState::playing; ++i)
        Frames(1);
    // From 1 s to 20 s takes about 1140 frames, so the limit of 60 * 25 = 1500 leaves room and is
    // reached only if the span never ends.
    ASSERT_EQ(sound->curTryState, TryState::prepare);
    EXPECT_GT(sound->audioSource->GetTime(), 20.0);
    Frames(19);
    EXPECT_EQ(MusicName(), "song05");
    // The clip's name is the same before and after a restart, so the position tells them apart:
    // still past 20 s after 19 frames, back at 1 s after the twentieth.
    EXPECT_GT(sound->audioSource->GetTime(), 20.0);
    Frames(1);
    EXPECT_EQ(sound->curTryState, TryState::playing);
    EXPECT_DOUBLE_EQ(sound->audioSource->GetTime(), 1.0);
    EXPECT_FALSE(sound->audioSource->GetLoop());
}

TEST_F(SoundManagerTest, LevelMusicStartedDuringAPreviewFadeKeepsItsClipAndFullVolume) {
    sound->PlayMusic("level", 0.0f, true);
    sound->TryMusic({1005, "song05"}, 1.0f, 20.0f, true);
    // Eight frames is in the middle of the fade-out. The 40 frames after PlayMusic would be enough
    // for the rest of the fade and the swap if it were still running.
    Frames(8);
    sound->PlayMusic("level2", 3.0f, false);
    Frames(40);
    EXPECT_EQ(MusicName(), "level2");
    EXPECT_EQ(sound->audioSource->GetVolume(), 1.0f);
    EXPECT_EQ(sound->curTryState, TryState::close);
    // The preview's clip is requested only at the swap, so a preview cancelled before it costs no
    // load.
    EXPECT_EQ(loads["song05"], 0);

    // The same for an imported song.
    auto diy = Clip("mine", 30);
    SoundClipLoader::SetDIYSource([&] { return diy; });
    sound->TryMusic({1005, "song05"}, 1.0f, 20.0f, true);
    Frames(5);
    sound->PlayMusicDIY(false, 0);
    Frames(40);
    EXPECT_EQ(MusicName(), "mine");
    EXPECT_EQ(sound->audioSource->GetVolume(), 1.0f);
}

TEST_F(SoundManagerTest, StoppingAPreviewMidFadePutsTheVolumeBack) {
    sound->PlayMusic("level", 0.0f, true);
    sound->TryMusic({1005, "song05"}, 1.0f, 20.0f, true);
    Frames(6);
    // Seven steps are done by now, one at the request and six in the frames, so the volume is near
    // 1 - 7 * 0.05 = 0.65.
    EXPECT_LT(sound->audioSource->GetVolume(), 0.8f);
    sound->StopTryMusic();
    EXPECT_EQ(sound->curTryState, TryState::close);
    EXPECT_FALSE(sound->trySongData);
    EXPECT_FALSE(sound->GetIsPlaying());
    EXPECT_EQ(sound->audioSource->GetVolume(), 1.0f);
    // Long enough for a fade left running to finish and swap the clip, so the name shows that it
    // was really cancelled.
    Frames(40);
    EXPECT_EQ(MusicName(), "level");
    // The next level song is heard at full volume.
    sound->PlayMusic("level2", 0.0f, false);
    EXPECT_EQ(sound->audioSource->GetVolume(), 1.0f);
}

TEST(SoundClipLoaderBuiltIn, DecodesEffectsFromTheResourcesAndRemembersMisses) {
    const std::filesystem::path generated = std::filesystem::path(TT_BINARY_DIR) / "generated";
    // Without the generated file there is nothing to decode, so the test is skipped rather than
    // failed.
    if (!std::filesystem::exists(generated / "Sounds/SoundFX/settlement_star.mp3"))
        GTEST_SKIP() << "the demo sounds are not generated in this build";
    Paths::SetResourceRoots({generated});
    NullAudioDevice device(48000);
    ScopedAudioDevice useDevice(device);
    auto star = SoundClipLoader::Load("settlement_star");
    ASSERT_NE(star, nullptr);
    // The clip has to report 48000, the rate given to the device here, not the kRate of the other
    // tests.
    EXPECT_EQ(star->GetFrequency(), 48000);
    EXPECT_EQ(SoundClipLoader::Load("settlement_star"), star);
    LogCapture log;
    EXPECT_EQ(SoundClipLoader::Load("HitTurntable"), nullptr);
    EXPECT_EQ(SoundClipLoader::Load("HitTurntable"), nullptr);
    // Two failed loads leave one log entry, because the built-in loader remembers the miss;
    // GetSoundIndex above, by contrast, warns on each call.
    EXPECT_EQ(log.Count("HitTurntable"), 1u);
}

TEST(SoundManagerBuiltIn, SongsKeepTheirRecordsButOnlyThePlayingOneHoldsDecodedMusic) {
    const std::filesystem::path generated = std::filesystem::path(TT_BINARY_DIR) / "generated";
    if (!std::filesystem::exists(generated / "Sounds/Songs/song06.mp3"))
        GTEST_SKIP() << "the demo songs are not generated in this build";
    Paths::SetResourceRoots({generated});
    NullAudioDevice device(kRate);
    ScopedAudioDevice useDevice(device);
    // The byte count is not tied to one world, so only the difference from this starting value is
    // judged.
    const std::int64_t before = AudioClip::DecodedBytes();
    {
        World world;
        SoundManager* sound = SoundManager::Instance();
        // Twice through the six songs, a few seconds of each from the middle, as the song list and levels
        // play them; a single song decoded whole would be over 20 MB.
        std::int64_t most = 0;
        for (int round = 0; round < 2; ++round)
            for (int i = 1; i <= 6; ++i) {
                const std::string name = "song0" + std::to_string(i);
                sound->PlayMusic(name, 20.5f, false);
                ASSERT_TRUE(sound->GetIsPlaying()) << name;
                EXPECT_TRUE(sound->audioSource->GetClip()->IsStreamed()) << name;
                // 20.5 * 44100 is exactly 904050, so the cast loses nothing.
                EXPECT_EQ(sound->audioSource->GetTimeSamples(), static_cast<std::int64_t>(20.5 * kRate));
                for (int f = 0; f < 180; ++f) {
                    device.Advance(kFrame);
                    world.RunFrames(1, kFrame);
                }
                // 180 frames are 3 s, which takes the position from 20.5 to 23.5.
                EXPECT_NEAR(sound->audioSource->GetTime(), 23.5, 0.001) << name;
                EXPECT_EQ(sound->GetSpectrumData(512).size(), 512u);
                // Measured while the song is still playing, so the peak includes the current
                // stream and whatever earlier songs have left behind.
                most = std::max(most, AudioClip::DecodedBytes() - before);
            }
        // The limit is 2097152 bytes, far below one song decoded whole, so a single one kept in
        // full would break it.
        EXPECT_LT(most, 2 << 20);
        // The records stay: the same clip comes back for a name played before.
        EXPECT_EQ(SoundClipLoader::Load("song03"), SoundClipLoader::Load("song03"));
        sound->StopMusic();
    }
    // Once the music has stopped and the world is gone, no decoded bytes from these songs may
    // remain.
    EXPECT_EQ(AudioClip::DecodedBytes(), before);
}
