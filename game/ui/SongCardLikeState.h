#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/PointerEventData.h"

namespace TernGames {

class SongData;

// A card's favourite heart: a tap flips the song's favourite mark, which is kept in the profile.
class SongCardLikeState : public engine::Component {
public:
    engine::ObjectRef m_enable;  // shown when favourite
    engine::ObjectRef m_disable; // shown otherwise

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    void OnClick(engine::ui::PointerEventData& e);
    void SetLikeState(const std::shared_ptr<SongData>& songData);
    // Locked songs hide the heart: a card bound to one must not show the previous song's mark.
    void SetActive(bool active);
    const std::shared_ptr<SongData>& Song() const { return m_songData; }

private:
    void Refresh();
    std::shared_ptr<SongData> m_songData;
};

} // namespace TernGames
