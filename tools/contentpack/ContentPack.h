#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace contentpack {

// One file of a group: its name in the group ("notes/song01.txt", "sounds/song01") and its bytes.
struct PackedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool builtIn = true; // also in the built-in copy; the rest only on the server
};

struct Group {
    std::string name; // "game-1", "resources"
    std::vector<PackedFile> files;
};

struct Options {
    std::string verCode;
    int listVersion = 1; // the built-in copy's; the server's is always above it (ServedVersion)
    std::filesystem::path tables;    // the built-in tables folder (*.txt)
    std::filesystem::path generated; // the build's generated folder (Sounds/SoundFX/)
    std::filesystem::path songs;     // every demo song (Notes/, Sounds/Songs/)
    std::vector<std::string> builtInSongs; // song names ("song01") whose chart and audio are built in
    std::filesystem::path server;    // content server folder to write
    std::filesystem::path shipped;   // built-in "ShippedFiles" copy to write
};

// A zip archive holding each file under its name; stored, not compressed (audio is compressed already),
// and with a fixed time stamp so the same input gives the same bytes. None (with a message) on failure.
std::optional<std::vector<std::uint8_t>> MakePackage(const std::vector<PackedFile>& entries, std::string& error);

// The two content groups from the project's content: tables into "game-" + VerCode, charts and audio
// packages into "resources". Tables, effects and the built-in songs are marked built in.
std::optional<std::vector<Group>> CollectGroups(const Options& options, std::string& error);

// Writes the version list, the group files and every file, under the server folder (extensionless
// names lower-cased, as the game asks for them), and the same for the built-in files alone under the
// built-in copy (names as listed). The server folder gets the ServedVersion, which is then recorded
// beside it; `served` (if given) receives it.
bool WriteFolders(const Options& options, const std::vector<Group>& groups, std::string& error,
                  int* served = nullptr);

// A hash of what the server serves: every group's name and its files' names, hashes and sizes.
std::string ContentHash(const std::vector<Group>& groups);
// The record of the last pack of a server folder, kept beside it ("<folder>.pack"), since a player's
// game sees a change only when the list version rises.
std::filesystem::path PackRecordPath(const std::filesystem::path& server);
// The list version for the server folder: the previous pack's while the content is the same, one more
// when it changed (or nothing tells what was served before), and always above the built-in copy's.
int ServedVersion(const Options& options, const std::string& contentHash);

// "name|hash|size" lines under "Ver:N|FileCount:M".
std::string GroupFileText(const Group& group, int listVersion);
// The group with its built-in files only.
Group BuiltInPart(const Group& group);

} // namespace contentpack
