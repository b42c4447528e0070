#pragma once
#include "engine/core/Component.h"

namespace TernGameLibs {

// The scene object that stands for a scene: OnCreate when it is made, OnStart just before its first frame.
class BaseScene : public engine::Component {
public:
    virtual void OnCreate() {}
    virtual void OnStart() {}

    void Awake() override { OnCreate(); }
    void Start() override { OnStart(); }
};

} // namespace TernGameLibs
