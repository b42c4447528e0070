/*
 * Builds the server's view of the content groups from two levels of text: a list naming the
 * groups, and a file per group with the name, hash and length of its files. BeginInit fetches the
 * list, ReadVerAll turns it into entries, and FetchGroup is then called for the requested groups
 * whose local list version is behind. Groups skipped there can still be fetched later by name. The
 * request callbacks check m_alive before touching the view, and m_waiting gathers those who ask
 * for the same group file while it is under way.
 */
#include "game/resources/RemoteVersion.h"

#include "engine/net/WebRequest.h"
#include "game/resources/Const.h"
#include "game/resources/LocalVersion.h"
#include "game/resources/ManifestText.h"
#include "game/shell/GameLog.h"

namespace TernGameRes {

using TernGameLibs::GameLog;

std::shared_ptr<RemoteVersion::Group> RemoteVersion::FindGroup(const std::string& name) const {
    auto it = groups.find(name);
    return it == groups.end() ? nullptr : it->second;
}

// A bad line is logged and skipped while the rest still count. "Ver:12" sets ver to 12, the cut at
// 4 dropping "Ver:". A line "song|res/|abc|40" gives group song with path res/, hash abc and 40
// files; fewer than four fields, or a count that is no number, refuses the line.
void RemoteVersion::ReadVerAll(const std::string& text) {
    for (const auto& line : SplitManifestLines(text)) {
        if (IsHeaderLine(line)) {
            if (auto v = ParseInt32(std::string_view(line).substr(4)))
                ver = *v;
            else
                GameLog::Error("(ver)bad version line: " + line);
            continue;
        }
        auto f = SplitFields(line, "|");
        auto count = f.size() >= 4 ? ParseInt32(f[3]) : std::nullopt;
        if (!count) {
            GameLog::Error("(ver)malformed group line: " + line);
            continue;
        }
        if (!IsSafeGroupName(f[0], f[1])) {
            GameLog::Error("(ver)bad group refused: " + line);
            continue;
        }
        // A group file already read for a download keeps what it said.
        auto g = FindGroup(f[0]);
        if (!g) g = groups[f[0]] = std::make_shared<Group>();
        g->groupname = f[0];
        g->grouppath = f[1];
        g->hash = f[2];
        g->filecount = *count;
    }
}

// Adds to what the group already holds, and the last line for a name wins. A name sits in files or
// in refused, not in both: a readable line lifts an earlier refusal, and an unreadable one drops
// figures read before it.
void RemoteVersion::Group::Read(const std::string& text) {
    for (const auto& line : SplitManifestLines(text)) {
        if (IsHeaderLine(line)) {
            if (auto header = ParseGroupHeader(line)) {
                ver = header->first;
                filecount = header->second;
            } else {
                GameLog::Error("(ver)bad version line: " + groupname + " " + line);
            }
            continue;
        }
        auto f = ParseFileLine(line, groupname);
        if (!f) {
            // A line that cannot be read publishes nothing to check that file against.
            auto name = SplitFields(line, "|@").front();
            if (IsSafeFileName(name)) {
                refused.insert(name);
                files.erase(name);
            }
            continue;
        }
        refused.erase(f->name);
        files[f->name] = FileInfo{f->name, f->hash, f->length};
    }
}

void RemoteVersion::BeginInit(OnLoad onload, const std::vector<std::string>& requested) {
    auto done = std::make_shared<OnLoad>(std::move(onload));
    std::weak_ptr<bool> alive = m_alive;
    m_loader->LoadFromRemote(
        Const::RES_BASE + "/" + Const::FILE_VERSION(), "",
        [this, requested, done, alive](engine::WebRequest* www, const std::string&) {
            if (alive.expired()) return;
            if (!www) {
                (*done)(std::string("fecth url failure"));
                return;
            }
            if (www->IsNetworkError() || www->IsHttpError()) {
                (*done)(www->Error());
                return;
            }
            std::string text = www->Text();
            std::vector<std::shared_ptr<Group>> wanted;
            if (!text.empty()) {
                text = RemoveBom(text);
                GameLog::Info("(ver)Server Version Down--------->>" + text);
                ReadVerAll(text);
                for (const auto& g : requested) {
                    auto group = FindGroup(g);
                    if (!group) {
                        GameLog::Warn("(ver)指定的group:" + g + " 在资源服务器上不存在");
                        continue;
                    }
                    auto local = m_local ? m_local->FindGroup(g) : nullptr;
                    // With the server at 12, a local list at 12 or 13 is skipped and one at 11 is
                    // fetched. Skipping does not set fetched, so a later FetchGroup can still ask
                    // for the file.
                    if (local && local->listverid >= ver) {
                        GameLog::Info("(ver)group未改变:" + g);
                        continue;
                    }
                    wanted.push_back(group);
                }
            }
            if (wanted.empty()) {
                (*done)(std::nullopt);
                return;
            }
            // Set to the full count before the loop, since FetchGroup answers at once for a group
            // already read; counting up inside the loop could reach zero early and call done
            // twice. A group's own error is not passed on: it stays in that group's failed flag.
            m_outstanding = static_cast<int>(wanted.size());
            for (const auto& group : wanted) {
                GameLog::Info("Server Down File ------>" + group->groupname + ".ver.txt");
                FetchGroup(group->groupname, [this, done, tag = group->groupname](const std::optional<std::string>&) {
                    --m_outstanding;
                    GameLog::Info("groupcount=" + std::to_string(m_outstanding) + "|" + tag);
                    if (m_outstanding == 0) (*done)(std::nullopt);
                });
            }
        },
        nullptr, false);
}

void RemoteVersion::FetchGroup(const std::string& name, OnGroup done) {
    auto group = FindGroup(name);
    if (group && group->fetched) {
        if (done) done(std::nullopt);
        return;
    }
    if (!group) {
        group = std::make_shared<Group>();
        group->groupname = name;
        groups[name] = group;
    }
    auto& waiting = m_waiting[name];
    // Queued before the request goes out, so the answer finds this caller; only the first in the
    // queue sends a request.
    waiting.push_back(std::move(done));
    if (waiting.size() > 1) return; // already asked for
    std::weak_ptr<bool> alive = m_alive;
    m_loader->LoadFromRemote(
        name + ".ver.txt", name,
        [this, alive](engine::WebRequest* www, const std::string& tag) {
            if (alive.expired()) return;
            auto group = FindGroup(tag);
            std::optional<std::string> error;
            if (!www) {
                GameLog::Warn("(ver)no request for the group file of " + tag);
                error = "no request for the group file of " + tag;
            } else if (www->IsNetworkError() || www->IsHttpError()) {
                GameLog::Warn("下载" + www->Url() + "错误");
                error = "the group file of " + tag + " could not be fetched: " + www->Error();
            } else if (std::string body = www->Text(); !body.empty() && group) {
                body = RemoveBom(body);
                GameLog::Info("Remote Version 匹配:" + tag);
                group->Read(body);
                group->fetched = true;
                // A version that differs from the list's, or a file count that differs from the
                // names read, is only logged; the group still counts as fetched.
                if (group->ver != ver) GameLog::Info("ver 不匹配:" + tag);
                if (group->filecount != static_cast<std::int32_t>(group->files.size()))
                    GameLog::Info("FileCount 不匹配:" + tag);
            } else {
                error = "the group file of " + tag + " is empty";
            }
            // After an error fetched is still false, so the next FetchGroup asks again, and a
            // success then clears failed.
            if (group) group->failed = error.has_value();
            // Taken out of m_waiting before any is called, so a waiter that calls FetchGroup for
            // the same name does not alter the list being walked.
            auto waiters = std::move(m_waiting[tag]);
            m_waiting.erase(tag);
            for (auto& w : waiters)
                if (w) w(error);
        },
        nullptr, false);
}

} // namespace TernGameRes
