/*
 * Keeps two process-wide mode flags and works out the build's output folder.
 */
#include "game/resources/ContentPackConfig.h"

#include "game/resources/GameUtility.h"

#include <filesystem>

namespace TernGameRes {

std::int32_t ContentPackConfig::mIsEditorMode = -1;
std::int32_t ContentPackConfig::mIsSimulateMode = -1;

// Stores only 1 or 0, so this setter never brings back the unknown state.
void ContentPackConfig::SetIsEditorMode(bool value) {
    std::int32_t v = value ? 1 : 0;
    if (mIsEditorMode != v) mIsEditorMode = v;
}

void ContentPackConfig::SetIsSimulateMode(bool value) {
    std::int32_t v = value ? 1 : 0;
    if (mIsSimulateMode != v) mIsSimulateMode = v;
}

std::string ContentPackConfig::ContentPacksBuildOutputPath() {
    // With an error code current_path does not throw; on failure cwd is empty and the path is just
    // the relative folder name.
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    std::string path = (cwd / ContentPacksFolderName).string();
    GameUtility::CheckDirAndCreateWhenNeeded(path);
    return path;
}

} // namespace TernGameRes
