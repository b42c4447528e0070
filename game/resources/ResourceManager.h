/*
 * Declares a static cache from which callers load a content package by path and then read bytes or
 * text out of it by asset name. Its state is three static containers without a lock, so calls
 * belong on the thread that delivers the load answers.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/resources/IResLoader.h"

namespace engine {
class ContentPackage;
}

namespace TernGameRes {

using PackagePtr = std::shared_ptr<engine::ContentPackage>;

// A process-wide cache of loaded content packages by lower-case path.
class ResourceManager {
public:
    // Paths requested and not yet answered; a second request for one of them gets null at once.
    static inline std::vector<std::string> mLoadingContentPacks;
    // A failed load leaves no entry, so the packages found here are not null.
    static inline std::map<std::string, PackagePtr> mLoadedContentPacks;
    // Packages the bulk unload skips. Each is also in mLoadedContentPacks, and UnloadContentPack
    // removes the path from both.
    static inline std::map<std::string, PackagePtr> mDontUnloadContentPacks;

    using OnPackage = std::function<void(PackagePtr)>;
    static void LoadContentPackAsync(const std::string& contentPackPath, OnPackage onLoad,
                                     ResProgressCallback onProgress = nullptr, bool dontUnload = false);
    static void LoadContentPack(const std::string& path, OnPackage onLoad, bool dontUnload = false) {
        LoadContentPackAsync(path, std::move(onLoad), nullptr, dontUnload);
    }
    static PackagePtr GetLoadedContentPack(const std::string& path);
    static PackagePtr GetContentPackInfo(const std::string& path);
    static std::optional<std::vector<std::uint8_t>> LoadAssetBytes(const std::string& abPath, const std::string& assetName);
    static std::optional<std::string> LoadAssetText(const std::string& abPath, const std::string& assetName);
    static void LoadAssetAsync(const std::string& group, const std::string& path, const std::string& resName,
                               OnPackage onLoad, ResProgressCallback onProgress);
    static void UnloadContentPack(const std::string& path, bool unloadAllLoadedObjects);
    static void UnloadAllAssetBunblde();
    static bool SaveToCache(const std::string& path, const std::vector<std::uint8_t>& data);
};

} // namespace TernGameRes
