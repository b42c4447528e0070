#pragma once
#include <cstdint>
#include <string>

namespace TernGameRes {

// Settings of the content-package build.
class ContentPackConfig {
public:
    static inline const std::string ContentPacksFolderName = "ContentPacks";
    static inline const std::string ContentPackSuffix = ""; // packages have no file extension
    static inline const std::string AssetsFolderName = "AssetsPackage";
    static inline const std::string kIsEditorMode = "IsEditorMode";
    static inline const std::string kIsSimulateMode = "IsSimulateMode";

    static std::int32_t mIsEditorMode;   // -1: not yet known
    static std::int32_t mIsSimulateMode; // -1: not yet known

    // True whenever the field is not 0, so also while it is not yet known.
    static bool IsEditorMode() { return mIsEditorMode != 0; }
    static void SetIsEditorMode(bool value);
    static bool IsSimulateMode() { return mIsSimulateMode != 0; }
    static void SetIsSimulateMode(bool value);

    // The process's current folder combined with "ContentPacks", created when missing.
    static std::string ContentPacksBuildOutputPath();
};

} // namespace TernGameRes
