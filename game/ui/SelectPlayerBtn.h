#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine::ui {
class Toggle;
}

namespace TernGames {

// One character toggle of the song list: switched on, it brings that character in.
class SelectPlayerBtn : public engine::Component {
public:
    int m_playerId = 0;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::ui::Toggle* Toggle() const { return m_toggle; }
    // Loads the character and tells the song list ("ChangePlayer"); a character the player owns becomes
    // the one in use, so the level runs with it.
    void Select();

private:
    void OnValueChanged(bool on);
    engine::ui::Toggle* m_toggle = nullptr;
};

} // namespace TernGames
