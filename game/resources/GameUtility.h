/*
 * Forwards path formatting, folder listing and file reads and writes to FileUtility, passing the
 * arguments on as they come and returning its results unchanged. The class holds no state besides
 * one constant, and its methods are static, so no object is needed. A change of behaviour belongs
 * in FileUtility, where it reaches the callers of both classes; EndsWith is the exception, as its
 * logic lives here.
 */
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/resources/FileUtility.h"

namespace TernGameRes {

// The second copy of the file operations, with the same behaviour and texts as FileUtility's.
class GameUtility {
public:
    // Being inline, this is one object shared by every source file that includes the header. It is
    // built during static initialization, so constructors of other global objects must not count
    // on it.
    static inline const std::string AssetsFolderName = "Assets";

    static std::string FormatToZephPath(const std::string& path) { return FileUtility::FormatToZephPath(path); }
    static std::string FormatToSysFilePath(const std::string& path) { return FileUtility::FormatToSysFilePath(path); }
    // The result may be empty, so test it before use.
    static std::optional<std::string> FullPathToAssetPath(const std::string& p) { return FileUtility::FullPathToAssetPath(p); }
    static std::string GetFileExtension(const std::string& path) { return FileUtility::GetFileExtension(path); }
    // A call with the path alone lands here, because the pattern overload has no default for its
    // second argument.
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(const std::string& path,
                                                                           const std::vector<std::string>& extensions = {},
                                                                           bool exclude = false) {
        return FileUtility::GetSpecifyFilesInFolder(path, extensions, exclude);
    }
    // A plain string as second argument selects this overload, since a string does not convert to
    // a vector of extensions.
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(const std::string& path,
                                                                           const std::string& pattern) {
        return FileUtility::GetSpecifyFilesInFolder(path, pattern);
    }
    // No list and an empty list are different answers; a caller that loops over the result has to
    // rule out the first.
    static std::optional<std::vector<std::string>> GetAllFilesInFolder(const std::string& path) {
        return FileUtility::GetAllFilesInFolder(path);
    }
    static std::optional<std::vector<std::string>> GetAllDirsInFolder(const std::string& path) {
        return FileUtility::GetAllDirsInFolder(path);
    }
    static void CheckFileAndCreateDirWhenNeeded(const std::string& p) { FileUtility::CheckFileAndCreateDirWhenNeeded(p); }
    static void CheckDirAndCreateWhenNeeded(const std::string& p) { FileUtility::CheckDirAndCreateWhenNeeded(p); }
    static void DeleteDirectory(const std::string& p) { FileUtility::DeleteDirectory(p); }

    // The bool is the only report the caller gets through this signature, so check it where the
    // write matters.
    static bool SafeWriteAllBytes(const std::string& f, const Bytes& b) { return FileUtility::SafeWriteAllBytes(f, b); }
    static bool SafeWriteAllLines(const std::string& f, const std::vector<std::string>& l) {
        return FileUtility::SafeWriteAllLines(f, l);
    }
    static bool SafeWriteAllText(const std::string& f, const std::string& t) { return FileUtility::SafeWriteAllText(f, t); }
    // An empty file and no result can be told apart here, as the optional is separate from the
    // bytes it holds.
    static std::optional<Bytes> SafeReadAllBytes(const std::string& f) { return FileUtility::SafeReadAllBytes(f); }
    static std::optional<std::vector<std::string>> SafeReadAllLines(const std::string& f) {
        return FileUtility::SafeReadAllLines(f);
    }
    static std::optional<std::string> SafeReadAllText(const std::string& f) { return FileUtility::SafeReadAllText(f); }
    static bool SafeClearDir(const std::string& p) { return FileUtility::SafeClearDir(p); }
    static bool SafeDeleteDir(const std::string& p) { return FileUtility::SafeDeleteDir(p); }
    static bool SafeDeleteFile(const std::string& p) { return FileUtility::SafeDeleteFile(p); }
    static bool SafeRenameFile(const std::string& s, const std::string& d) { return FileUtility::SafeRenameFile(s, d); }
    static bool SafeCopyFile(const std::string& f, const std::string& t) { return FileUtility::SafeCopyFile(f, t); }

    // The path is not empty and ends with the character.
    static bool EndsWith(const std::string& path, char value) { return !path.empty() && path.back() == value; }
};

} // namespace TernGameRes
