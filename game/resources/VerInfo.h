#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/resources/ResInfo.h"

namespace TernGameRes {

// File entries by name, kept in insertion order; replacing an entry keeps its place.
class ResInfoMap {
public:
    void Set(const std::string& name, ResInfoPtr entry);
    ResInfoPtr Find(const std::string& name) const;
    bool Contains(const std::string& name) const { return m_index.count(name) > 0; }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    std::vector<ResInfoPtr>::const_iterator begin() const { return m_items.begin(); }
    std::vector<ResInfoPtr>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<ResInfoPtr> m_items;
    std::unordered_map<std::string, size_t> m_index;
};

// One group of the local view.
class VerInfo {
public:
    std::string groupname;
    std::string grouppath; // put directly before groupname to form the group's folder path
    std::string grouphash;
    std::int32_t groupfilecount = 0;
    std::int32_t listverid = 0;
    ResInfoMap listfiles;

    VerInfo(std::string name, std::string path, std::string hash, std::int32_t filecount);

    std::string group() const { return grouppath + groupname; }
    // Writes the stored group file (atomically).
    bool SaveLocal(const std::string& filename) const;
    // Reads a stored group file; true when it was read and held at least one record line.
    bool ReadLocal(const std::string& filename);
    // A new entry of this group, state ResState_UseLocal.
    ResInfoPtr MakeEntry(const std::string& name, const std::string& hash, std::int32_t size) const;
};

} // namespace TernGameRes
