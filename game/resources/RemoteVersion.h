#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/resources/IResLoader.h"

namespace TernGameRes {

class LocalVersion;

// The content server's view of the groups.
class RemoteVersion {
public:
    struct FileInfo {
        std::string name;
        std::string hash;
        std::int32_t length = 0;
    };
    struct Group {
        std::string groupname;
        std::string grouppath;
        std::string hash;
        std::int32_t filecount = 0;
        std::int32_t ver = 0;
        std::map<std::string, FileInfo> files;
        // The group file could not be had: the comparison leaves the local group as it is, version and
        // all, so the next start asks for it again.
        bool failed = false;
        // The group file arrived and was read: `files` is what the server publishes for the group.
        bool fetched = false;
        // Names whose lines could not be read: the server publishes no figures for them, so they are
        // never downloaded.
        std::set<std::string> refused;

        std::string group() const { return grouppath + groupname; }
        void Read(const std::string& text);
    };

    std::map<std::string, std::shared_ptr<Group>> groups;
    std::int32_t ver = 0;

    // local: the view whose list versions decide which group files are fetched (may be none).
    RemoteVersion(IResLoader* loader, const LocalVersion* local) : m_loader(loader), m_local(local) {}

    using OnLoad = std::function<void(const std::optional<std::string>& error)>;
    void BeginInit(OnLoad onload, const std::vector<std::string>& groups);
    void ReadVerAll(const std::string& text);
    std::shared_ptr<Group> FindGroup(const std::string& name) const;

    // Fetches the group file of `name` (a group the list does not name is added), once however many ask
    // while it is under way; `done` gets none when it was read, else the error. A group already read
    // answers at once.
    using OnGroup = std::function<void(const std::optional<std::string>& error)>;
    void FetchGroup(const std::string& name, OnGroup done);

private:
    IResLoader* m_loader;
    const LocalVersion* m_local;
    int m_outstanding = 0;
    std::map<std::string, std::vector<OnGroup>> m_waiting;
    // Callbacks of fetches still under way when this view is gone do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace TernGameRes
