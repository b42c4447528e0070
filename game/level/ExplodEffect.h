#pragma once
#include "engine/core/Delegate.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

#include "engine/render/ParticleSystem.h"

// The burst on a box or flag: leaves its piece, keeps pace with the runner for a moment, then goes.
class ExplodEffect : public engine::Component {
public:
    engine::ComponentRef<engine::ParticleSystem> m_effect;
    float m_unShowTime = 0.3f;
    engine::Action BeforeDestroyAction;

    void Fields(engine::FieldVisitor& v) override {
        v("m_effect", m_effect);
        v("m_unShowTime", m_unShowTime);
    }
    // Once only: a second contact finds nothing left to explode.
    void Explod();
    bool HasExploded() const { return m_exploded; }
    void OnDestroy() override;

private:
    void FollowRunner();
    engine::Routine RemoveLater();
    bool m_exploded = false;
};
