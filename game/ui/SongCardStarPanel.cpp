/*
 * Lights the first stars of a card's row, hides the rest and counts those lit.
 */
#include "game/ui/SongCardStarPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace TernGames {

void SongCardStarPanel::SetStarNum(int num) {
    // With three stars, 5 is held to 3 and -1 to 0; num 2 then lights indexes 0 and 1.
    num = std::clamp(num, 0, static_cast<int>(m_starEnableArr.size()));
    for (size_t i = 0; i < m_starEnableArr.size(); ++i)
        if (engine::GameObject* go = m_starEnableArr[i].Get()) go->SetActive(static_cast<int>(i) < num);
}

void SongCardStarPanel::SetActive(bool active) {
    GetGameObject()->SetActive(active);
}

int SongCardStarPanel::ShownStars() const {
    int n = 0;
    for (const auto& r : m_starEnableArr)
        if (r.Get() && r.Get()->ActiveSelf()) ++n;
    return n;
}

} // namespace TernGames
