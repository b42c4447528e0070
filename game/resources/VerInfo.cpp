/*
 * Saves and reloads one group's file list as text, a header line followed by one line per file.
 * ReadLocal turns each record into an entry through MakeEntry and puts it in a ResInfoMap, whose
 * vector keeps the order while its index finds names. SaveLocal writes the entries back in that
 * order.
 */
#include "game/resources/VerInfo.h"

#include "game/resources/FileUtility.h"
#include "game/resources/ManifestText.h"
#include "game/shell/GameLog.h"

namespace TernGameRes {

using TernGameLibs::GameLog;

void ResInfoMap::Set(const std::string& name, ResInfoPtr entry) {
    auto it = m_index.find(name);
    if (it != m_index.end()) {
        m_items[it->second] = std::move(entry);
        return;
    }
    // The size before push_back is the new entry's position: with three items held, the fourth
    // gets index 3. Positions stay valid because entries are never removed.
    m_index.emplace(name, m_items.size());
    m_items.push_back(std::move(entry));
}

ResInfoPtr ResInfoMap::Find(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : m_items[it->second];
}

VerInfo::VerInfo(std::string name, std::string path, std::string hash, std::int32_t filecount)
    : groupname(std::move(name)), grouppath(std::move(path)), grouphash(std::move(hash)), groupfilecount(filecount) {}

ResInfoPtr VerInfo::MakeEntry(const std::string& name, const std::string& hash, std::int32_t size) const {
    return std::make_shared<ResInfo>(groupname, grouppath, name, hash, size);
}

bool VerInfo::SaveLocal(const std::string& filename) const {
    std::string text = "Ver:" + std::to_string(listverid) + "|FileCount:" + std::to_string(groupfilecount) + "\n";
    for (const auto& entry : listfiles) text += entry->ToString() + "\n";
    return FileUtility::SafeWriteAllText(filename, text);
}

bool VerInfo::ReadLocal(const std::string& filename) {
    auto text = FileUtility::SafeReadAllText(filename);
    if (!text) return false;
    bool any = false;
    for (const auto& line : SplitManifestLines(*text)) {
        if (IsHeaderLine(line)) {
            auto header = ParseGroupHeader(line);
            // Returning false undoes nothing: header values and entries read up to the bad line
            // remain in this object.
            if (!header) return false;
            listverid = header->first;
            groupfilecount = header->second;
            continue;
        }
        auto f = SplitFields(line, "|");
        if (f.size() < 4) return false;
        auto size = ParseInt32(f[2]);
        auto code = ParseInt32(f[3]);
        // A negative code is refused because its remainder below would be negative too and no
        // valid state.
        if (!size || !code || *code < 0) return false;
        if (!IsSafeFileName(f[0])) {
            GameLog::Error("(ver)bad file name refused: " + groupname + " " + f[0]);
            // An unsafe name drops just its own record; the rest of the file is still read.
            continue;
        }
        auto entry = MakeEntry(f[0], f[1], *size);
        // The code packs two values: 18 gives state 2 with needupdate set, while 2 gives the same
        // state without it.
        entry->state = static_cast<ResState>(*code % 16);
        entry->needupdate = *code > 15;
        listfiles.Set(f[0], entry);
        any = true;
    }
    return any;
}

} // namespace TernGameRes
