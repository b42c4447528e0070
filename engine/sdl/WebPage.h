#pragma once

namespace engine {

// What the game asks of the page that hosts it in a browser (web/index.html). Only the browser build has
// these; the page's JavaScript lives with them so nothing above the platform code names it.
class WebPage {
public:
    // Copies the data folder on to IndexedDB: one copy at a time, and one more if something changed
    // meanwhile. A failure goes to the console; the next commit tries again.
    static void SyncDataFolder();
    // Tells the page the game is up (it hides its loading bar).
    static void NotifyStarted();
};

} // namespace engine
