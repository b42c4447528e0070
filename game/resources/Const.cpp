/*
 * Builds the names of the content group and version list from one process-wide version label. The
 * label is read from the built-in config on first need, unless it was set explicitly before. A
 * failed read leaves it empty, so the names come out without a version and the next request reads
 * again.
 */
#include "game/resources/Const.h"

#include "engine/files/Resources.h"
#include "engine/net/Url.h"
#include "game/shell/GameLog.h"

#include <nlohmann/json.hpp>

namespace TernGameRes {

using TernGameLibs::GameLog;

std::string Const::VerCode;

void Const::SetVerCode() {
    auto text = engine::Resources::LoadText("LocalData/Config");
    if (!text) {
        GameLog::Error("LocalData/Config not found");
        return;
    }
    // Exceptions are turned off here, so malformed text comes back as a discarded value and must
    // be tested before use.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("VerCode")) {
        GameLog::Error("LocalData/Config has no VerCode");
        return;
    }
    const auto& v = json["VerCode"];
    // A label that is not a string is taken as its JSON text, so the number 12 becomes "12".
    SetVerCode(v.is_string() ? v.get<std::string>() : v.dump());
}

void Const::SetVerCode(std::string verCode) {
    // The build's version, the same for every world of the process: it stays process-wide.
    VerCode = std::move(verCode);
}

ScopedVerCode::ScopedVerCode(std::string verCode) : m_previous(std::move(Const::VerCode)) {
    Const::VerCode = std::move(verCode);
}

ScopedVerCode::~ScopedVerCode() {
    Const::VerCode = std::move(m_previous);
}

std::string Const::RemoteUrlSetting(bool ios) {
    auto text = engine::Resources::LoadText("LocalData/Config");
    if (!text) return {};
    auto json = nlohmann::json::parse(*text, nullptr, false);
    const char* key = ios ? "IOSRemoteUrl" : "ANDRemoteUrl";
    if (json.is_discarded() || !json.is_object() || !json.contains(key) || !json[key].is_string()) return {};
    return json[key].get<std::string>();
}

std::string Const::RES_VER() {
    if (VerCode.empty()) SetVerCode();
    return "-" + VerCode;
}

std::string Const::RES_GROUP() {
    if (VerCode.empty()) SetVerCode();
    return "game-" + VerCode;
}

std::string Const::FILE_VERSION() {
    // With the label "12" this gives "allver-12.ver.txt"; the dash comes from RES_VER.
    return engine::FillUrlTemplate("allver{0}.ver.txt", RES_VER());
}

} // namespace TernGameRes
