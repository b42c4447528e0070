/*
 * Checks the desktop activity's music list against a real folder tree that the fixture writes to
 * disk and removes again. Each test starts with the activity pointed at that tree; newclip()
 * rescans it, then listcount() and getMusic() answer from the stored list. The remaining tests
 * cover failure values, the choice of music folder from the environment, and the fixed desktop
 * answers for permission, notch and country.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "game/shell/NativeActivityLinux.h"
#include "game/shell/NativeBridge.h"
#include "game/shell/PlatformCallLinux.h"
#include "game/shell/PlatformCallMgr.h"

namespace fs = std::filesystem;
using namespace TernGames;

namespace {

class NativeActivityLinuxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("tt-music-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Album");
        // Three songs and two decoys: the extension is matched without regard to case, so A.MP3
        // counts, while d.mp3.part does not because its last extension is .part.
        for (const char* f : {"b song.mp3", "A.MP3", "Album/c.mp3", "notes.txt", "d.mp3.part"})
            std::ofstream(root / f) << "x";
        activity.SetMusicFolder(root);
    }
    void TearDown() override {
        fs::remove_all(root);
    }
    fs::path root;
    NativeActivityLinux activity;
};

} // namespace

TEST_F(NativeActivityLinuxTest, ScanAlsoListsOggVorbisFlacAndWav) {
    for (const char* f : {"e.ogg", "Album/f.FLAC", "g.wma", "h.wav"})
        std::ofstream(root / f) << "x";
    activity.newclip();
    // The fixture's three mp3 files plus e.ogg, f.FLAC and h.wav; g.wma is left out.
    ASSERT_EQ(activity.listcount(), 6);
    std::vector<std::string> found;
    for (int i = 0; i < activity.listcount(); ++i)
        found.push_back(fs::path(activity.getMusic(i)).filename().string());
    EXPECT_NE(std::find(found.begin(), found.end(), "e.ogg"), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), "f.FLAC"), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), "h.wav"), found.end());
}

TEST_F(NativeActivityLinuxTest, ScanListsTheMp3FilesBelowTheFolderSortedByName) {
    activity.newclip();
    ASSERT_EQ(activity.listcount(), 3);
    EXPECT_EQ(activity.getMusic(0), (root / "A.MP3").string());
    EXPECT_EQ(activity.getMusic(1), (root / "b song.mp3").string());
    // The order goes by file name, not by path: compared as paths, Album/c.mp3 would come before
    // "b song.mp3".
    EXPECT_EQ(activity.getMusic(2), (root / "Album/c.mp3").string());

    std::ofstream(root / "0 new.mp3") << "x";
    EXPECT_EQ(activity.listcount(), 3) << "the list holds until the next rescan";
    activity.newclip();
    EXPECT_EQ(activity.listcount(), 4);
}

TEST_F(NativeActivityLinuxTest, FailingCallsReturnTheirFailureValueAndLog) {
    activity.newclip();
    // One below the range, the first index past a list of three, and one far outside.
    for (int index : {-1, 3, 1000}) {
        engine::LogCapture log;
        EXPECT_EQ(activity.getMusic(index), "") << index;
        EXPECT_TRUE(log.Contains("getMusic: index " + std::to_string(index) + " out of range")) << index;
    }

    activity.SetMusicFolder(root / "notes.txt"); // not a folder
    {
        engine::LogCapture log;
        activity.newclip();
        // A path that exists but is no folder gives -1, which callers can tell from the 0 of a
        // missing folder below.
        EXPECT_EQ(activity.listcount(), -1);
        EXPECT_EQ(activity.getMusic(0), "");
        EXPECT_TRUE(log.Contains("cannot read the music folder"));
    }

    activity.SetMusicFolder(root / "missing");
    activity.newclip();
    EXPECT_EQ(activity.listcount(), 0) << "no music folder is simply no music";
}

TEST_F(NativeActivityLinuxTest, MusicFolderComesFromXdgThenHome) {
    const char* savedXdg = std::getenv("XDG_MUSIC_DIR");
    // Copied because the setenv and unsetenv calls below may invalidate the pointer from getenv;
    // afterwards that pointer serves just to tell whether the variable was set.
    const std::string xdg = savedXdg ? savedXdg : "";
    // Drops the folder set by the fixture so that the environment decides.
    activity.SetMusicFolder(std::nullopt);
    ::setenv("XDG_MUSIC_DIR", root.c_str(), 1);
    EXPECT_EQ(activity.MusicFolder(), root);
    // No newclip() comes first here. The variable must still point at the test folder at this
    // moment, since this call does the scan.
    EXPECT_EQ(activity.listcount(), 3) << "the first count scans";
    ::unsetenv("XDG_MUSIC_DIR");
    if (const char* home = std::getenv("HOME")) {
        EXPECT_EQ(activity.MusicFolder(), fs::path(home) / "Music");
    }
    if (savedXdg) ::setenv("XDG_MUSIC_DIR", xdg.c_str(), 1);
}

TEST_F(NativeActivityLinuxTest, DesktopAnswersForPermissionAndNotch) {
    EXPECT_EQ(activity.GetPermission(), 1);
    EXPECT_TRUE(activity.GetPermission1());
    activity.myRequestPersmission();
    EXPECT_FALSE(activity.HasNotch());
    EXPECT_EQ(activity.GetNotchHeight(), 0);
    EXPECT_EQ(NativeBridge::Instance().Activity().GetPermission(), 1)
        << "the bridge starts on the desktop activity";
}

TEST(PlatformCallLinux, CountryFromTheLocaleAndTheWaitTimeLogged) {
    engine::Device::SetCountryCode("FR");
    // Passing null must still leave a usable platform call, because the next line calls through
    // it.
    PlatformCallMgr::Instance().SetPlatformCall(nullptr);
    EXPECT_EQ(PlatformCallMgr::Instance().PlatformCall().GetCountryCode(), "FR");
    engine::LogCapture log;
    PlatformCallLinux().SetOpenAdWaitTime(42);
    EXPECT_TRUE(log.Contains("SetOpenAdWaitTime: 42"));
}
