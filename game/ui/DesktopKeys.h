#pragma once
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace TernGames {

// The phone's conventions on a keyboard. Escape is the back button: it pauses a run, continues from the
// pause screen, leaves the loading or prepare screen or the calibration, goes from the settlement to the
// list, and on the song list quits once pressed again within a moment. Space or Return taps the screen's
// main button: tap to play, continue, next song, and on the song list the bar's button that plays the
// current song. Up and Down on the song list tap the preview of the song above or below the current one,
// which makes it current, scrolling its card into view. Buttons are tapped through the pointer events, as
// a finger would.
class DesktopKeys : public engine::Component {
public:
    static constexpr double kQuitConfirmSeconds = 2.0;

    void Update() override;

    // The buttons the keys would tap now; null when the key does nothing here.
    static engine::GameObject* BackButton();
    engine::GameObject* MainButton() const;
    // Escape on the song list with nothing over it.
    static bool OnSongList();
    // The same, and neither the calibration nor the consent question open nor a chosen song loading: the
    // list's own keys apply.
    static bool SongListTakesKeys();
    // The list index of the song whose preview Up (-1) or Down (+1) would tap, or -1 for none: the next
    // song that can be previewed, or the first one when the current song is not listed. It counts from
    // the current song, or from the song the keys last previewed while that has not become current yet
    // (still downloading, or its download failed) and nothing else has, so the keys can move past it.
    int NeighbourSong(int direction) const;

private:
    void Tap(engine::GameObject* button);
    void TapPreview(int index);

    bool m_releaseNext = false;
    int m_previewNext = -1; // a card scrolled into view whose preview is tapped on the next frame
    int m_keySong = 0;      // the song the keys previewed last, and the song current at the time
    int m_keyFrom = 0;
    double m_quitArmedUntil = -1;
};

} // namespace TernGames
