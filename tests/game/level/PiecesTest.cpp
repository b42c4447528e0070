/*
 * Runs the level's pieces in a live world: tiles that sink and rise, a flag that bursts, meshes
 * merged per parent, and drags that steer the runner. The piece tests load PlayScene_1 and make it
 * active first; the steering tests need only the plain fixture. Most checks act once, run a known
 * number of frames at 0.02 s and then read transforms or GameManager's action count, so frame
 * counts here stand for times.
 */
#include "tests/game/level/LevelFixture.h"

#include "engine/input/Input.h"
#include "engine/device/Screen.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/ExplodEffect.h"
#include "game/level/IPlayer.h"
#include "game/level/InputManager.h"
#include "game/level/MergeUtils.h"
#include "game/level/NormalRoad.h"
#include "game/level/RoadManager.h"

namespace {

class PiecesTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        UseSong(120.f);
        gm->InitData();
        world->LoadSceneAsync("PlayScene_1");
        world->RunFrames(1);
        // The unload test counts on this: its tile has to go away together with PlayScene_1.
        world->SetActiveScene(world->GetScene("PlayScene_1"));
    }
};

TEST_F(PiecesTest, ATileSinksDimsAndRisesToThreeQuartersOfItsHeight) {
    gm->ChangeColorRatio = 0.5f;
    engine::GameObject* tile = world->Instantiate("InMap/SoundRoad");
    // Must be set before the first frame, since the sink and rise are measured from the pose taken
    // in Start.
    tile->GetTransform().SetLocalPosition({0.f, 2.f, 5.f});
    world->RunFrames(1); // Start takes the resting pose
    auto* road = tile->GetComponent<NormalRoad>();
    // Read before the step as the reference: the dimming scales the colour channels by
    // ChangeColorRatio and leaves alpha alone.
    glm::vec4 c = road->Renderer()->GetSharedMaterial()->GetColor("_Color");
    road->OnStepOn();
    EXPECT_FALSE(road->m_collider->IsEnabled()) << "each tile counts once";
    glm::vec4 dim = road->Renderer()->GetMaterial()->GetColor("_Color");
    EXPECT_FLOAT_EQ(dim.r, c.r * 0.5f);
    EXPECT_FLOAT_EQ(dim.a, c.a);
    world->RunFrames(5);
    EXPECT_NEAR(tile->GetTransform().GetLocalPosition().y, 2.f - gm->StepDownDis, 1e-4);
    // The cast drops a part frame of the delay; the ten extra frames (0.2 s) cover that and the
    // rise itself. The tile rests at 2 * 0.75 = 1.5.
    world->RunFrames(static_cast<int>(gm->StepUpDelayTime / 0.02f) + 10);
    EXPECT_NEAR(tile->GetTransform().GetLocalPosition().y, 1.5f, 1e-4);
    // A finished animation has to take itself off the list, or it would be stepped for the rest of
    // the level.
    EXPECT_EQ(gm->UpdateActionCount(), 0u);
}

TEST_F(PiecesTest, UnloadingTheLevelMidSinkLeavesACleanStepList) {
    engine::GameObject* tile = world->Instantiate("InMap/SoundRoad");
    world->RunFrames(1);
    tile->GetComponent<NormalRoad>()->OnStepOn();
    world->RunFrames(1);
    // Shows the sink is still under way, so the zero after the unload comes from the cleanup and
    // not from an animation that had already ended.
    EXPECT_EQ(gm->UpdateActionCount(), 1u);
    world->UnloadSceneAsync("PlayScene_1");
    world->RunFrames(2);
    EXPECT_EQ(gm->UpdateActionCount(), 0u);
}

TEST_F(PiecesTest, AFlagBurstsOnce) {
    engine::GameObject* flag = world->Instantiate("InMap/Flag");
    engine::GameObject* cloth = flag->FindChild("flag/qizhi");
    ASSERT_NE(cloth, nullptr);
    auto* effect = cloth->GetComponent<ExplodEffect>();
    effect->Explod();
    effect->Explod();
    EXPECT_TRUE(effect->HasExploded());
    world->RunFrames(30);
    EXPECT_EQ(flag->FindChild("flag/qizhi"), nullptr)
        << "the burst left and went; nothing is left to explode";
}

TEST_F(PiecesTest, MergingMeshesMakesOneCombinedObjectPerParent) {
    engine::GameObject* holder = world->CreateObject("holder");
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* tile = world->Instantiate("InMap/SoundRoad", &holder->GetTransform());
        tile->GetTransform().SetLocalPosition({0.f, 0.f, static_cast<float>(i * 4)});
    }
    engine::GameObject* combined = RoadManager::Instance()->CombineRoad(holder, "SoundRoad");
    ASSERT_NE(combined, nullptr);
    // The children are counted only after a frame has passed, which gives the removal of the
    // source tiles time to take effect.
    world->RunFrames(1);
    EXPECT_EQ(holder->GetTransform().ChildCount(), 1u) << "everything but Combine is gone";
    EXPECT_TRUE(combined->CompareTag("SoundRoad"));
    auto* r = combined->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->GetMesh()->vertices.size(), 0u);
    // The tiles start at z 0, 4 and 8 and reach 1 past their origin. The bound is 9 only if each
    // tile's offset is baked into the merged vertices; without it all three would end at 1.
    EXPECT_NEAR(r->GetMesh()->GetBounds().max.z, 9.f, 1e-3) << "the last tile ends at 8 + 1";
}

class SteeringTest : public LevelFixture {};

TEST_F(SteeringTest, ATenthOfTheScreenMovesTheRunnerOnePointSixUnitsAndTheHandlerFollowsCharacterSwitches) {
    engine::Screen::Set(1080, 1920, 440);
    TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
    PlayerMgr& roster = PlayerMgr::Instance();
    roster.LoadPlayer(3002);
    world->RunFrames(2);
    ASSERT_TRUE(roster.LoadPlayerComplete);
    gm->SetInputDragHandler(); // the input manager starts on the next frame and keeps this handler
    world->RunFrames(1);

    // Gives press, move and release a frame each, so the controller sees the press position before
    // the move and measures the drag from there.
    auto drag = [&](float fromX, float toX) {
        engine::Input::InjectPointer(engine::PointerEvent::Kind::Down, engine::Input::kTouchBase,
                                     {fromX, 500});
        world->RunFrames(1);
        engine::Input::InjectPointer(engine::PointerEvent::Kind::Move, engine::Input::kTouchBase, {toX, 500});
        world->RunFrames(1);
        engine::Input::InjectPointer(engine::PointerEvent::Kind::Up, engine::Input::kTouchBase, {toX, 500});
        world->RunFrames(1);
    };
    float x0 = roster.CurrentPlayer()->GetTransform().GetPosition().x;
    // 108 of 1080 pixels is a tenth of the width, so a full width would be 16 units.
    drag(500, 608);
    EXPECT_NEAR(roster.CurrentPlayer()->GetTransform().GetPosition().x - x0, 1.6f, 1e-3);

    // A new touch elsewhere starts from delta 0: no jump.
    drag(900, 900);
    // Had the last touch's end at 608 been kept as the start, 292 pixels would have moved the
    // runner about 4.3 units.
    EXPECT_NEAR(roster.CurrentPlayer()->GetTransform().GetPosition().x - x0, 1.6f, 1e-3);

    // Switch characters: the handler the controller kept still moves the one in use.
    roster.LoadPlayer(3001);
    world->RunFrames(2);
    ASSERT_TRUE(roster.LoadPlayerComplete);
    // Fetched again because the switch changes the current player; its own x is the new baseline.
    IPlayer* second = roster.CurrentPlayer();
    float x1 = second->GetTransform().GetPosition().x;
    drag(500, 392);
    EXPECT_NEAR(second->GetTransform().GetPosition().x - x1, -1.6f, 1e-3);

    // Input off: movement is ignored.
    TernGameLibs::InputManager::TryInstance()->isInputEnable = false;
    drag(500, 700);
    EXPECT_NEAR(second->GetTransform().GetPosition().x - x1, -1.6f, 1e-3);
}

TEST_F(SteeringTest, TheMouseControllerIgnoresAJumpLongerThanASixthOfTheScreenSquared) {
    engine::Screen::Set(1080, 1920, 440);
    TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Mouse);
    float total = 0;
    auto* input = TernGameLibs::InputManager::Instance();
    // The handler gets the drag as a fraction of the screen width, not in world units: 108 / 1080
    // = 0.1.
    input->dragHandler = [&](float d) { total += d; };
    world->RunFrames(1);
    engine::Input::InjectPointer(engine::PointerEvent::Kind::Down, 0, {100, 100});
    world->RunFrames(1);
    engine::Input::InjectPointer(engine::PointerEvent::Kind::Move, 0, {208, 100});
    world->RunFrames(1);
    EXPECT_NEAR(total, 0.1f, 1e-5);
    // The limit is 1080^2 / 6 = 194400, or about 441 pixels. The first move (108^2 = 11664) is
    // under it; this one (250000) is over and adds nothing.
    engine::Input::InjectPointer(engine::PointerEvent::Kind::Move, 0, {208 + 500, 100}); // 500^2 > 1080^2/6
    world->RunFrames(1);
    EXPECT_NEAR(total, 0.1f, 1e-5);
}

} // namespace
