/*
 * Maps asset names to places on disk and does the file work there. The path builders join names
 * under the shipped or the writable folder, and the static Platform picks the form of the result.
 * LoadFile, IsFileExist, SaveFile, DeleteFile and GetWritablePath first pass their path through
 * Resolve, while the Safe* methods take the path as given. Writes meet in WriteSafely, reads by
 * the SafeRead* methods in ReadSafely and folder listings in Walk, so logging and failure values
 * are decided in one place for each. Platform is the one piece of mutable state here.
 */
#include "game/resources/FileUtility.h"

#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "game/resources/Const.h"
#include "game/shell/GameLog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace TernGameRes {

namespace fs = std::filesystem;
using TernGameLibs::GameLog;

// A plain static without a lock, read on each call of the path builders: a change alters the paths
// made afterwards, not strings already handed out. GetPlatformName ignores it and goes by its
// argument.
RuntimePlatform FileUtility::Platform = RuntimePlatform::LinuxPlayer;

namespace {

// The closing slash belongs to the prefix. It keeps "Assets/AssetsPackageOld/x" from matching, and
// cutting by this length leaves "ui/a.png" without a leading slash.
const std::string kPackagePrefix = "Assets/AssetsPackage/";
const std::string kContentPacks = "ContentPacks";

// An empty side adds no separator, so the other comes back unchanged. Only the end of a is looked
// at; b is expected to have no leading slash, as Combine("a", "/b") gives "a//b".
std::string Combine(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (a.back() == '/' || a.back() == '\\') return a + b;
    return a + "/" + b;
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values other than EOF, and char may be signed, hence the
    // cast. The work is done byte by byte, so multi-byte characters are not lowercased as units.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Takes the code as an argument instead of reading errno, so a caller can save it before another
// call overwrites it.
std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// Gives the owner write permission back, as clearing a read-only attribute does.
void ClearReadOnly(const fs::path& p) {
    // stat follows links, so it is the target's mode that is tested. The 07777 mask drops the file
    // type bits and keeps the permissions: 0444 becomes 0644. A failed chmod is not reported; the
    // operation that follows shows the result.
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        ::chmod(p.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

// Only relative paths are checked and joined; an absolute one passes through untouched, so its
// caller answers for it. An empty result has already been logged, and callers just stop.
std::optional<fs::path> Resolve(const std::string& filePath, bool isAbsolutePath) {
    if (isAbsolutePath) return fs::path(filePath);
    auto joined = engine::SafeJoin(FileUtility::WritableFolder(), filePath);
    if (!joined) GameLog::Error("unsafe relative path refused: " + filePath);
    return joined;
}

// Matches the whole text, case-sensitively, not just a part of it: "a?" fits "ab" but not "abc".
bool WildcardMatch(const char* pattern, const char* text) {
    if (*pattern == '\0') return *text == '\0';
    // A star first tries to match nothing, then swallows one character and tries again. For "*.ab"
    // against "x.ab", ".ab" fails at "x", the star takes the "x", and the rest matches. Several
    // stars multiply the attempts on long names.
    if (*pattern == '*') return WildcardMatch(pattern + 1, text) || (*text && WildcardMatch(pattern, text + 1));
    if (*text && (*pattern == '?' || *pattern == *text)) return WildcardMatch(pattern + 1, text + 1);
    return false;
}

// Lists everything below path, but not path itself. A listing error ends the walk with a log line
// and returns what was collected so far, so a missing folder gives an empty list, not a failure
// value.
template <class Filter> std::vector<std::string> Walk(const std::string& path, bool dirs, Filter keep) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, which controls the loop: an entry whose type cannot be read is
        // passed over instead of ending the walk.
        std::error_code typeEc;
        bool isDir = it->is_directory(typeEc);
        bool isFile = it->is_regular_file(typeEc);
        if ((dirs && isDir) || (!dirs && isFile))
            if (keep(it->path())) out.push_back(it->path().string());
    }
    if (ec) GameLog::Error("cannot list " + path + ": " + ec.message());
    // Directory iteration has no defined order; sorting makes the result the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// Folds both ways of failing, a false return with an error text and an exception, into one logged
// false. An empty path fails without a log line.
bool WriteSafely(const char* what, const std::string& outFile, std::string_view bytes) {
    if (outFile.empty()) return false;
    try {
        ClearReadOnly(outFile);
        std::string error;
        if (engine::TryWriteFileAtomic(outFile, bytes, error)) return true;
        GameLog::Error(std::string(what) + " failed! path = {0} with err = {1}", outFile, error);
    } catch (const std::exception& e) {
        GameLog::Error(std::string(what) + " failed! path = {0} with err = {1}", outFile, e.what());
    }
    return false;
}

// A missing file gives none silently, while one that exists but cannot be opened is logged. An
// existing empty file gives an empty Buffer, so callers must test the optional and not the size.
template <class Buffer> std::optional<Buffer> ReadSafely(const char* what, const std::string& inFile) {
    if (inFile.empty()) return std::nullopt;
    try {
        std::error_code ec;
        if (!fs::exists(inFile, ec)) return std::nullopt;
        ClearReadOnly(inFile);
        std::ifstream in(inFile, std::ios::binary);
        if (!in) {
            GameLog::Error(std::string(what) + " failed! path = {0} with err = {1}", inFile, ErrnoText(errno));
            return std::nullopt;
        }
        // The extra parentheses around the first iterator matter: without them this line would
        // declare a function instead of a buffer.
        Buffer out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            GameLog::Error(std::string(what) + " failed! path = {0} with err = {1}", inFile, "read error");
            return std::nullopt;
        }
        return out;
    } catch (const std::exception& e) {
        GameLog::Error(std::string(what) + " failed! path = {0} with err = {1}", inFile, e.what());
    }
    return std::nullopt;
}

} // namespace

// "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a": blank lines are kept, but a final
// line end adds no empty line. Empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        // Steps over the "\n" of a "\r\n" pair so that it does not produce an extra blank line. In
        // "a\r\nb", i moves from 1 to 2, start becomes 3, and "b" is taken after the loop.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool IsSafeRelativePath(const std::string& relative) {
    // The base is a placeholder; only the success of the join counts. This way the answer follows
    // the same rule that Resolve applies to real paths.
    return engine::SafeJoin("/base", relative).has_value();
}

// The first root that holds the folder wins, so the order of the roots is their priority. If none
// holds it, the result is still a path, under the first root or relative when there are no roots,
// and need not exist.
std::string FileUtility::ShippedFilesFolder() {
    auto roots = engine::Paths::ResourceRoots();
    for (const auto& root : roots) {
        std::error_code ec;
        if (fs::is_directory(root / Const::AssetDirname, ec)) return (root / Const::AssetDirname).string();
    }
    return roots.empty() ? Const::AssetDirname : (roots.front() / Const::AssetDirname).string();
}

std::string FileUtility::WritableFolder() {
    return engine::Paths::DataFolder().string();
}

// Just the two mobile platforms have a name. The others, the default LinuxPlayer included, log an
// error and give none, so callers must handle that.
std::optional<std::string> FileUtility::GetPlatformName(RuntimePlatform platform) {
    if (platform == RuntimePlatform::IPhonePlayer) return "ios";
    if (platform == RuntimePlatform::Android) return "android";
    GameLog::Error("Error platform!!!");
    return std::nullopt;
}

std::string FileUtility::GetShippedFilesFilePath(const std::string& assetPath) {
    std::string base;
    if (IsEditor(Platform) || Platform == RuntimePlatform::IPhonePlayer || Platform == RuntimePlatform::LinuxPlayer) {
        base = Combine("file://" + ShippedFilesFolder(), kContentPacks);
    } else if (Platform == RuntimePlatform::Android) {
        base = Combine(ShippedFilesFolder(), kContentPacks);
    } else {
        // The branches above cover each current enumerator, so this is for values added later. The
        // base stays empty, and assetPath then comes back without a folder.
        GameLog::Error("Unsupported platform!!!");
    }
    return assetPath.empty() ? base : Combine(base, assetPath);
}

std::string FileUtility::GetShippedFilesDataPath(const std::string& assetPath) {
    std::string base = Combine(ShippedFilesFolder(), kContentPacks);
    return assetPath.empty() ? base : Combine(base, assetPath);
}

std::string FileUtility::GetPersistentDataPath(const std::string& assetPath) {
    std::string out = Combine(WritableFolder(), kContentPacks);
    if (!assetPath.empty()) out = Combine(out, assetPath);
    // "\" separates folders only on Windows; anywhere else it would become part of a name.
    if (Platform == RuntimePlatform::WindowsEditor) out = FormatToSysFilePath(out);
    return out;
}

std::string FileUtility::GetPersistentFilePath(const std::string& assetPath) {
    return "file://" + GetPersistentDataPath(assetPath);
}

bool FileUtility::CheckPersistentFileExsits(const std::string& filePath) {
    return engine::FileExists(GetPersistentDataPath(filePath));
}

// A copy in the writable folder takes precedence over the shipped one. The disk is asked on each
// call, so the answer can change once a file is saved; the shipped file is not checked for
// existence.
std::string FileUtility::GetContentPackFileUrl(const std::string& filePath) {
    return CheckPersistentFileExsits(filePath) ? GetPersistentFilePath(filePath) : GetShippedFilesFilePath(filePath);
}

// Example: "Assets/AssetsPackage/UI/My Panel.v2.prefab" loses its prefix, then its space, then
// ".prefab"; the remaining dot becomes "_", and lowercasing gives "ui/mypanel_v2".
std::optional<std::string> FileUtility::ContentPackPathToContentPackName(const std::string& assetPath) {
    if (assetPath.empty()) return std::nullopt;
    std::string name = assetPath;
    if (name.rfind("Assets/", 0) == 0) name = AssetsPathToPackagePath(name);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    size_t dot = name.rfind('.');
    // Must run before dots are replaced, or the extension would become part of the name. A dot at
    // position 0 is not taken for an extension: ".cfg" ends as "_cfg".
    if (dot != std::string::npos && dot != 0) name.erase(dot);
    std::replace(name.begin(), name.end(), '.', '_');
    return Lower(name);
}

// A path without the prefix is logged but returned unchanged, so the result does not show the
// failure; IsPackagePath tells beforehand.
std::string FileUtility::AssetsPathToPackagePath(const std::string& assetPath) {
    if (assetPath.rfind(kPackagePrefix, 0) == 0) return assetPath.substr(kPackagePrefix.size());
    GameLog::Error("Asset path is not a package path!");
    return assetPath;
}

std::string FileUtility::PackagePathToAssetsPath(const std::string& assetPath) {
    return kPackagePrefix + assetPath;
}

bool FileUtility::IsPackagePath(const std::string& assetPath) {
    return assetPath.rfind(kPackagePrefix, 0) == 0;
}

std::optional<std::string> FileUtility::GetWritablePath(const std::string& relativeFilePath) {
    auto p = Resolve(relativeFilePath, false);
    if (!p) return std::nullopt;
    return p->string();
}

std::string FileUtility::FormatToZephPath(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string FileUtility::FormatToSysFilePath(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// With a first root of "/x/assets", "/x/assets/ui/a.png" becomes "Assets/ui/a.png" and the root
// itself "Assets". Both sides get forward slashes before the comparison, which is case-sensitive.
// Further resource roots are not considered.
std::optional<std::string> FileUtility::FullPathToAssetPath(const std::string& full_path) {
    std::string path = FormatToZephPath(full_path);
    auto roots = engine::Paths::ResourceRoots();
    if (roots.empty()) return std::nullopt;
    std::string dataPath = FormatToZephPath(roots.front().string());
    if (path.size() < dataPath.size() || path.compare(0, dataPath.size(), dataPath) != 0) return std::nullopt;
    std::string rest = path.substr(dataPath.size());
    if (!rest.empty() && rest.front() != '/') return std::nullopt; // "/x/assets2" is not inside "/x/assets"
    return AssetsFolderName + rest;
}

std::string FileUtility::GetFileExtension(const std::string& path) {
    return Lower(fs::path(path).extension().string());
}

std::optional<Bytes> FileUtility::LoadFile(const std::string& filePath, bool isAbsolutePath) {
    if (filePath.empty()) return std::nullopt;
    auto p = Resolve(filePath, isAbsolutePath);
    if (!p) return std::nullopt;
    return engine::ReadFileBytes(*p);
}

bool FileUtility::IsFileExist(const std::string& filePath, bool isAbsolutePath) {
    if (filePath.empty()) return false;
    auto p = Resolve(filePath, isAbsolutePath);
    return p && engine::FileExists(*p);
}

// Returns the resolved path, which tells a caller with a relative path where the file went. The
// last parameter has no effect.
std::optional<std::string> FileUtility::SaveFile(const Bytes& bytes, const std::string& filePath, bool isAbsolutePath,
                                                 bool /*isSaveResource*/) {
    if (filePath.empty()) return std::nullopt;
    auto p = Resolve(filePath, isAbsolutePath);
    if (!p) return std::nullopt;
    if (!SafeWriteAllBytes(p->string(), bytes)) return std::nullopt;
    return p->string();
}

// Starts no thread: the write runs on the calling one and is finished on return. The path is used
// as given, not joined under the writable folder.
std::optional<std::string> FileUtility::SaveFileOtherThread(const Bytes& bytes, const std::string& filePath) {
    return SaveFile(bytes, filePath, true);
}

void FileUtility::DeleteFile(const std::string& filePath, bool isAbsolutePath) {
    if (filePath.empty()) return;
    if (auto p = Resolve(filePath, isAbsolutePath)) engine::RemoveFile(*p);
}

std::optional<std::vector<std::string>> FileUtility::GetSpecifyFilesInFolder(const std::string& path,
                                                                            const std::vector<std::string>& extensions,
                                                                            bool exclude) {
    if (path.empty()) return std::nullopt;
    std::vector<std::string> wanted;
    for (const auto& e : extensions) wanted.push_back(Lower(e));
    return Walk(path, false, [&](const fs::path& p) {
        // An empty list lets every file through, even with exclude set; GetAllFilesInFolder relies
        // on this. Otherwise entries need their dot: ".PNG" fits "a.png", but "png" fits nothing.
        if (wanted.empty()) return true;
        bool listed = std::find(wanted.begin(), wanted.end(), Lower(p.extension().string())) != wanted.end();
        return exclude ? !listed : listed;
    });
}

std::optional<std::vector<std::string>> FileUtility::GetSpecifyFilesInFolder(const std::string& path,
                                                                            const std::string& pattern) {
    if (path.empty()) return std::nullopt;
    // Only the file name is matched, so a pattern with a slash in it finds nothing.
    return Walk(path, false,
                [&](const fs::path& p) { return WildcardMatch(pattern.c_str(), p.filename().string().c_str()); });
}

std::optional<std::vector<std::string>> FileUtility::GetAllFilesInFolder(const std::string& path) {
    return GetSpecifyFilesInFolder(path);
}

std::optional<std::vector<std::string>> FileUtility::GetAllDirsInFolder(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return Walk(path, true, [](const fs::path&) { return true; });
}

void FileUtility::CheckFileAndCreateDirWhenNeeded(const std::string& filePath) {
    if (filePath.empty()) return;
    fs::path dir = fs::path(filePath).parent_path();
    // A bare name such as "a.txt" has no parent, and there is nothing to create.
    if (!dir.empty()) engine::CreateDirectories(dir);
}

void FileUtility::CheckDirAndCreateWhenNeeded(const std::string& folderPath) {
    if (folderPath.empty()) return;
    engine::CreateDirectories(folderPath);
}

// Empties the folder depth first, because fs::remove deletes a folder only when it is empty.
// Failures are neither logged nor returned; a caller who needs to know looks afterwards, as
// SafeDeleteDir does.
void FileUtility::DeleteDirectory(const std::string& dirPath) {
    std::error_code ec;
    for (fs::directory_iterator it(dirPath, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // A link to a folder goes to the other branch and is removed as a link. Descending into it
        // would delete the contents of its target.
        if (it->is_directory(typeEc) && !it->is_symlink(typeEc)) {
            DeleteDirectory(it->path().string());
        } else {
            ClearReadOnly(it->path());
            fs::remove(it->path(), typeEc);
        }
    }
    fs::remove(dirPath, ec);
}

bool FileUtility::SafeWriteAllBytes(const std::string& outFile, const Bytes& outBytes) {
    return WriteSafely("SafeWriteAllBytes", outFile,
                       std::string_view(reinterpret_cast<const char*>(outBytes.data()), outBytes.size()));
}

bool FileUtility::SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines) {
    std::string text;
    // The last line gets its "\n" too, so SafeReadAllLines returns the same list, provided no line
    // contains a line break itself.
    for (const auto& line : outLines) text += line + "\n";
    return WriteSafely("SafeWriteAllLines", outFile, text);
}

bool FileUtility::SafeWriteAllText(const std::string& outFile, const std::string& text) {
    return WriteSafely("SafeWriteAllText", outFile, text);
}

std::optional<Bytes> FileUtility::SafeReadAllBytes(const std::string& inFile) {
    return ReadSafely<Bytes>("SafeReadAllBytes", inFile);
}

std::optional<std::vector<std::string>> FileUtility::SafeReadAllLines(const std::string& inFile) {
    auto text = ReadSafely<std::string>("SafeReadAllLines", inFile);
    if (!text) return std::nullopt;
    return SplitLines(*text);
}

std::optional<std::string> FileUtility::SafeReadAllText(const std::string& inFile) {
    return ReadSafely<std::string>("SafeReadAllText", inFile);
}

bool FileUtility::SafeClearDir(const std::string& folderPath) {
    if (folderPath.empty()) return true;
    try {
        std::error_code ec;
        // A plain file at this path is removed as well, since DeleteDirectory ends with fs::remove
        // on the path itself; a folder then takes its place.
        if (fs::exists(folderPath, ec)) DeleteDirectory(folderPath);
        fs::create_directories(folderPath, ec);
        if (!fs::is_directory(folderPath)) {
            GameLog::Error("SafeClearDir failed! path = {0} with err = {1}", folderPath,
                           ec ? ec.message() : std::string("not a folder"));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        GameLog::Error("SafeClearDir failed! path = {0} with err = {1}", folderPath, e.what());
    }
    return false;
}

bool FileUtility::SafeDeleteDir(const std::string& folderPath) {
    try {
        std::error_code ec;
        if (!folderPath.empty() && fs::exists(folderPath, ec)) DeleteDirectory(folderPath);
        // DeleteDirectory returns nothing, so looking again is how a failed deletion is noticed.
        // An empty or missing path counts as deleted.
        if (!folderPath.empty() && fs::exists(folderPath, ec)) {
            GameLog::Error("SafeDeleteDir failed! path = {0} with err: {1}", folderPath, "the folder is still there");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        GameLog::Error("SafeDeleteDir failed! path = {0} with err: {1}", folderPath, e.what());
    }
    return false;
}

bool FileUtility::SafeDeleteFile(const std::string& filePath) {
    try {
        if (filePath.empty()) return true;
        std::error_code ec;
        if (!fs::exists(filePath, ec)) return true;
        ClearReadOnly(filePath);
        // remove also returns false, with ec clear, when the file vanished after the exists check.
        // That counts as success, so ec has to be tested too.
        if (!fs::remove(filePath, ec) && ec) {
            GameLog::Error("SafeDeleteFile failed! path = {0} with err: {1}", filePath, ec.message());
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        GameLog::Error("SafeDeleteFile failed! path = {0} with err: {1}", filePath, e.what());
    }
    return false;
}

bool FileUtility::SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName) {
    if (sourceFileName.empty()) return false;
    try {
        std::error_code ec;
        // A source that is not there counts as done, so true does not prove that the destination
        // exists. SafeCopyFile answers false in the same case.
        if (!fs::exists(sourceFileName, ec)) return true;
        ClearReadOnly(sourceFileName);
        CheckFileAndCreateDirWhenNeeded(destFileName);
        if (::rename(sourceFileName.c_str(), destFileName.c_str()) == 0) return true;
        // Saved at once, since later calls, logging among them, may overwrite errno.
        int err = errno;
        if (err == EXDEV) {
            // Another file system: copy beside the destination (itself an atomic replace), then let go of
            // the source.
            auto bytes = engine::ReadFileBytes(sourceFileName);
            // Stands for the case where the read gave nothing: the && then skips the write, which
            // would otherwise supply the error text.
            std::string error = "cannot read the source";
            if (bytes && engine::TryWriteFileAtomic(destFileName,
                                                    std::string_view(reinterpret_cast<const char*>(bytes->data()),
                                                                     bytes->size()),
                                                    error)) {
                // The destination is complete by now, so a failure to remove the source is ignored
                // and the source may remain.
                fs::remove(sourceFileName, ec);
                return true;
            }
            GameLog::Error("SafeRenameFile failed! path = {0} with err: {1}", sourceFileName, error);
            return false;
        }
        GameLog::Error("SafeRenameFile failed! path = {0} with err: {1}", sourceFileName, ErrnoText(err));
    } catch (const std::exception& e) {
        GameLog::Error("SafeRenameFile failed! path = {0} with err: {1}", sourceFileName, e.what());
    }
    return false;
}

bool FileUtility::SafeCopyFile(const std::string& fromFile, const std::string& toFile) {
    if (fromFile.empty()) return false;
    try {
        std::error_code ec;
        if (!fs::exists(fromFile, ec)) return false;
        CheckFileAndCreateDirWhenNeeded(toFile);
        // Copy beside the destination and rename over it, so the old copy stays until the new one is whole.
        std::string tempName = ".";
        // "/d/a.bin" is copied to "/d/.a.bin.copy-tmp"; the same folder keeps the rename within
        // one file system. The name is fixed for each destination, so two copies to one
        // destination must not overlap.
        tempName += fs::path(toFile).filename().string();
        tempName += ".copy-tmp";
        fs::path temp = fs::path(toFile).parent_path() / tempName;
        // Overwriting lets a temporary file left by an interrupted copy be replaced instead of
        // blocking this one.
        fs::copy_file(fromFile, temp, fs::copy_options::overwrite_existing, ec);
        // Runs the rename only after a good copy and puts its errno into ec, so one branch below
        // cleans up after either failure.
        if (!ec && ::rename(temp.c_str(), toFile.c_str()) != 0) ec = std::error_code(errno, std::generic_category());
        if (ec) {
            // A separate code for the cleanup, so that ec still holds the original error for the
            // log.
            std::error_code rmEc;
            fs::remove(temp, rmEc);
            GameLog::Error("SafeCopyFile failed! formFile = {0}, toFile = {1}, with err = {2}", fromFile, toFile,
                           ec.message());
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        GameLog::Error("SafeCopyFile failed! formFile = {0}, toFile = {1}, with err = {2}", fromFile, toFile, e.what());
    }
    return false;
}

} // namespace TernGameRes
