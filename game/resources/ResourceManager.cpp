/*
 * Keeps loaded content packages in static maps and gets missing ones through ResmgrNative. A load
 * request lower-cases the path, answers from the cache when it can, and otherwise marks the path
 * as loading until the answer files the package. The asset readers use only packages already in
 * the cache, so a load must have finished before they are called. The bulk unload spares packages
 * that were loaded with dontUnload.
 */
#include "game/resources/ResourceManager.h"

#include "engine/files/ContentPackage.h"
#include "game/resources/Const.h"
#include "game/resources/ResmgrNative.h"
#include "game/shell/GameLog.h"

#include <algorithm>
#include <cctype>

namespace TernGameRes {

using TernGameLibs::GameLog;

namespace {
// The cast matters because tolower is undefined for negative char values, which bytes of non-ASCII
// text can be.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

void ResourceManager::LoadContentPackAsync(const std::string& contentPackPath, OnPackage onLoad,
                                           ResProgressCallback onProgress, bool dontUnload) {
    std::string path = Lower(contentPackPath);
    if (auto it = mLoadedContentPacks.find(path); it != mLoadedContentPacks.end()) {
        if (onLoad) onLoad(it->second);
        return;
    }
    if (std::find(mLoadingContentPacks.begin(), mLoadingContentPacks.end(), path) != mLoadingContentPacks.end()) {
        if (onLoad) onLoad(nullptr); // the second caller does not wait
        return;
    }
    // The mark is set before the request, so an answer that arrives inside the call still finds it
    // to erase.
    mLoadingContentPacks.push_back(path);
    ResmgrNative::Instance().LoadContentPackAsync(
        "config/" + Const::RES_GROUP(), path, path,
        [onLoad, dontUnload](PackagePtr package, const std::string& tag) {
            // The tag is the path sent with the request, so "UI/Main" is requested and stored as
            // "ui/main". The mark goes even when the package is null, which lets a later call try
            // again.
            std::string key = Lower(tag);
            std::erase(mLoadingContentPacks, key);
            if (package) {
                mLoadedContentPacks[key] = package;
                if (dontUnload) mDontUnloadContentPacks[key] = package;
            }
            if (onLoad) onLoad(package);
        },
        std::move(onProgress));
}

PackagePtr ResourceManager::GetContentPackInfo(const std::string& path) {
    auto it = mLoadedContentPacks.find(Lower(path));
    return it == mLoadedContentPacks.end() ? nullptr : it->second;
}

PackagePtr ResourceManager::GetLoadedContentPack(const std::string& path) {
    auto p = GetContentPackInfo(path);
    if (!p) GameLog::Error("Fail to load bundle, {0}", path);
    return p;
}

// Nothing is loaded here: a path that is not in the cache gives nullopt and an error in the log.
std::optional<std::vector<std::uint8_t>> ResourceManager::LoadAssetBytes(const std::string& abPath,
                                                                        const std::string& assetName) {
    auto p = GetContentPackInfo(abPath);
    if (!p) {
        GameLog::Error("Fail to load asset from resouse manager, {0}-{1}", abPath, assetName);
        return std::nullopt;
    }
    return p->LoadBytes(assetName);
}

std::optional<std::string> ResourceManager::LoadAssetText(const std::string& abPath, const std::string& assetName) {
    auto p = GetContentPackInfo(abPath);
    if (!p) {
        GameLog::Error("Fail to load asset from resouse manager, {0}-{1}", abPath, assetName);
        return std::nullopt;
    }
    return p->LoadText(assetName);
}

// The package goes only to the callback and is not put in mLoadedContentPacks, so
// GetContentPackInfo does not find it after this call. Group and path go out as given, without
// lower-casing.
void ResourceManager::LoadAssetAsync(const std::string& group, const std::string& path, const std::string& resName,
                                     OnPackage onLoad, ResProgressCallback onProgress) {
    ResmgrNative::Instance().LoadContentPackAsync(
        group, path, resName,
        [onLoad, path](PackagePtr package, const std::string&) {
            if (onLoad) onLoad(package);
            GameLog::Info("(ResmgrNative)加载资源 {0} 完成", path);
        },
        std::move(onProgress));
}

// Works on packages kept by dontUnload too, unlike the bulk unload. A path that is not cached is
// ignored, and unloadAllLoadedObjects changes only the log line.
void ResourceManager::UnloadContentPack(const std::string& path, bool unloadAllLoadedObjects) {
    std::string key = Lower(path);
    auto it = mLoadedContentPacks.find(key);
    if (it == mLoadedContentPacks.end()) return;
    // Objects made from a package (texts, bytes, clips) are copies and outlive it either way.
    it->second->Unload();
    mLoadedContentPacks.erase(it);
    mDontUnloadContentPacks.erase(key);
    GameLog::Debug("UnloadContentPack " + key + " " + (unloadAllLoadedObjects ? "True" : "False"));
}

void ResourceManager::UnloadAllAssetBunblde() {
    for (auto it = mLoadedContentPacks.begin(); it != mLoadedContentPacks.end();) {
        if (mDontUnloadContentPacks.count(it->first)) {
            ++it;
            continue;
        }
        it->second->Unload();
        // erase returns the entry after the removed one, so the loop advances without touching a
        // dead iterator.
        it = mLoadedContentPacks.erase(it);
    }
}

bool ResourceManager::SaveToCache(const std::string& path, const std::vector<std::uint8_t>& data) {
    return ResmgrNative::Instance().SaveToCache(path, data);
}

} // namespace TernGameRes
