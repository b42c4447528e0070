/*
 * Starts the game binary once in screenshot mode and checks the picture, the terminal output and
 * the files left in the given data folder. Where no window can be opened the test is skipped, not
 * failed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/files/Files.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/DataManager.h"
#include "tests/app/RunGameBinary.h"
#include "tests/engine/render/PngTestRead.h"

namespace fs = std::filesystem;

namespace {

// A screenshot run of the whole game: a compressed PNG of the real screen, and the profile and log in the
// data folder it was given.
TEST(ScreenshotRun, WritesACompressedPictureAndKeepsItsFilesInTheNamedDataFolder) {
    const fs::path root = fs::temp_directory_path() / ("tt_screenshot_run_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path dir = root / "data", shot = root / "shot.png";
    BinaryRun r = RunGameBinary(root, "--screenshot '" + shot.string() + "' --frames 90 --data-dir '" + dir.string() + "'");
    if (r.err.find("no window could be opened") != std::string::npos) {
        // Skipping returns from the test at once, so the scratch folder has to be removed first.
        fs::remove_all(root);
        GTEST_SKIP() << "no OpenGL context can be made here";
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "wrote " + shot.string() + "\n");
    EXPECT_EQ(r.err, "");
    auto bytes = engine::ReadFileBytes(shot);
    ASSERT_TRUE(bytes);
    auto image = DecodePng(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 540);
    EXPECT_EQ(image->height, 960);
    // At four values a pixel the image holds 540 x 960 x 4 = 2073600, so the file must stay under
    // 518400 bytes, or one byte a pixel.
    EXPECT_LT(bytes->size(), image->rgba.size() / 4) << "compressed";

    ASSERT_TRUE(fs::exists(dir / "prefs.db"));
    auto prefs = engine::PreferenceStore::OpenFile((dir / "prefs.db").string());
    // The fallback 1 makes a missing key fail.
    EXPECT_EQ(prefs->GetInt(TernGames::DataManager::kIsFirstStart, 1), 0) << "the first song was entered";
    EXPECT_NE(engine::ReadFile(dir / "game.log").value_or("").find("[ERROR]--BPM:90"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "home" / "tempotrail"));
    fs::remove_all(root);
}

} // namespace
