#pragma once
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace TernGames {

// The phone's conventions on a keyboard. Escape is the back button: it pauses a run, continues from the
// pause screen, leaves the loading or prepare screen, goes from the settlement to the list, and on the song
// list quits once pressed again within a moment. Space or Return taps the screen's main button: tap to
// play, continue, next song. Buttons are tapped through the pointer events, as a finger would.
class DesktopKeys : public engine::Component {
public:
    static constexpr double kQuitConfirmSeconds = 2.0;

    void Update() override;

    // The buttons the keys would tap now; null when the key does nothing here.
    static engine::GameObject* BackButton();
    static engine::GameObject* MainButton();
    // Escape on the song list with nothing over it.
    static bool OnSongList();

private:
    void Tap(engine::GameObject* button);

    bool m_releaseNext = false;
    double m_quitArmedUntil = -1;
};

} // namespace TernGames
