#pragma once
#include <string>

namespace TernGameRes {

// Names of the content groups, folders and the version list.
class Const {
public:
    // "" until set; then the build's version label, read from the resources of the world that set it, so
    // it goes with the last world (and after every test).
    static std::string VerCode;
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
    static void SetVerCode(std::string verCode);
    // The content server setting of "LocalData/Config" ("ANDRemoteUrl"; "IOSRemoteUrl" on iOS), "" when
    // there is none.
    static std::string RemoteUrlSetting(bool ios = false);
};

// The version label set for one scope (tests): the one before comes back at its end; worlds come and go
// inside it without touching it.
class ScopedVerCode {
public:
    explicit ScopedVerCode(std::string verCode);
    ~ScopedVerCode();
    ScopedVerCode(const ScopedVerCode&) = delete;
    ScopedVerCode& operator=(const ScopedVerCode&) = delete;

private:
    std::string m_previous;
};

} // namespace TernGameRes
