#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace TernGames {

class SelectPlayerBtn;

// The song list's strip of character toggles. Given a button template it makes one toggle per character
// of the character table (name, colour, a lock on characters not owned yet); then it collects every
// SelectPlayerBtn below it.
class SelectPlayer : public engine::Component {
public:
    std::string m_btnTemplate;   // "UI/Item/SelectPlayerBtn"; empty: the buttons are in the template
    engine::ObjectRef m_content; // where made buttons go (this object by default)

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    // Each toggle's face shows the first letter of its character's name in the current language.
    void RefreshInitials();

    // Switches on the toggle of the character in use (which loads it and sends "ChangePlayer"); one that
    // is on already selects again, so a character destroyed meanwhile comes back.
    void CheckUsedPlayer();
    const std::vector<engine::Ref<SelectPlayerBtn>>& Buttons() const { return m_selectPlayerBtns; }
    SelectPlayerBtn* ButtonFor(int playerId) const;

private:
    void MakeButtons();
    std::vector<engine::Ref<SelectPlayerBtn>> m_selectPlayerBtns;
};

} // namespace TernGames
