#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/resources/IResLoader.h"
#include "game/resources/VerInfo.h"

namespace TernGameRes {

// The local view: the built-in manifests merged with the stored copy in "vercache".
class LocalVersion {
public:
    std::int32_t ver = 0;
    std::vector<std::string> mGroups;
    std::map<std::string, std::shared_ptr<VerInfo>> groups;

    // The loader fetches the built-in files; it must outlive the view's fetches.
    explicit LocalVersion(IResLoader* loader) : m_loader(loader) {}

    void BeginInit(std::function<void()> onInit, const std::vector<std::string>& groups);
    void InitEmbedVer(const std::vector<std::string>& groups, std::function<void()> onInitEmbed);
    void InitGroups(const std::string& text);
    void InitGroupOne(const std::string& text, const std::string& group);
    void MergeLocalVer(const std::string& path, const std::string& filename, const std::vector<std::string>& groups);
    // Throws nothing: a stored copy that cannot be parsed comes back as the error's text.
    bool ReadLocalVer(const std::string& path, const std::string& filename, std::string* error = nullptr);
    void SaveLocalVer(const std::string& path, const std::string& filename, const std::vector<std::string>& groups);
    void Save(const std::vector<std::string>& groups);
    void Save() { Save(mGroups); }
    void SaveGroup(const std::string& group);
    std::vector<ResInfoPtr> GetResInfoList(const std::string& path) const;

    std::shared_ptr<VerInfo> FindGroup(const std::string& name) const;
    // The folder "vercache" of the writable data folder.
    static std::string CacheFolder();

private:
    IResLoader* m_loader;
    int m_outstanding = 0;
};

} // namespace TernGameRes
