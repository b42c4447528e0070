#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// One process's exclusive use of a data folder, held until the object goes. Two copies of the game on
// one folder would each overwrite what the other saved. An interface, so a platform without file locks
// (a browser's tabs) can bring its own.
class DataFolderLock {
public:
    enum class Result {
        Held,      // this process has the folder
        InUse,     // another process holds it
        Unwritable // the folder cannot be written at all (error says why): nothing can be saved there
    };
    virtual ~DataFolderLock() = default;

    // Takes the lock on folder (created when missing). Null unless Held.
    static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& folder, Result& result,
                                                   std::string& error);
    // The lock file inside a folder.
    static std::filesystem::path LockFile(const std::filesystem::path& folder);
};

} // namespace engine
