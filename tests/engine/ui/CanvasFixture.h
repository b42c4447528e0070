/*
 * Gives the UI tests a fresh world with a canvas, a scaler and an event system before each test,
 * and takes it down afterwards. The helpers build boxes, lay them out and run frames in that
 * world.
 */
#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"

// A world with one scaled canvas (1080x1920 reference) and an event system, on a chosen screen.
class CanvasFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ui::UiComponents::RegisterComponents();
        world = std::make_unique<engine::World>();
        engine::Input::Attach(*world);
        // The screen has the size of the scaler's reference, so one canvas unit is one pixel and
        // tests can use the same numbers for sizes and pointer positions.
        engine::Screen::Set(1080, 1920, 160.f);
        canvasGo = world->CreateObject("Canvas");
        canvas = canvasGo->AddComponent<engine::ui::Canvas>();
        canvasGo->AddComponent<engine::ui::CanvasScaler>();
        canvasGo->AddComponent<engine::ui::EventSystem>();
    }
    void TearDown() override {
        world.reset();
    }
    engine::GameObject* Box(const char* name, engine::GameObject* parent = nullptr,
                            glm::vec2 size = {100, 100}) {
        // A box without a parent goes straight under the canvas.
        engine::GameObject* go = world->CreateObject(name, &(parent ? parent : canvasGo)->GetTransform());
        engine::ui::RectTransform::Of(go)->sizeDelta = size;
        return go;
    }
    engine::ui::RectTransform* Rt(engine::GameObject* go) { return engine::ui::RectTransform::Of(go); }
    void Layout() { engine::ui::CanvasWalker::LayoutAll(*world); }
    // Steps at 60 frames a second, so Frame(600) is ten seconds.
    void Frame(int n = 1) { world->RunFrames(n, 1.0 / 60.0); }

    std::unique_ptr<engine::World> world;
    // Both pointers refer to things owned by the world and are no longer valid once TearDown has
    // reset it.
    engine::GameObject* canvasGo = nullptr;
    engine::ui::Canvas* canvas = nullptr;
};
