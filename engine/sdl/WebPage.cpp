/*
 * Runs small pieces of JavaScript on the hosting page to save the data folder and to signal
 * start-up.
 */
#include "engine/sdl/WebPage.h"

#include <emscripten.h>

extern "C" EMSCRIPTEN_KEEPALIVE void tt_sync_data_folder() {
    engine::WebPage::SyncDataFolder();
}

namespace engine {

void WebPage::SyncDataFolder() {
    EM_ASM({
        if (Module.ttSyncing) {
            // FS.syncfs is asynchronous, so requests made during a copy only set a flag, and its
            // callback starts one more run.
            Module.ttSyncAgain = true;
            return;
        }
        Module.ttSyncing = true;
        FS.syncfs(false, function(err) {
            Module.ttSyncing = false;
            if (err) console.error("data: cannot keep the data folder: " + err);
            if (Module.ttSyncAgain) {
                Module.ttSyncAgain = false;
                Module._tt_sync_data_folder();
            }
        });
    });
}

void WebPage::NotifyStarted() {
    EM_ASM({ if (Module.onGameStarted) Module.onGameStarted(); });
}

} // namespace engine
