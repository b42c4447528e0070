/*
 * Checks that HitEffect's ring stays visible through a short switch-off, goes when left off, and
 * comes back when switched on late. Each case builds its own world, so no timer or ring state
 * carries over. The resource roots and component registration are set once, before the first
 * prefab is instantiated.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/files/Resources.h"
#include "game/boot/GameBoot.h"
#include "game/level/HitEffect.h"

namespace {

TEST(HitEffectTest, RingHidesOnlyWhenNotSwitchedBackInTime) {
    struct Case {
        const char* name;
        int framesBeforeOn; // 0.02 s each; -1 never switches back
        // At 0.02 s a frame, 2 frames are 0.04 s, inside the 0.065 s limit, and 6 frames are 0.12
        // s, past it.
        bool visible;
    } cases[] = {{"back on within 0.065 s", 2, true}, {"left off", -1, false}, {"back on later", 6, true}};
    engine::Paths::SetResourceRoots(
        {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
    GameBoot::RegisterComponents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto world = std::make_unique<engine::World>();
        world->SetTextLoader([](const std::string& p) { return engine::Resources::LoadText(p); });
        engine::GameObject* go = world->Instantiate("Effect/HitEffect");
        ASSERT_NE(go, nullptr);
        auto* fx = go->GetComponent<HitEffect>();
        ASSERT_NE(fx, nullptr);
        world->RunFrames(1, 0.02);
        engine::GameObject* ring = go->GetTransform().GetChild(0)->GetGameObject();
        fx->SetCircleActive(false);
        if (c.framesBeforeOn >= 0) {
            world->RunFrames(c.framesBeforeOn, 0.02);
            fx->SetCircleActive(true);
        }
        // Another 0.2 s, well past the limit, so a hide still pending would have happened by now.
        world->RunFrames(10, 0.02);
        EXPECT_EQ(ring->ActiveSelf(), c.visible);
        // CircleActive follows the last request.
        EXPECT_EQ(fx->CircleActive(), c.framesBeforeOn >= 0);
    }
}

} // namespace
