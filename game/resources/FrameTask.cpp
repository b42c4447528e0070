/*
 * Steps cache loads one frame at a time: a byte load ends in a single Update, a package load takes
 * two. Finish is returned right after onload has run.
 */
#include "game/resources/FrameTask.h"

#include "engine/files/ContentPackage.h"
#include "game/resources/ResmgrNative.h"
#include "game/shell/GameLog.h"

namespace TernGameRes {

FrameState FrameTaskBytes::Update() {
    TernGameLibs::GameLog::Info("FrameTaskBytes Update: " + path);
    auto bytes = ResmgrNative::Instance().LoadFromCacheDirect(path);
    // A missing file reaches onload as an empty vector.
    if (onload) onload(bytes.value_or(std::vector<std::uint8_t>{}), tag);
    return Finish;
}

FrameState FrameTaskContentPack::Update() {
    if (!m_started) {
        m_started = true;
        auto bytes = ResmgrNative::Instance().LoadFromCacheDirect(path);
        std::string error;
        // A missing or empty file leaves request null, and the next Update still hands that null
        // to onload.
        if (bytes && !bytes->empty()) request = engine::ContentPackage::LoadFromBytes(std::move(*bytes), &error);
        if (!request) TernGameLibs::GameLog::Error("FrameTaskContentPack: no package from " + path + " " + error);
        return Slow;
    }
    if (onload) onload(request, tag);
    return Finish;
}

} // namespace TernGameRes
