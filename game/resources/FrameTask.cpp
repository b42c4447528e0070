#include "game/resources/FrameTask.h"

#include "game/resources/ResmgrNative.h"
#include "game/shell/GameLog.h"

namespace TernGameRes {

FrameState FrameTaskBytes::Update() {
    TernGameLibs::GameLog::Info("FrameTaskBytes Update: " + path);
    auto bytes = ResmgrNative::Instance().LoadFromCacheDirect(path);
    if (onload) onload(bytes.value_or(std::vector<std::uint8_t>{}), tag);
    return Finish;
}

} // namespace TernGameRes
