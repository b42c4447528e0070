/*
 * Checks how a spectrum becomes bar fills, first through the static functions and then on real
 * images. Spectrum values are summed into bands, either octaves or equal slices, and Fill turns a
 * band's sum into a share from 0 to 1. For the on-screen tests the fixture serves a sine tone
 * through the clip loader and moves the audio device by hand, so that the waver has music to
 * follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/ScopedAudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/shell/MusicWaver.h"
#include "game/shell/SoundClipLoader.h"
#include "game/shell/SoundManager.h"

using TernGameLibs::MusicWaver;

namespace {

TEST(MusicWaverBands, OctaveBandsDoubleFromTheLayoutTheBarCountGives) {
    const MusicWaver::OctaveLayout five = MusicWaver::Octaves(5);
    EXPECT_EQ(five.size, 128);
    EXPECT_EQ(five.width, 4);
    // Each value is its own index, so a band's sum names the indices it covered.
    std::vector<float> spectrum(128);
    for (size_t i = 0; i < spectrum.size(); ++i)
        spectrum[i] = static_cast<float>(i);
    auto sum = [](int from, int to) { return static_cast<float>((from + to) * (to - from + 1) / 2); };
    const std::vector<float> bands = MusicWaver::OctaveBands(spectrum, 5, five.width);
    ASSERT_EQ(bands.size(), 5u);
    // The first band starts at index 3 and takes five.width = 4 values, 3 + 4 + 5 + 6 = 18. Each
    // later band begins right after the one before and is twice as wide, so the fifth ends at
    // index 126 of 128 values.
    EXPECT_FLOAT_EQ(bands[0], sum(3, 6));
    EXPECT_FLOAT_EQ(bands[1], sum(7, 14));
    EXPECT_FLOAT_EQ(bands[2], sum(15, 30));
    EXPECT_FLOAT_EQ(bands[3], sum(31, 62));
    EXPECT_FLOAT_EQ(bands[4], sum(63, 126));

    EXPECT_EQ(MusicWaver::Octaves(11).size, 2048);
    EXPECT_EQ(MusicWaver::Octaves(12).size, 0) << "past 2048 values nothing is drawn";
}

TEST(MusicWaverBands, EqualBandsSumTheLowerHalfInEqualSlices) {
    std::vector<float> spectrum(512, 1.f);
    spectrum[300] = 1000.f; // upper half: never shown
    // The lower 256 values split into 8 slices of 32 ones, so each sum is 32; had the spike been
    // counted, one bar would stand out.
    const std::vector<float> eight = MusicWaver::EqualBands(spectrum, 8);
    ASSERT_EQ(eight.size(), 8u);
    for (float v : eight)
        EXPECT_FLOAT_EQ(v, 32.f);
}

TEST(MusicWaverBands, NoBarsNoSpectrumAndNoScaleNeverDivideByZero) {
    EXPECT_TRUE(MusicWaver::EqualBands(std::vector<float>(512, 1.f), 0).empty());
    EXPECT_TRUE(MusicWaver::OctaveBands(std::vector<float>(128, 1.f), 0, 1).empty());
    const std::vector<float> silent = MusicWaver::EqualBands({}, 8);
    ASSERT_EQ(silent.size(), 8u);
    for (float v : silent)
        EXPECT_EQ(v, 0.f);
    EXPECT_EQ(MusicWaver::Fill(0.5f, 0.f), 0.f);
    EXPECT_EQ(MusicWaver::Fill(std::nanf(""), 10.f), 0.f);
    // ln(-1 + 1) is minus infinity, which has to come out as an empty bar.
    EXPECT_EQ(MusicWaver::Fill(-1.f, 10.f), 0.f);
}

TEST(MusicWaverBands, FillFollowsTheLogOfTheBandAndStaysWithinOne) {
    // size = floor(ln(v + 1) * allSize * 2), fill = 4 * size / allSize.
    EXPECT_FLOAT_EQ(MusicWaver::Fill(0.05f, 10.f), 4.f * std::floor(std::log(1.05f) * 20.f) / 10.f);
    // ln(1.1) * 200 is about 19.06 and floors to 19, so the fill is 4 * 19 / 100 = 0.76.
    EXPECT_FLOAT_EQ(MusicWaver::Fill(0.1f, 100.f), 4.f * std::floor(std::log(1.1f) * 200.f) / 100.f);
    // ln(6) * 20 floors to 35, which would give a fill of 14; the cap brings it down to 1.
    EXPECT_EQ(MusicWaver::Fill(5.f, 10.f), 1.f);
}

// The bars on screen: empty while nothing plays, filled by the music.
class MusicWaverTest : public ::testing::Test {
protected:
    MusicWaverTest() {
        TernGameLibs::SoundClipLoader::SetLoader([](const std::string& name) {
            // Four seconds of a 440 Hz mono sine, served for whatever name is asked for.
            engine::SampleBuffer s(22050 * 4);
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = 0.6f * std::sin(static_cast<float>(i) * 2.f * 3.14159265f * 440.f / 22050.f);
            return engine::AudioClip::Create(name, std::move(s), 1, 22050);
        });
        world = std::make_unique<engine::World>();
        // The manager is a component on an object, so the world has to exist before it is fetched.
        sound = TernGameLibs::SoundManager::Instance();
        engine::GameObject* go = world->CreateObject("Waver");
        for (int i = 0; i < 8; ++i) {
            engine::GameObject* bar = world->CreateObject("Bar", &go->GetTransform());
            bars.push_back(bar->AddComponent<engine::ui::Image>());
            // Starting half full makes the silence test prove that the bars are emptied, not
            // merely that they were never filled.
            bars.back()->SetFillAmount(0.5f);
        }
        waver = go->AddComponent<MusicWaver>();
        waver->mode = 1;
        waver->allSize = 20.f;
        for (auto* b : bars) {
            waver->musicNoteImgs.emplace_back();
            waver->musicNoteImgs.back().Set(b->GetGameObject());
        }
    }
    // Ends the world while the audio device is still in place.
    ~MusicWaverTest() override { world.reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The audio clock moves first, so the world's frame works with the new playback
            // position.
            device.Advance(1.0 / 60.0);
            world->RunFrames(1, 1.0 / 60.0);
        }
    }
    float Total() const {
        float t = 0.f;
        for (auto* b : bars)
            t += b->GetFillAmount();
        return t;
    }

    engine::NullAudioDevice device{44100};
    engine::ScopedAudioDevice useDevice{device};
    std::unique_ptr<engine::World> world;
    TernGameLibs::SoundManager* sound = nullptr;
    MusicWaver* waver = nullptr;
    std::vector<engine::ui::Image*> bars;
};

TEST_F(MusicWaverTest, SilenceEmptiesTheBarsAndMusicFillsThem) {
    Frames(2);
    EXPECT_EQ(Total(), 0.f);
    sound->PlayMusic("tone", 0.f, true);
    Frames(6);
    EXPECT_GT(Total(), 0.f);
    for (auto* b : bars) {
        EXPECT_GE(b->GetFillAmount(), 0.f);
        EXPECT_LE(b->GetFillAmount(), 1.f);
    }
    sound->StopMusic();
    Frames(3);
    EXPECT_EQ(Total(), 0.f);
}

TEST_F(MusicWaverTest, OctaveBarsBeyondTheLargestSpectrumStopDrawing) {
    // Mode 0 draws the octave bands. Eight bars from the fixture and six more entries make 14; the
    // extras repeat the first bar, as only the count matters here.
    waver->mode = 0;
    for (int i = 0; i < 6; ++i) // 14 bars would need 2^14 values
        waver->musicNoteImgs.push_back(waver->musicNoteImgs.front());
    EXPECT_FALSE(waver->DrawOnce());
    waver->musicNoteImgs.clear();
    EXPECT_TRUE(waver->DrawOnce()) << "no bars: nothing to draw, nothing divided";
}

} // namespace
