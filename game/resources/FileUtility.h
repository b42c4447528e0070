#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TernGameRes {

using Bytes = std::vector<std::uint8_t>;

enum class RuntimePlatform { LinuxPlayer, WindowsEditor, OSXEditor, Android, IPhonePlayer };

// Path conversions and file operations that never throw: failures log the path and the error and come
// back as a failure value. Relative paths that come from data are joined under their base folder with
// the safe join, so a bad one is refused with a log line instead of reaching the disk.
class FileUtility {
public:
    static inline const std::string AssetsFolderName = "Assets";

    // The platform the paths are made for; the desktop player reads its built-in files like the editor.
    static RuntimePlatform Platform;
    static bool IsEditor(RuntimePlatform p) {
        return p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::OSXEditor;
    }

    // The built-in data folder (the "ShippedFiles" folder of the built-in resources) and the writable one.
    static std::string ShippedFilesFolder();
    static std::string WritableFolder();

    static std::optional<std::string> GetPlatformName(RuntimePlatform platform);
    static std::string GetShippedFilesFilePath(const std::string& assetPath = "");
    static std::string GetShippedFilesDataPath(const std::string& assetPath = "");
    static std::string GetPersistentDataPath(const std::string& assetPath = "");
    static std::string GetPersistentFilePath(const std::string& assetPath = "");
    static bool CheckPersistentFileExsits(const std::string& filePath);
    static std::string GetContentPackFileUrl(const std::string& filePath);
    static std::optional<std::string> ContentPackPathToContentPackName(const std::string& assetPath);
    static std::string AssetsPathToPackagePath(const std::string& assetPath);
    static std::string PackagePathToAssetsPath(const std::string& assetPath);
    static bool IsPackagePath(const std::string& assetPath);
    // Refused (none, with a log line) when the relative path is not a safe one.
    static std::optional<std::string> GetWritablePath(const std::string& relativeFilePath);
    static std::string FormatToZephPath(const std::string& path);
    static std::string FormatToSysFilePath(const std::string& path);
    static std::optional<std::string> FullPathToAssetPath(const std::string& full_path);
    static std::string GetFileExtension(const std::string& path);

    static std::optional<Bytes> LoadFile(const std::string& filePath, bool isAbsolutePath = false);
    static bool IsFileExist(const std::string& filePath, bool isAbsolutePath = false);
    static std::optional<std::string> SaveFile(const Bytes& bytes, const std::string& filePath,
                                               bool isAbsolutePath = false, bool isSaveResource = false);
    static std::optional<std::string> SaveFileOtherThread(const Bytes& bytes, const std::string& filePath);
    static void DeleteFile(const std::string& filePath, bool isAbsolutePath = false);
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
        const std::string& path, const std::vector<std::string>& extensions = {}, bool exclude = false);
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(const std::string& path,
                                                                           const std::string& pattern);
    static std::optional<std::vector<std::string>> GetAllFilesInFolder(const std::string& path);
    static std::optional<std::vector<std::string>> GetAllDirsInFolder(const std::string& path);
    static void CheckFileAndCreateDirWhenNeeded(const std::string& filePath);
    static void CheckDirAndCreateWhenNeeded(const std::string& folderPath);
    static void DeleteDirectory(const std::string& dirPath);

    // Writes go to a sibling temporary file that is flushed and renamed over the target, so a crash
    // leaves the old file or the new one, never half of one.
    static bool SafeWriteAllBytes(const std::string& outFile, const Bytes& outBytes);
    static bool SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines);
    static bool SafeWriteAllText(const std::string& outFile, const std::string& text);
    static std::optional<Bytes> SafeReadAllBytes(const std::string& inFile);
    static std::optional<std::vector<std::string>> SafeReadAllLines(const std::string& inFile);
    static std::optional<std::string> SafeReadAllText(const std::string& inFile);
    static bool SafeClearDir(const std::string& folderPath);
    static bool SafeDeleteDir(const std::string& folderPath);
    static bool SafeDeleteFile(const std::string& filePath);
    // One rename over the destination: at every moment either the old or the new file is there.
    static bool SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName);
    static bool SafeCopyFile(const std::string& fromFile, const std::string& toFile);
};

// Lines split at "\r\n", "\n" or "\r"; a last line without an end counts.
std::vector<std::string> SplitLines(const std::string& text);
// Whether the path is relative and safe to join under a base folder (no absolute start, NUL, empty, "."
// or ".." segment, no backslash tricks).
bool IsSafeRelativePath(const std::string& relative);

} // namespace TernGameRes
