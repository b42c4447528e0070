/*
 * Reads, writes, checks and removes files through POSIX calls and std::filesystem. Both read
 * functions share ReadWhole, and writes fill a temporary file that is then renamed over the
 * target, so a reader finds the old content or the new, not a mixture. A missing file is an
 * ordinary answer and is not logged when reading, checking or removing; other system errors there
 * are. SafeJoin works on path text alone, so nothing has to exist on disk.
 */
#include "engine/files/Files.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string ErrorText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

void LogFailure(std::string_view action, const fs::path& path, const std::string& error) {
    Log::Error("files: cannot " + std::string(action) + " " + path.string() + ": " + error);
}

// ENOTDIR means a parent in the path is not a folder, as in "a.txt/b", so the file cannot exist
// either.
bool IsMissing(int err) {
    return err == ENOENT || err == ENOTDIR;
}

// Reads the whole file into a string or byte vector.
template <typename Buffer> std::optional<Buffer> ReadWhole(const fs::path& path) {
    if (path.empty()) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (!IsMissing(errno)) LogFailure("read", path, ErrorText(errno));
        return std::nullopt;
    }
    struct stat st {};
    int statRc = ::fstat(fd, &st);
    if (statRc != 0 || !S_ISREG(st.st_mode)) {
        // A folder opens read-only without an error, so it is caught here. errno has a meaning
        // only if fstat failed, and it is saved before close can change it.
        int err = statRc != 0 ? errno : (S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        ::close(fd);
        LogFailure("read", path, ErrorText(err));
        return std::nullopt;
    }
    Buffer out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    for (;;) {
        // Reading into a full buffer would ask for 0 bytes and look like the end of the file. A
        // 10-byte file is read, grown to 4106, read again for the 0 that ends the loop, then cut
        // back to 10.
        if (done == out.size()) out.resize(out.size() + 4096); // the file may have grown since fstat
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            LogFailure("read", path, ErrorText(err));
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(done);
    return out;
}

bool WriteAll(int fd, const char* data, size_t size, int& err) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in for it. err is left untouched
            // on success.
            err = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::optional<fs::path> SafeJoin(const fs::path& base, std::string_view relative) {
    if (base.empty() || relative.empty()) return std::nullopt;
    // The C file calls stop at a NUL, so they would open a shorter name than the one checked here.
    if (relative.find('\0') != std::string_view::npos) return std::nullopt;
    if (relative.front() == '/' || relative.front() == '\\') return std::nullopt;

    fs::path out = base;
    size_t start = 0;
    for (;;) {
        size_t end = relative.find_first_of("/\\", start);
        std::string_view segment = relative.substr(start, end == std::string_view::npos ? end : end - start);
        // One bad segment rejects the whole path, so "a//b", "a/" and "a/../b" all give no result.
        if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
        out /= fs::path(std::string(segment));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }

    // Belt and braces: whatever the segments, the result must still sit under base.
    fs::path inside = out.lexically_normal().lexically_relative(base.lexically_normal());
    if (inside.empty() || *inside.begin() == ".." || *inside.begin() == ".") return std::nullopt;
    return out;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    return ReadWhole<std::string>(path);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const fs::path& path) {
    return ReadWhole<std::vector<std::uint8_t>>(path);
}

bool TryWriteFileAtomic(const fs::path& path, std::string_view bytes, std::string& error) {
    if (path.empty() || !path.has_filename()) {
        error = "no file name";
        return false;
    }
    fs::path dir = path.parent_path();
    // A bare "save.dat" has no parent path; "." lets the later folder steps work on it.
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec); // a failure shows up below, with the error that matters

    std::string name = ".";
    name += path.filename().string();
    name += ".tmp-XXXXXX";
    // The temporary file sits beside its target because rename cannot cross file systems.
    // "save.dat" becomes ".save.dat.tmp-" and six characters that mkostemp writes into temp in
    // place.
    std::string temp = (dir / name).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = ErrorText(errno);
        return false;
    }

    // Callers pass errno as an argument, so it is captured before close and unlink can overwrite
    // it.
    auto abandon = [&](int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        error = ErrorText(err);
        return false;
    };

    // Keep the permissions of the file being replaced; mkstemp's 0600 is too tight for a new one.
    struct stat st {};
    mode_t mode = (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ? (st.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return abandon(errno);

    int err = 0;
    if (!WriteAll(fd, bytes.data(), bytes.size(), err)) return abandon(err);
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (::fsync(fd) != 0) return abandon(errno);
    int closed = ::close(fd);
    // Marks the descriptor as gone even if close failed, so abandon does not close a number that
    // may have been reused.
    fd = -1;
    if (closed != 0) return abandon(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon(errno);

    // Makes the rename itself durable; nothing to undo if this part fails.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened or synced still counts
    // as success.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    std::string error;
    if (TryWriteFileAtomic(path, bytes, error)) return true;
    LogFailure("write", path, error);
    return false;
}

bool WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool CreateDirectories(const fs::path& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    std::error_code statEc;
    // The end state decides: a folder that already existed is a success, whatever
    // create_directories reported.
    if (fs::is_directory(path, statEc)) return true;
    LogFailure("create folder", path, ec ? ec.message() : ErrorText(ENOTDIR));
    return false;
}

bool RemoveFile(const fs::path& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::remove(path, ec);
    // A path that is already gone counts as removed, so calling this twice returns true both
    // times.
    if (ec && !IsMissing(ec.value())) {
        LogFailure("remove", path, ec.message());
        return false;
    }
    return true;
}

bool FileExists(const fs::path& path) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (!IsMissing(errno)) LogFailure("inspect", path, ErrorText(errno));
        return false;
    }
    // A folder gives false; stat follows links, so a link to a regular file gives true.
    return S_ISREG(st.st_mode);
}

} // namespace engine
