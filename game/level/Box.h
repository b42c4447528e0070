#pragma once
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

class ExplodEffect;

// A coin box on a tile: pays its coins once and bursts.
class Box : public engine::Component {
public:
    engine::ComponentRef<ExplodEffect> m_explodEffect;
    int32_t GoldNum = 100;

    void Fields(engine::FieldVisitor& v) override {
        v("m_explodEffect", m_explodEffect);
        v("GoldNum", GoldNum);
    }
    void StepOn();

private:
    bool m_paid = false;
};
