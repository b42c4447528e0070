/*
 * Checks path joining, whole-file reads, atomic writes and the small file helpers on real files in
 * temporary folders. Failures are expected as a false or empty result, and LogCapture shows which
 * of them also name the path in the log. The write tests share one pattern: put content in place,
 * make the next write fail, then check that the old content is intact and that the folder listing
 * shows no leftover temporary.
 */
#include "engine/files/Files.h"

#include "engine/core/Log.h"
#include "tests/engine/files/TempFolder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to compare with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeJoin, RefusesPathsThatAreEmptyAbsoluteDottedOrEscaping) {
    // Backslashes count as separators here, so "a\\..\\b" is refused just like its slash form. The
    // last entry passes its length because a plain literal would end at the NUL and arrive as the
    // harmless "a".
    const std::string refused[] = {
        "",
        "../x",
        "/etc/passwd",
        "a/../../b",
        "a\\..\\b",
        ".",
        "..",
        "./a",
        "a/.",
        "a/b/..",
        "a//b",
        "a/",
        "\\x",
        "\\\\server\\share",
        "a\\\\b",
        "vercache/../../etc/passwd",
        std::string("a\0b", 3),
    };
    for (const auto& rel : refused)
        EXPECT_FALSE(SafeJoin("/data", rel)) << "accepted [" << rel << "]";
    EXPECT_FALSE(SafeJoin("", "a")) << "an empty base would resolve against the current folder";
}

TEST(SafeJoin, AcceptsPlainRelativePathsAndNormalisesBackslashes) {
    // Dots matter only when they make up a whole path part: "..hidden" and "x..y" are ordinary
    // names.
    const std::pair<std::string, std::string> accepted[] = {
        {"a/b.txt", "/data/a/b.txt"},
        {"vercache/x.zip", "/data/vercache/x.zip"},
        {"DIYNotes\\song 01.json", "/data/DIYNotes/song 01.json"},
        {"..hidden/x..y", "/data/..hidden/x..y"},
    };
    for (const auto& [rel, expected] : accepted) {
        auto joined = SafeJoin("/data", rel);
        ASSERT_TRUE(joined) << rel;
        EXPECT_EQ(joined->string(), expected);
    }
}

TEST(ReadFile, MissingFileIsEmptyWithoutLogButAFolderIsLogged) {
    TempFolder dir;
    LogCapture log;
    EXPECT_FALSE(ReadFile(dir / "missing.txt"));
    EXPECT_FALSE(ReadFile(dir / "no/such/folder.txt"));
    // Checked before the folder is read, since that read is expected to log.
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_FALSE(ReadFile(dir.Path()));
    EXPECT_TRUE(log.Contains(dir.Path().string()));
}

TEST(WriteFileAtomic, CreatesTheFolderAndReplacesContentWholly) {
    TempFolder dir;
    fs::path target = dir / "vercache/allver.ver.txt";
    // The long content comes first so that a write in place without truncation would leave a tail
    // of 'x' after "short".
    std::string big(1 << 20, 'x');
    ASSERT_TRUE(WriteFileAtomic(target, big));
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("short")));
    EXPECT_EQ(ReadFile(target), "short");

    // The zeros and the 255 show that content is neither cut at a NUL nor treated as text.
    std::vector<std::uint8_t> binary = {0, 1, 2, 255, 0};
    ASSERT_TRUE(WriteFileAtomic(target, binary));
    EXPECT_EQ(ReadFileBytes(target), binary);
    EXPECT_EQ(Entries(dir / "vercache"), std::vector<std::string>{"allver.ver.txt"});
}

TEST(WriteFileAtomic, FailureKeepsOldContentAndLeavesNoTemporary) {
    TempFolder dir;
    // Two different obstacles: a folder cannot be replaced by a file, and a regular file cannot
    // serve as a parent folder.
    fs::create_directories(dir / "data/profile.json"); // the target is a folder
    ASSERT_TRUE(
        WriteFileAtomic(dir / "data/blocker", std::string_view("file"))); // a file where a folder must go

    struct Case {
        fs::path target;
        const char* what;
    } cases[] = {
        {dir / "data/profile.json", "target is a folder"},
        {dir / "data/blocker/x.txt", "parent is a file"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(WriteFileAtomic(c.target, std::string_view("new"))) << c.what;
        EXPECT_TRUE(log.Contains(c.target.string())) << c.what;
    }
    EXPECT_EQ(ReadFile(dir / "data/blocker"), "file");
    EXPECT_EQ(Entries(dir / "data"), (std::vector<std::string>{"blocker", "profile.json"}));
}

TEST(WriteFileAtomic, WriteFailingHalfwayKeepsOldContent) {
    TempFolder dir;
    fs::path target = dir / "save.json";
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("old content")));

    // A file-size limit makes the write fail after the first 4 KiB, with the temporary half written.
    pid_t child = fork();
    // The limit is set in a child process because it covers the whole process, and a lowered hard
    // limit cannot be raised again without special rights.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ would kill the child. Ignored, it lets the write return an error,
        // which is the path under test.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        Log::SetStderr(false);
        bool wrote = WriteFileAtomic(target, std::string(64 * 1024, 'n'));
        // _exit runs no destructors or exit handlers, so the child's copies of dir and the test
        // framework leave alone what the parent still checks. Exit code 0 means the write was
        // refused.
        _exit(wrote ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this must hold before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
    EXPECT_EQ(ReadFile(target), "old content");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"save.json"});
}

TEST(WriteFileAtomic, ReadOnlyFolderKeepsOldContent) {
    TempFolder dir;
    fs::path target = dir / "ro/save.json";
    // Written while the folder still allows it, as the later write needs old content to keep.
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("old")));
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write despite the permission bits, so the failure could not be provoked. The rights
    // go back first because GTEST_SKIP returns from the test.
    if (::access((dir / "ro").c_str(), W_OK) == 0) {
        fs::permissions(dir / "ro", fs::perms::owner_all);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    LogCapture log;
    EXPECT_FALSE(WriteFileAtomic(target, std::string_view("new")));
    // Restored before the checks, so the folder is writable again whatever they find.
    fs::permissions(dir / "ro", fs::perms::owner_all);
    EXPECT_TRUE(log.Contains(target.string()));
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(Entries(dir / "ro"), std::vector<std::string>{"save.json"});
}

TEST(FileHelpers, ReportFailureByResult) {
    TempFolder dir;
    ASSERT_TRUE(WriteFileAtomic(dir / "file", std::string_view("x")));
    LogCapture log;

    EXPECT_TRUE(CreateDirectories(dir / "a/b/c"));
    EXPECT_TRUE(CreateDirectories(dir / "a/b/c")) << "an existing folder is success";
    // "file" is a regular file, so no folder can be made below it.
    EXPECT_FALSE(CreateDirectories(dir / "file/sub"));
    EXPECT_TRUE(log.Contains((dir / "file/sub").string()));

    EXPECT_TRUE(FileExists(dir / "file"));
    EXPECT_FALSE(FileExists(dir / "a")) << "a folder is not a file";
    EXPECT_FALSE(FileExists(dir / "missing"));

    EXPECT_TRUE(RemoveFile(dir / "file"));
    EXPECT_FALSE(FileExists(dir / "file"));
    EXPECT_TRUE(RemoveFile(dir / "file")) << "nothing there is success";
    // Drops the earlier lines, so the match below can only come from this removal.
    log.Clear();
    // The folder still holds b/c from above.
    EXPECT_FALSE(RemoveFile(dir / "a")) << "a folder with content stays";
    EXPECT_TRUE(log.Contains((dir / "a").string()));
}

} // namespace
} // namespace engine
