/*
 * Tests the audio source as a component: once attached to a scene object that is switched off
 * during playback, and once filled from JSON fields through a reader.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "tests/engine/audio/AudioTestClips.h"

namespace engine {
namespace {

TEST(AudioSourceComponent, LivesOnASceneObjectAndFallsSilentWhenItIsDisabled) {
    NullAudioDevice device;
    World world;
    GameObject* go = world.CreateObject("speaker");
    auto* source = go->AddComponent<AudioSource>(device);
    source->SetClip(testing::ConstantClip(0.1f, 44100 * 4));
    source->Play();
    device.Advance(1.0);
    EXPECT_EQ(go->GetComponent<AudioSource>(), source);
    // The clip lasts four seconds and only one has played, so the stop and the rewind to 0 must
    // come from the deactivation, not from reaching the clip's end.
    go->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetTimeSamples(), 0);
}

TEST(AudioSourceComponent, TemplatesSetLoopAndAClampedVolume) {
    AudioSource::RegisterComponents();
    ASSERT_NE(ComponentRegistry::Find("AudioSource"), nullptr);
    NullAudioDevice device;
    AudioSource source(device);
    // 1.5 is above the allowed range; reading back 1.0 shows that values set through fields are
    // limited just as those from the setter are.
    const nlohmann::json fields{{"loop", true}, {"volume", 1.5}};
    auto reader = FieldVisitor::Reader(fields, "test");
    source.Fields(reader);
    EXPECT_TRUE(source.GetLoop());
    EXPECT_EQ(source.GetVolume(), 1.0f);
}

} // namespace
} // namespace engine
