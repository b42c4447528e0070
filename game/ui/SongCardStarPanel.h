#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace TernGames {

// A card's best result: three lit stars over their empty slots.
class SongCardStarPanel : public engine::Component {
public:
    std::vector<engine::ObjectRef> m_starEnableArr; // the lit stars

    void Fields(engine::FieldVisitor& v) override { v("m_starEnableArr", m_starEnableArr); }
    // The first num lit stars show, the others hide (num outside 0..3 is held to it).
    void SetStarNum(int num);
    void SetActive(bool active);
    int ShownStars() const;
};

} // namespace TernGames
