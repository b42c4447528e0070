/*
 * Gathers tables, charts and audio into two groups in memory, then writes them as a complete
 * server folder and a smaller built-in copy. CollectGroups reads the files and wraps each audio
 * clip in its own zip through MakePackage; WriteFolders takes the result to disk. A hash over the
 * groups, compared with the record left by the previous pack, decides whether the server's list
 * version stays or rises. That comparison reads files the write replaces, so it must come first,
 * and the new record is written last. Failures travel back as a false or empty result with a
 * message in the error argument.
 */
#include "tools/contentpack/ContentPack.h"

#include "engine/files/Crypto.h"
#include "engine/files/Files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <zip.h>

namespace contentpack {

namespace fs = std::filesystem;

namespace {

std::optional<std::vector<std::uint8_t>> ReadAll(const fs::path& p) {
    return engine::ReadFileBytes(p);
}

// Sorted because directory order is unspecified, and the order here carries on into the group
// files and the content hash: without it, unchanged content could look changed. Subfolders are not
// entered and the extension must match in case. A missing folder gives an empty list, not an
// error.
std::vector<fs::path> FilesWithExtension(const fs::path& folder, const std::string& ext) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ext) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "resources/sounds/Song01" becomes "resources/sounds/song01", group folder included, while
// "resources/notes/Song01.txt" is left as it is.
std::string ServerName(const std::string& relative) {
    return fs::path(relative).has_extension() ? relative : Lower(relative);
}

bool Write(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (engine::TryWriteFileAtomic(path, view, error)) return true;
    error = path.string() + ": " + error;
    return false;
}

bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
    return Write(path, std::vector<std::uint8_t>(text.begin(), text.end()), error);
}

// Base64 never contains "|" or a line break, so the hash can stand as a field in the list lines.
std::string Hash(const std::vector<std::uint8_t>& bytes) {
    return engine::Base64Encode(engine::Sha1Bytes(bytes));
}

} // namespace

// The archive is built in a growing memory buffer and copied out at the end. Each early return has
// to release what exists by then: the error object, the buffer and, once opened, the archive.
std::optional<std::vector<std::uint8_t>> MakePackage(const std::vector<PackedFile>& entries, std::string& error) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!buffer) {
        error = zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        return std::nullopt;
    }
    // On success the archive takes over the buffer; on failure it still belongs to this function,
    // so it is freed here.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr);
    if (!archive) {
        error = zip_error_strerror(&zerr);
        zip_source_free(buffer);
        zip_error_fini(&zerr);
        return std::nullopt;
    }
    zip_source_keep(buffer); // read back after the archive is closed
    for (const auto& e : entries) {
        // The zero means libzip neither copies nor frees the bytes. They are read when the archive
        // is closed, so the entries must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
        zip_int64_t index = src ? zip_file_add(archive, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // A source passes to the archive only when adding it succeeds, so after a failed add
            // it must be freed here.
            if (src) zip_source_free(src);
            error = zip_strerror(archive);
            zip_discard(archive);
            zip_source_free(buffer);
            zip_error_fini(&zerr);
            return std::nullopt;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        // Zip time stamps start at 1980-01-01 and are kept in local time; the extra day keeps the
        // date in range in zones behind UTC.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 315532800 + 86400, 0); // 1980-01-02
    }
    // The archive is written into the buffer here. A failed close leaves the archive open, so it
    // still has to be discarded.
    if (zip_close(archive) != 0) {
        error = zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(buffer);
        zip_error_fini(&zerr);
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        out.resize(static_cast<size_t>(st.size));
        zip_int64_t n = zip_source_read(buffer, out.data(), out.size());
        zip_source_close(buffer);
        // A short read is turned into an empty result, so it meets the same check as a failed
        // open, after the buffer has been released.
        if (n < 0 || static_cast<size_t>(n) != out.size()) out.clear();
    }
    zip_source_free(buffer);
    zip_error_fini(&zerr);
    if (out.empty()) {
        error = "cannot read the package back";
        return std::nullopt;
    }
    return out;
}

// One unreadable file fails the whole collection, so a partial group is never handed on. Tables
// leave the builtIn flag at its default of true.
std::optional<std::vector<Group>> CollectGroups(const Options& o, std::string& error) {
    Group game{"game-" + o.verCode, {}};
    for (const auto& p : FilesWithExtension(o.tables, ".txt")) {
        auto bytes = ReadAll(p);
        if (!bytes) {
            error = "cannot read " + p.string();
            return std::nullopt;
        }
        game.files.push_back({"tables/" + p.filename().string(), std::move(*bytes)});
    }
    Group resources{"resources", {}};
    // Compares the name without its extension, so "song01" selects both the chart song01.txt and
    // the clip song01.mp3.
    auto builtInSong = [&o](const fs::path& p) {
        return std::find(o.builtInSongs.begin(), o.builtInSongs.end(), p.stem().string()) != o.builtInSongs.end();
    };
    for (const auto& p : FilesWithExtension(o.songs / "Notes", ".txt")) {
        auto bytes = ReadAll(p);
        if (!bytes) {
            error = "cannot read " + p.string();
            return std::nullopt;
        }
        resources.files.push_back({"notes/" + p.filename().string(), std::move(*bytes), builtInSong(p)});
    }
    for (const fs::path& folder : {o.songs / "Sounds/Songs", o.generated / "Sounds/SoundFX"}) {
        const bool songs = folder == o.songs / "Sounds/Songs";
        for (const auto& p : FilesWithExtension(folder, ".mp3")) {
            auto bytes = ReadAll(p);
            if (!bytes) {
                error = "cannot read " + p.string();
                return std::nullopt;
            }
            // One package per clip, holding the clip under its file name.
            auto package = MakePackage({{p.filename().string(), std::move(*bytes)}}, error);
            if (!package) return std::nullopt;
            // The package is listed without an extension, so ServerName lower-cases its path on
            // the server. Effects are built in whatever the song list says.
            resources.files.push_back({"sounds/" + p.stem().string(), std::move(*package), !songs || builtInSong(p)});
        }
    }
    // An empty group stops the pack before anything is written, so a wrong folder cannot replace a
    // served list with an empty one.
    if (game.files.empty() || resources.files.empty()) {
        error = "no content found under " + o.tables.string() + " and " + o.generated.string();
        return std::nullopt;
    }
    return std::vector<Group>{std::move(game), std::move(resources)};
}

std::string GroupFileText(const Group& group, int listVersion) {
    std::string text = "Ver:" + std::to_string(listVersion) + "|FileCount:" + std::to_string(group.files.size()) + "\n";
    for (const auto& f : group.files) text += f.name + "|" + Hash(f.bytes) + "|" + std::to_string(f.bytes.size()) + "\n";
    return text;
}

// A group with no built-in files is still returned under its name, so the built-in list names it
// with a count of 0.
Group BuiltInPart(const Group& group) {
    Group out{group.name, {}};
    for (const auto& f : group.files)
        if (f.builtIn) out.files.push_back(f);
    return out;
}

// The list version is left out, because ServedVersion derives the version from this hash. The
// group line makes a file that moves between groups count as a change.
std::string ContentHash(const std::vector<Group>& groups) {
    std::string all;
    for (const auto& g : groups) {
        all += "group " + g.name + "\n";
        for (const auto& f : g.files) all += f.name + "|" + Hash(f.bytes) + "|" + std::to_string(f.bytes.size()) + "\n";
    }
    return Hash(std::vector<std::uint8_t>(all.begin(), all.end()));
}

fs::path PackRecordPath(const fs::path& server) {
    fs::path folder = server.lexically_normal();
    // A trailing slash leaves an empty last name: "out/server/" is cut to "out/server", giving
    // "out/server.pack". Without this step the record would land inside the folder as
    // "out/server/.pack".
    if (folder.filename().empty()) folder = folder.parent_path();
    return folder.parent_path() / (folder.filename().string() + ".pack");
}

namespace {

// The number after "Ver:" on the first line starting so, if any.
std::optional<int> VersionIn(const fs::path& file) {
    auto text = engine::ReadFile(file);
    if (!text) return std::nullopt;
    size_t at = text->rfind("Ver:", 0) == 0 ? 0 : text->find("\nVer:");
    if (at == std::string::npos) return std::nullopt;
    // Skips the four characters of "Ver:", or five when the match began with the line break before
    // it.
    at += at == 0 ? 4 : 5;
    int v = 0;
    size_t digits = 0;
    // Nine digits at most, so the value stays within 999999999 and cannot overflow an int.
    while (at + digits < text->size() && std::isdigit(static_cast<unsigned char>((*text)[at + digits])) && digits < 9)
        v = v * 10 + ((*text)[at + digits++] - '0');
    if (digits == 0) return std::nullopt;
    return v;
}

std::string ListName(const Options& o) {
    return "config/allver-" + o.verCode + ".ver.txt";
}

} // namespace

// With record and list at 5, the same content and a built-in version of 3, the answer stays 5;
// changed content gives 6. If the list says 7 and the record 5, they disagree and the answer is 8,
// above both. With neither file present it is 4, one above the built-in copy.
int ServedVersion(const Options& o, const std::string& contentHash) {
    const fs::path record = PackRecordPath(o.server);
    const auto recorded = VersionIn(record);
    const auto listed = VersionIn(o.server / ListName(o));
    const std::string recordText = engine::ReadFile(record).value_or("");
    const bool same = recorded && listed && *recorded == *listed &&
                      recordText.find("\nContent:" + contentHash + "\n") != std::string::npos;
    const int floor = o.listVersion + 1;
    // Unchanged content still gets a new number when the built-in version has caught up: with 5
    // recorded and 5 built in, the floor is 6.
    if (same && *recorded >= floor) return *recorded;
    return std::max({recorded.value_or(0) + 1, listed.value_or(0) + 1, floor});
}

namespace {

// Each group's text is made once, then both hashed into the list and written, so the hash matches
// the file. The text holds the version, so a new version changes every group hash even where the
// files are the same. Content files go first, then the texts that name them.
bool WriteFolder(const Options& o, const fs::path& root, bool server, int version, const std::vector<Group>& groups,
                 std::string& error) {
    std::string list = "Ver:" + std::to_string(version) + "\n";
    std::vector<std::pair<std::string, std::string>> groupTexts;
    for (const auto& g : groups) {
        std::string text = GroupFileText(g, version);
        list += g.name + "||" + Hash(std::vector<std::uint8_t>(text.begin(), text.end())) + "|" +
                std::to_string(g.files.size()) + "\n";
        groupTexts.emplace_back(g.name, text);
    }
    const std::string listName = ListName(o);
    {
        for (const auto& g : groups)
            for (const auto& f : g.files) {
                std::string relative = g.name + "/" + f.name;
                if (!Write(root / (server ? ServerName(relative) : relative), f.bytes, error)) return false;
            }
        for (const auto& [name, text] : groupTexts)
            if (!WriteText(root / (name + ".ver.txt"), text, error)) return false;
        // The list last: a reader that finds it finds everything it names.
        if (!WriteText(root / listName, list, error)) return false;
    }
    return true;
}

} // namespace

bool WriteFolders(const Options& o, const std::vector<Group>& groups, std::string& error, int* served) {
    std::vector<Group> builtIn;
    for (const auto& g : groups) {
        builtIn.push_back(BuiltInPart(g));
        // A file that moved to the server must not linger in an older built-in copy.
        for (const auto& f : g.files) {
            std::error_code ec;
            // The error is ignored because the file is usually not there.
            if (!f.builtIn) fs::remove(o.shipped / (g.name + "/" + f.name), ec);
        }
    }
    const std::string content = ContentHash(groups);
    // Must be settled before the server folder is written, since that replaces the list this
    // reads.
    const int version = ServedVersion(o, content);
    if (!WriteFolder(o, o.server, true, version, groups, error) ||
        !WriteFolder(o, o.shipped, false, o.listVersion, builtIn, error))
        return false;
    // Recorded once the folder is whole, so a pack that stopped half-way is counted as a change.
    if (!WriteText(PackRecordPath(o.server), "Ver:" + std::to_string(version) + "\nContent:" + content + "\n", error))
        return false;
    // Set only after both folders and the record are written; on failure the caller's value is
    // untouched.
    if (served) *served = version;
    return true;
}

} // namespace contentpack
