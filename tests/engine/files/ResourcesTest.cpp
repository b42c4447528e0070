/*
 * Checks how resource names turn into files. SetUp writes a small tree into a temporary folder and
 * makes its assets and generated folders the search roots, in that order. The tests then look
 * names up through Resources and compare the result with what was written. The roots are set again
 * for each test, because each one gets a new folder.
 */
#include "engine/files/Resources.h"

#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "tests/engine/files/TempFolder.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Put("assets/LocalData/GameData.txt", "assets txt");
        Put("assets/LocalData/Tables.json", "tables");
        Put("assets/Notes/song01/readme", "a folder named like the chart");
        Put("generated/LocalData/GameData.json", "generated json");
        Put("generated/Notes/song01.bytes", "chart");
        Put("generated/Notes/song01.mp3", "audio");
        // The explicit length of 5 keeps the zero byte; a plain C string would end after ID3.
        Put("generated/Sounds/Songs/song01.mp3", std::string("ID3\0\1", 5));
        // Lies beside the two roots, so only a name that climbs out with .. leads to it.
        Put("secret.json", "outside the roots");
        Paths::SetResourceRoots({m_dir / "assets", m_dir / "generated"});
    }
    void Put(const std::string& rel, const std::string& content) {
        ASSERT_TRUE(WriteFileAtomic(m_dir / rel, content));
    }

    TempFolder m_dir;
};

TEST_F(ResourcesTest, SearchesEachRootInOrderWithTheKnownExtensions) {
    EXPECT_EQ(Resources::LoadText("LocalData/GameData"), "assets txt") << "an earlier root wins";
    EXPECT_EQ(Resources::LoadText("LocalData/Tables.json"), "tables") << "the name as given";
    EXPECT_EQ(Resources::LoadText("Notes/song01"), "chart")
        << "a folder is not a resource; .bytes before .mp3";
    EXPECT_EQ(Resources::LoadBytes("Sounds/Songs/song01"), (std::vector<std::uint8_t>{'I', 'D', '3', 0, 1}));
    // A backslash has to work as a folder separator too.
    EXPECT_EQ(Resources::FindFile("LocalData\\Tables"), m_dir / "assets/LocalData/Tables.json");
}

TEST_F(ResourcesTest, MissesAndEscapesAreEmpty) {
    EXPECT_FALSE(Resources::FindFile("LocalData/Config"));
    EXPECT_FALSE(Resources::LoadText("../secret"));
    EXPECT_FALSE(Resources::LoadText("/etc/hostname"));
    EXPECT_FALSE(Resources::LoadBytes(""));
}

} // namespace
} // namespace engine
