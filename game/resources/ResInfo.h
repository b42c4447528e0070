#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/resources/ResState.h"

namespace TernGameRes {

// One file entry of a group: where its current copy is loaded from and what it should be.
class ResInfo {
public:
    std::string FileName;              // last element of PathList
    std::vector<std::string> PathList; // name with "\" turned into "/", split at "/"
    ResState state = ResState_UseLocal;
    bool needupdate = false;
    std::string groupname;
    std::string grouppath;
    std::string name;
    std::int32_t size = 0;
    std::string hash;
    std::function<void(ResInfo& entry, const std::optional<std::string>& error)> onDownFinish;
    std::function<void(float progress)> onDownProcess;

    ResInfo(std::string groupname, std::string grouppath, std::string name, std::string hash, std::int32_t size);

    std::string group() const { return grouppath + groupname; }
    // The stored group file's record line: name|hash|size|statecode.
    std::string ToString() const;
    // state + 16 when an update is pending, else the state.
    std::int32_t StateCode() const { return needupdate ? state + ResState_NeedUpdate : state; }
};

using ResInfoPtr = std::shared_ptr<ResInfo>;

} // namespace TernGameRes
