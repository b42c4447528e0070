/*
 * Numbers the places a file entry can be loaded from, and names them for the log.
 */
#pragma once
#include <cstdint>
#include <string>

namespace TernGameRes {

// Where a file entry is loaded from.
enum ResState : std::int32_t {
    ResState_Error = 0,
    ResState_UseLocal = 1,
    ResState_UseDownloaded = 2,
    ResState_UseRemote = 3,
    // Lies above the source values, so it can be added to one: UseLocal with an update pending is
    // stored as 1 + 16 = 17.
    ResState_NeedUpdate = 16,
    ResState_InUpdate = 32,
};

inline std::string ResStateName(ResState s) {
    switch (s) {
    case ResState_Error: return "ResState_Error";
    case ResState_UseLocal: return "ResState_UseLocal";
    case ResState_UseDownloaded: return "ResState_UseDownloaded";
    case ResState_UseRemote: return "ResState_UseRemote";
    case ResState_NeedUpdate: return "ResState_NeedUpdate";
    case ResState_InUpdate: return "ResState_InUpdate";
    }
    return std::to_string(static_cast<std::int32_t>(s));
}

} // namespace TernGameRes
