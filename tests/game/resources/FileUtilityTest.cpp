/*
 * Checks version comparison, names built from the version code, path conversion, and file helpers
 * run on real files in a temporary folder. Tests on the fixture get their own folder object, and
 * the data folder is set before the body runs. Relative names resolve under that data folder,
 * while the Safe helpers get full paths built from the temporary folder. Failures show as false or
 * an empty optional, and some also as log text, so a log capture is opened before the call it
 * watches.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "engine/core/Log.h"
#include "engine/files/Paths.h"
#include "game/resources/BuildUtils.h"
#include "game/resources/Const.h"
#include "game/resources/FileUtility.h"
#include "game/resources/GameUtility.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/game/resources/TestFiles.h"

using namespace TernGameRes;

namespace {

using tt::test::Slurp;

class FileUtilityTest : public ::testing::Test {
protected:
    // The data folder sits one level below the temporary folder, so a write to "../escape.txt"
    // would land in the temporary folder, where a test can look for it.
    void SetUp() override { engine::Paths::SetDataFolder(dir.Path() / "data"); }
    engine::test::TempFolder dir;
};

TEST(BuildUtilsTest, VersionsCompareByThreeParts) {
    struct Case {
        const char *source, *target;
        bool newer;
    } cases[] = {
        {"1.2.3", "1.2.4", true},   {"1.3.0", "1.2.9", false}, {"1.2", "1.2.1", false},
        {"1.2.3", "1.2.3.9", false}, {"1.2.3", "2.0.0", true},  {"1.2.3", "1.10.0", true},
        {"1.2.3", "1.2.3", false},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildUtils::CheckIsNewVersion(c.source, c.target), c.newer) << c.source << " " << c.target;

    engine::LogCapture log;
    EXPECT_FALSE(BuildUtils::CheckIsNewVersion("1.a.3", "1.2.3"));
    EXPECT_TRUE(log.Contains("parse version error. clientversion: 1.a.3 serverversion: 1.2.3"));
}

TEST(ConstTest, NamesFollowTheVersionCode) {
    ScopedVerCode verCode("7");
    EXPECT_EQ(Const::RES_VER(), "-7");
    EXPECT_EQ(Const::RES_GROUP(), "game-7");
    EXPECT_EQ(Const::FILE_VERSION(), "allver-7.ver.txt");
    // Names are built on each call, so the new code shows at once. It goes in as plain text: "{0}"
    // and "%s" come out unchanged instead of acting as placeholders.
    Const::VerCode = "{0}%s";
    EXPECT_EQ(Const::FILE_VERSION(), "allver-{0}%s.ver.txt");
}

TEST_F(FileUtilityTest, PathConversions) {
    // The package prefix and the last extension go, letters become lower case, the space is
    // dropped and the remaining dot turns into an underscore.
    EXPECT_EQ(FileUtility::ContentPackPathToContentPackName("Assets/AssetsPackage/UI/Main Menu.cover.bytes").value_or(""),
              "ui/mainmenu_cover");
    // A leading dot does not start an extension, otherwise nothing would be left of this name.
    EXPECT_EQ(FileUtility::ContentPackPathToContentPackName(".hidden").value_or(""), "_hidden");
    EXPECT_FALSE(FileUtility::ContentPackPathToContentPackName(""));
    EXPECT_EQ(FileUtility::GetFileExtension("A/B.TXT"), ".txt");
    EXPECT_EQ(GameUtility::GetFileExtension("A/B"), "");
    EXPECT_EQ(FileUtility::FormatToZephPath("a\\b\\c"), "a/b/c");
    EXPECT_EQ(FileUtility::FormatToSysFilePath("a/b"), "a\\b");
    EXPECT_EQ(FileUtility::PackagePathToAssetsPath("ui/x"), "Assets/AssetsPackage/ui/x");
    EXPECT_TRUE(FileUtility::IsPackagePath("Assets/AssetsPackage/ui/x"));
    engine::LogCapture log;
    EXPECT_EQ(FileUtility::AssetsPathToPackagePath("Other/x"), "Other/x");
    EXPECT_TRUE(log.Contains("Asset path is not a package path!"));
    EXPECT_TRUE(GameUtility::EndsWith("a/", '/'));
    EXPECT_FALSE(GameUtility::EndsWith("", '/'));
    EXPECT_FALSE(FileUtility::GetPlatformName(RuntimePlatform::LinuxPlayer));
    EXPECT_EQ(FileUtility::GetPlatformName(RuntimePlatform::Android).value_or(""), "android");
}

TEST_F(FileUtilityTest, RelativePathsFromDataNeverLeaveTheWritableFolder) {
    for (const char* bad : {"../escape.txt", "/etc/passwd", "a//b", "a/./b", "a\\..\\..\\b", ""}) {
        EXPECT_FALSE(FileUtility::GetWritablePath(bad)) << bad;
        EXPECT_FALSE(FileUtility::SaveFile({1, 2}, bad)) << bad;
        EXPECT_FALSE(FileUtility::LoadFile(bad)) << bad;
        EXPECT_FALSE(FileUtility::IsFileExist(bad)) << bad;
    }
    // The return values alone would not show a file written before the refusal.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "escape.txt"));
    auto saved = FileUtility::SaveFile({1, 2, 3}, "sub/file.bin");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (dir.Path() / "data/sub/file.bin").string());
    EXPECT_EQ(FileUtility::LoadFile("sub/file.bin").value_or(Bytes{}), (Bytes{1, 2, 3}));
}

TEST_F(FileUtilityTest, RenameReplacesTheDestinationInOneStep) {
    auto src = (dir.Path() / "a.temp").string(), dst = (dir.Path() / "a").string();
    std::ofstream(src) << "new";
    std::ofstream(dst) << "old";
    // A rename keeps the inode number while a copy gets another, so the source's number is taken
    // before the move.
    struct stat before {};
    ::stat(src.c_str(), &before);
    EXPECT_TRUE(FileUtility::SafeRenameFile(src, dst));
    EXPECT_EQ(Slurp(dst), "new");
    EXPECT_FALSE(std::filesystem::exists(src));
    struct stat after {};
    ::stat(dst.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino) << "moved, not copied";

    // A missing source changes nothing and counts as done.
    EXPECT_TRUE(FileUtility::SafeRenameFile(src, dst));
    EXPECT_EQ(Slurp(dst), "new");
    // An empty path is an error, unlike a source that is merely missing.
    EXPECT_FALSE(FileUtility::SafeRenameFile("", dst));
}

TEST_F(FileUtilityTest, WritesReplaceWholeFilesAndFailuresAreLogged) {
    auto file = (dir.Path() / "x/y.txt").string();
    EXPECT_TRUE(FileUtility::SafeWriteAllText(file, "one"));
    ::chmod(file.c_str(), 0444);
    // The file is read-only by now, and the write must still replace it.
    EXPECT_TRUE(FileUtility::SafeWriteAllLines(file, {"a", "b"}));
    // Every line ends in a newline, the last included, yet reading back gives two lines and no
    // empty third.
    EXPECT_EQ(Slurp(file), "a\nb\n");
    EXPECT_EQ(FileUtility::SafeReadAllLines(file).value_or(std::vector<std::string>{}),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(FileUtility::SafeWriteAllBytes(file, {'z'}));
    EXPECT_EQ(FileUtility::SafeReadAllText(file).value_or(""), "z");
    EXPECT_EQ(FileUtility::SafeReadAllBytes(file).value_or(Bytes{}), (Bytes{'z'}));
    EXPECT_FALSE(FileUtility::SafeWriteAllText("", "x"));
    EXPECT_FALSE(FileUtility::SafeReadAllText((dir.Path() / "missing").string()));

    engine::LogCapture log;
    auto blocked = (dir.Path() / "x/y.txt/under").string(); // a file stands where the folder should be
    EXPECT_FALSE(FileUtility::SafeWriteAllText(blocked, "x"));
    EXPECT_TRUE(log.Contains("SafeWriteAllText failed! path = " + blocked + " with err = "));
    EXPECT_EQ(Slurp(file), "z");
}

TEST_F(FileUtilityTest, CopyClearAndDelete) {
    auto a = (dir.Path() / "a.txt").string(), b = (dir.Path() / "out/b.txt").string();
    std::ofstream(a) << "text";
    // The "out" folder does not exist yet, so the first copy has to create it; the second has to
    // overwrite b.
    EXPECT_TRUE(FileUtility::SafeCopyFile(a, b));
    EXPECT_TRUE(FileUtility::SafeCopyFile(a, b));
    EXPECT_EQ(Slurp(b), "text");
    // Here a missing source fails, whereas SafeRenameFile counts it as done.
    EXPECT_FALSE(FileUtility::SafeCopyFile((dir.Path() / "none").string(), b));
    EXPECT_EQ(FileUtility::GetAllFilesInFolder((dir.Path() / "out").string())->size(), 1u);

    auto folder = (dir.Path() / "tree").string();
    std::filesystem::create_directories(folder + "/sub");
    std::ofstream(folder + "/sub/f.TXT") << "1";
    std::ofstream(folder + "/g.bin") << "2";
    ::chmod((folder + "/g.bin").c_str(), 0444);
    // The match is f.TXT in "sub": the search enters subfolders and ignores the case of
    // extensions.
    EXPECT_EQ(FileUtility::GetSpecifyFilesInFolder(folder, std::vector<std::string>{".txt"})->size(), 1u);
    EXPECT_EQ(FileUtility::GetSpecifyFilesInFolder(folder, std::vector<std::string>{".txt"}, true)->size(), 1u);
    EXPECT_EQ(FileUtility::GetSpecifyFilesInFolder(folder, std::string("*.bin"))->size(), 1u);
    EXPECT_EQ(FileUtility::GetAllDirsInFolder(folder)->size(), 1u);
    // Clearing removes nested folders and the read-only g.bin but keeps the folder itself;
    // SafeDeleteDir below removes that too.
    EXPECT_TRUE(FileUtility::SafeClearDir(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(FileUtility::SafeDeleteDir(folder));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(FileUtility::SafeDeleteFile(a));
    EXPECT_FALSE(std::filesystem::exists(a));
}

} // namespace
