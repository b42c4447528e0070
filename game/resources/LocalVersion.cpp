/*
 * Builds the local view in two stages: the built-in list and group manifests are fetched first,
 * then the copy stored in the cache folder is merged over them. BeginInit drives both, and the
 * merge runs in the callback of the first stage because it weighs each stored group against its
 * built-in one. Both stages work on the same groups map, whose VerInfo objects get their file
 * entries only after the list has created them. Saving writes one manifest per group plus a list
 * that the next start reads back. The fetch callbacks capture this, so the view must stay alive
 * until they have run.
 */
#include "game/resources/LocalVersion.h"

#include "engine/files/Crypto.h"
#include "engine/files/Files.h"
#include "engine/net/WebRequest.h"
#include "game/resources/Const.h"
#include "game/resources/FileUtility.h"
#include "game/resources/ManifestText.h"
#include "game/shell/GameLog.h"

#include <algorithm>

namespace TernGameRes {

using TernGameLibs::GameLog;

namespace {
const std::string kStoredList = "vercache.ver.txt";

// A null request counts as failed, so callers may use www once this returns false.
bool Failed(engine::WebRequest* www) {
    return !www || www->IsNetworkError() || www->IsHttpError();
}

std::string Joined(const std::vector<std::string>& groups) {
    std::string out;
    for (const auto& g : groups) out += (out.empty() ? "" : ",") + g;
    return out;
}

struct ListRecord {
    std::string groupname, grouppath, grouphash;
    std::int32_t filecount = 0;
};

// A version list record line; none (logged) when it is malformed or names an unsafe group.
std::optional<ListRecord> ParseListRecord(const std::string& line, std::string* error) {
    auto f = SplitFields(line, "|");
    // The count is the fourth field: "a|b/|h|12" gives 12. With fewer fields f[3] is not touched
    // and the line is malformed.
    auto count = f.size() >= 4 ? ParseInt32(f[3]) : std::nullopt;
    if (!count) {
        if (error) *error = "malformed group line: " + line;
        return std::nullopt;
    }
    // The error text stays unset here, which is how callers tell a refused group from a malformed
    // line.
    if (!IsSafeGroupName(f[0], f[1])) {
        GameLog::Error("(ver)bad group refused: " + line);
        return std::nullopt;
    }
    return ListRecord{f[0], f[1], f[2], *count};
}
} // namespace

std::string LocalVersion::CacheFolder() {
    return FileUtility::WritableFolder() + "/vercache";
}

std::shared_ptr<VerInfo> LocalVersion::FindGroup(const std::string& name) const {
    auto it = groups.find(name);
    return it == groups.end() ? nullptr : it->second;
}

void LocalVersion::BeginInit(std::function<void()> onInit, const std::vector<std::string>& requested) {
    mGroups = requested;
    InitEmbedVer(requested, [this, onInit = std::move(onInit)] {
        std::string folder = CacheFolder();
        FileUtility::CheckDirAndCreateWhenNeeded(folder);
        // Must follow InitEmbedVer, because the merge skips a stored group that has no built-in
        // counterpart in groups.
        MergeLocalVer(folder, folder + "/" + kStoredList, mGroups);
        if (onInit) onInit();
    });
}

void LocalVersion::InitEmbedVer(const std::vector<std::string>& requested, std::function<void()> onInitEmbed) {
    // Shared by the list callback and the callbacks of the groups. The last group to answer runs
    // it, or the list callback itself when there is nothing further to fetch.
    auto done = std::make_shared<std::function<void()>>(std::move(onInitEmbed));
    m_loader->LoadFromShippedFiles(
        Const::RES_BASE + "/" + Const::FILE_VERSION(), "",
        [this, requested, done](engine::WebRequest* www, const std::string&) {
            if (Failed(www)) {
                (*done)();
                return;
            }
            // The groups must exist before their manifests arrive, as InitGroupOne looks them up
            // by name and compares their version with ver.
            InitGroups(RemoveBom(www->Text()));
            std::vector<std::shared_ptr<VerInfo>> listed;
            for (const auto& g : requested)
                if (auto info = FindGroup(g)) listed.push_back(info);
            if (listed.empty()) {
                (*done)();
                return;
            }
            // Set before the first fetch, so that a loader answering at once cannot bring the
            // count to zero while later groups are still to be asked for.
            m_outstanding = static_cast<int>(listed.size());
            for (const auto& info : listed) {
                m_loader->LoadFromShippedFiles(
                    info->group() + ".ver.txt", info->groupname,
                    [this, done](engine::WebRequest* www, const std::string& tag) {
                        if (!Failed(www)) {
                            const auto& raw = www->Data();
                            auto info = FindGroup(tag);
                            if (info && engine::Base64Encode(engine::Sha1Bytes(raw)) != info->grouphash)
                                GameLog::Info("(Ver)hash 不匹配:" + tag);
                            InitGroupOne(RemoveBom(www->Text()), tag);
                        }
                        // A failed manifest counts down too; otherwise one missing file would keep
                        // the init from ending.
                        if (--m_outstanding == 0) {
                            GameLog::Info("(ver)InitEmbedVer LoadFinish.");
                            (*done)();
                        }
                    });
            }
        });
}

// Adds or replaces groups without clearing the map, so a group named on two lines keeps the later
// one.
void LocalVersion::InitGroups(const std::string& text) {
    for (const auto& line : SplitManifestLines(text)) {
        if (IsHeaderLine(line)) {
            // Skips the four characters of "Ver:", so "Ver:12" sets ver to 12. A bad number leaves
            // ver as it was.
            if (auto v = ParseInt32(std::string_view(line).substr(4)))
                ver = *v;
            else
                GameLog::Error("(ver)bad version line: " + line);
            continue;
        }
        std::string error;
        auto rec = ParseListRecord(line, &error);
        if (!rec) {
            if (!error.empty()) GameLog::Error("(ver)" + error);
            continue;
        }
        groups[rec->groupname] = std::make_shared<VerInfo>(rec->groupname, rec->grouppath, rec->grouphash, rec->filecount);
    }
}

// Does nothing for a group the list did not create. A differing version or count is only logged:
// the file lines are still taken, and groupfilecount keeps the number from the list.
void LocalVersion::InitGroupOne(const std::string& text, const std::string& group) {
    auto info = FindGroup(group);
    if (!info) return;
    for (const auto& line : SplitManifestLines(text)) {
        if (IsHeaderLine(line)) {
            auto header = ParseGroupHeader(line);
            if (!header) {
                GameLog::Error("(ver)bad version line: " + group + " " + line);
                continue;
            }
            info->listverid = header->first;
            if (header->first != ver) GameLog::Info("版本不匹配:" + group);
            if (header->second != info->groupfilecount) GameLog::Info("文件数量不匹配:" + group);
            continue;
        }
        auto f = ParseFileLine(line, group);
        if (!f) continue;
        info->listfiles.Set(f->name, info->MakeEntry(f->name, f->hash, f->length));
    }
}

// Writes the stored files only when the list is absent or ReadLocalVer rejects it. After a good
// read the merged result stays in memory until Save or SaveGroup is called.
void LocalVersion::MergeLocalVer(const std::string& path, const std::string& filename,
                                 const std::vector<std::string>& requested) {
    bool exists = engine::FileExists(filename);
    GameLog::Info(filename + "-----------" + (exists ? "True" : "False"));
    if (exists) {
        std::string error;
        if (ReadLocalVer(path, filename, &error)) return;
        GameLog::Error("ReadLocalVer---------------------Error" + error);
    }
    GameLog::Info("SaveLocalVer---" + path + "--" + filename + "--" + Joined(requested));
    SaveLocalVer(path, filename, requested);
}

bool LocalVersion::ReadLocalVer(const std::string& path, const std::string& filename, std::string* error) {
    auto text = FileUtility::SafeReadAllText(filename);
    if (!text) {
        if (error) *error = "cannot read " + filename;
        return false;
    }
    // Parse all of it first, so a corrupt copy changes nothing in the view.
    std::optional<std::int32_t> stored;
    std::vector<ListRecord> records;
    for (const auto& line : SplitManifestLines(*text)) {
        if (IsHeaderLine(line)) {
            stored = ParseInt32(std::string_view(line).substr(4));
            if (!stored) {
                if (error) *error = "bad version line: " + line;
                return false;
            }
            continue;
        }
        std::string bad;
        auto rec = ParseListRecord(line, &bad);
        if (!rec) {
            // Malformed text rejects the whole stored list, whereas an unsafe group costs only its
            // own line.
            if (!bad.empty()) {
                if (error) *error = bad;
                return false;
            }
            continue; // an unsafe group, already logged
        }
        records.push_back(*rec);
    }
    if (!stored) {
        if (error) *error = "no version line";
        return false;
    }
    // The list version only feeds these log lines. Which copy wins is decided group by group
    // below, from listverid.
    if (*stored < ver) GameLog::Info("(ver)储存版本旧了,使用嵌入");
    if (*stored > ver) GameLog::Info("(ver)储存版本新，覆盖嵌入");

    for (const auto& rec : records) {
        auto saved = std::make_shared<VerInfo>(rec.groupname, rec.grouppath, rec.grouphash, rec.filecount);
        auto embedded = FindGroup(rec.groupname);
        // A group that fails here keeps its built-in VerInfo, if it has one, and the loop goes on
        // with the others.
        if (!saved->ReadLocal(path + "/" + rec.groupname + ".ver.txt") || !embedded) {
            GameLog::Info("Group读取失败:" + rec.groupname);
            continue;
        }
        // With stored listverid 5 against built-in 7, built-in entries replace stored ones of the
        // same name, and names found only in the stored copy stay. With 7 against 7 the stored
        // entries win. In both cases a name missing from the stored copy is added and raises
        // groupfilecount by one.
        for (const auto& entry : embedded->listfiles) {
            auto mine = saved->listfiles.Find(entry->name);
            if (!mine) {
                saved->listfiles.Set(entry->name, entry);
                saved->groupfilecount += 1;
            } else if (saved->listverid < embedded->listverid) {
                saved->listfiles.Set(entry->name, entry);
            }
        }
        // The slot gets a new object, so a pointer taken from FindGroup earlier still refers to
        // the built-in VerInfo.
        groups[rec.groupname] = saved;
        GameLog::Info("(ver)覆盖Group: " + rec.groupname + " local ver " + std::to_string(saved->listverid) + " " +
                      std::to_string(embedded->listverid));
        // Raised only after the loop and the log line, because both need the stored number; 5
        // against 7 ends as 7.
        saved->listverid = std::max(saved->listverid, embedded->listverid);
    }
    return true;
}

// The list is rewritten whole from the requested names, so a group left out of them drops from the
// list, while its own manifest file is not touched here.
void LocalVersion::SaveLocalVer(const std::string& path, const std::string& filename,
                                const std::vector<std::string>& requested) {
    std::string text = "Ver:" + std::to_string(ver) + "\n";
    for (const auto& g : requested) {
        auto info = FindGroup(g);
        if (!info) {
            GameLog::Warn("指定的Group:" + g + " 不存在于版本库中，无法保存");
            continue;
        }
        info->SaveLocal(path + "/" + info->groupname + ".ver.txt");
        text += info->groupname + "|" + info->grouppath + "|" + info->grouphash + "|" +
                std::to_string(info->groupfilecount) + "\n";
    }
    FileUtility::SafeWriteAllText(filename, text);
    GameLog::Info("(ver)SaveLocalVer 生成全部信息");
}

void LocalVersion::Save(const std::vector<std::string>& requested) {
    std::string folder = CacheFolder();
    FileUtility::CheckDirAndCreateWhenNeeded(folder);
    SaveLocalVer(folder, folder + "/" + kStoredList, requested);
}

// Rewrites one group's manifest and leaves the list alone, so the hash and count in the list stay
// as last saved.
void LocalVersion::SaveGroup(const std::string& group) {
    std::string folder = CacheFolder();
    FileUtility::CheckDirAndCreateWhenNeeded(folder);
    if (auto info = FindGroup(group)) info->SaveLocal(folder + "/" + info->groupname + ".ver.txt");
}

// For "notes/a/b" this finds the group notes and keeps the entries whose PathList begins with a,
// b. A bare group name leaves nothing to compare and returns every entry; an unknown group gives
// an empty list.
std::vector<ResInfoPtr> LocalVersion::GetResInfoList(const std::string& path) const {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        // The last part runs to the end of the path. A trailing slash yields an empty last part,
        // which has to match like the others.
        parts.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    auto info = FindGroup(parts.front());
    if (!info) {
        GameLog::Info("path err" + path);
        return {};
    }
    std::vector<ResInfoPtr> out;
    for (const auto& entry : info->listfiles) {
        // Guards the indexing below: three parts read PathList[0] and PathList[1], so two elements
        // are needed.
        if (entry->PathList.size() < parts.size() - 1) continue;
        bool match = true;
        for (size_t i = 1; i < parts.size() && match; ++i) match = entry->PathList[i - 1] == parts[i];
        if (match) out.push_back(entry);
    }
    return out;
}

} // namespace TernGameRes
