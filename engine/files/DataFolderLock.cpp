/*
 * Claims a folder for one process by taking a non-blocking exclusive flock on a file in it, and
 * hands the open descriptor to a FlockLock, whose closing of it gives the folder up.
 */
#include "engine/files/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {
namespace {

// An flock on a file in the folder: released by the system however the process ends.
class FlockLock final : public DataFolderLock {
public:
    explicit FlockLock(int fd) : m_fd(fd) {}
    ~FlockLock() override { ::close(m_fd); }

private:
    int m_fd;
};

} // namespace

std::filesystem::path DataFolderLock::LockFile(const std::filesystem::path& folder) {
    return folder / "data.lock";
}

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder, Result& result,
                                                        std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        result = Result::Unwritable;
        error = ec.message();
        return nullptr;
    }
    const std::string path = LockFile(folder).string();
    // O_CLOEXEC keeps a program started from this one from inheriting the descriptor and holding
    // the lock after the game has ended.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        result = Result::Unwritable;
        error = std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        const int why = errno;
        ::close(fd);
        // EWOULDBLOCK means the lock is held through another open of the file.
        result = why == EWOULDBLOCK ? Result::InUse : Result::Unwritable;
        error = std::strerror(why);
        return nullptr;
    }
    result = Result::Held;
    return std::make_unique<FlockLock>(fd);
}

} // namespace engine
