#pragma once
#include <string>

namespace TernGameRes {

// Names of the content groups, folders and the version list.
class Const {
public:
    static std::string VerCode; // "" until set; then the build's version label
    static inline const std::string AssetDirname = "ShippedFiles";
    static inline const std::string ResTables = "tables";
    static constexpr float WaitForTime = 10.0f;
    static constexpr float StartTimer = 1.0f;
    static inline const std::string RES_GROUP1 = "resources";
    static inline const std::string RES_BASE = "config";

    static std::string RES_VER();      // "-" + VerCode
    static std::string RES_GROUP();    // "game-" + VerCode
    static std::string FILE_VERSION(); // "allver{0}.ver.txt" with RES_VER in place of "{0}"

    // Reads "VerCode" of the built-in "LocalData/Config".
    static void SetVerCode();
    // The content server setting of "LocalData/Config" ("ANDRemoteUrl"; "IOSRemoteUrl" on iOS), "" when
    // there is none.
    static std::string RemoteUrlSetting(bool ios = false);
};

} // namespace TernGameRes
