/*
 * Fills one request record by moving the strings and callbacks into its members, then logs it.
 */
#include "game/resources/DownTask.h"

#include "game/shell/GameLog.h"

namespace TernGameRes {

DownTask::DownTask(std::string url_, std::string path_, std::string tag_, bool download_, ResLoadCallback onload_,
                   ResProgressCallback onProgress_)
    : path(std::move(path_)), tag(std::move(tag_)), url(std::move(url_)), onload(std::move(onload_)),
      onProgress(std::move(onProgress_)), download(download_) {
    // Uses the members, because the parameters have been moved from by now.
    TernGameLibs::GameLog::Info("task " + url + " path " + path + " tag " + tag);
}

} // namespace TernGameRes
