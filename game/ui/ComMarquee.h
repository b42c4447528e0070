#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace TernGames {

// Swings a text that is wider than its box back and forth; a text that fits stays put. Re-judged
// whenever the text changes or the box is resized (a card's buttons take more or less room).
class ComMarquee : public engine::Component {
public:
    engine::ComponentRef<engine::ui::Text> graphic;
    engine::ObjectRef likeStateItemParent;
    engine::ObjectRef likeStateItem; // a companion (a favourite toggle) placed after the text
    float padding = 0.f;
    float speed = 1.f; // units per frame
    bool needMove = false;
    float maxDelta = 0.f;
    bool NeedResetGraphic = false;
    glm::vec2 dir{-1.f, 0.f};

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;
    void JudgeNeedMove();

private:
    float TextWidth() const;
    int m_frames = 0;
    std::string m_judgedText;
    float m_judgedWidth = 0.f; // the box's width at the last judgement
    bool m_judged = false;
};

} // namespace TernGames
