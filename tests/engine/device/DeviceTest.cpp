/*
 * Checks what Device reports about language, screen, memory, network and clock, along with
 * LocalTime's calendar arithmetic and the frame Screen picks for a window. Device's setters change
 * answers shared by the whole process, so tests call them under a ScopedDeviceOverrides, whose end
 * restores the real ones. The locale variables belong to the environment and are saved and put
 * back by hand. Answers that depend on the machine are compared with a bound or with a second
 * reading, not with a fixed value.
 */
#include "engine/device/Device.h"
#include "engine/device/Screen.h"

#include "engine/core/World.h"

#include <cstdlib>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Device, LanguageAndCountryFromLocale) {
    // Encodings after a dot and modifiers after an at sign are ignored, and a hyphen separates as
    // well as an underscore. For Chinese the region or script picks the variant: CN and SG give
    // simplified, TW, HK and Hant give traditional, and a bare "zh" stays plain Chinese.
    const struct {
        const char* locale;
        const char* language;
        const char* country;
    } cases[] = {
        {"en_US.UTF-8", "English", "US"},
        {"zh_CN.UTF-8", "ChineseSimplified", "CN"},
        {"zh_SG", "ChineseSimplified", "SG"},
        {"zh_TW.UTF-8", "ChineseTraditional", "TW"},
        {"zh_HK.Big5-HKSCS", "ChineseTraditional", "HK"},
        {"zh_Hant_TW", "ChineseTraditional", "TW"},
        {"zh", "Chinese", ""},
        {"ar_EG.UTF-8", "Arabic", "EG"},
        {"ar", "Arabic", ""},
        {"fr_CA.UTF-8", "French", "CA"},
        {"de_DE@euro", "German", "DE"},
        {"es-MX", "Spanish", "MX"},
        {"pt_BR.UTF-8", "Portuguese", "BR"},
        {"ru_RU.KOI8-R", "Russian", "RU"},
        {"ja_JP.eucJP", "Japanese", "JP"},
        {"ko_KR.UTF-8", "Korean", "KR"},
        {"it_IT", "Italian", "IT"},
        {"tr_TR.UTF-8", "Turkish", "TR"},
        {"id_ID.UTF-8", "Indonesian", "ID"},
        {"th_TH.UTF-8", "Thai", "TH"},
        {"vi_VN", "Vietnamese", "VN"},
        {"nb_NO.UTF-8", "Norwegian", "NO"},
        {"sr_RS@latin", "SerboCroatian", "RS"},
        {"C.UTF-8", "Unknown", ""},
        {"POSIX", "Unknown", ""},
        {"", "Unknown", ""},
        {"tlh_QO", "Unknown", "QO"},
        {"en_001", "English", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Device::LanguageFromLocale(c.locale), c.language) << c.locale;
        // The country is read independently of the language, so "tlh_QO" gives QO with an unknown
        // language. A script part is stepped over, as in "zh_Hant_TW", and the numeric region in
        // "en_001" gives no country.
        EXPECT_EQ(Device::CountryFromLocale(c.locale), c.country) << c.locale;
    }
}

TEST(Device, SystemLanguageTakesTheFirstLocaleVariableSetAndCanBeOverridden) {
    // In order of precedence, the first one winning.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    // Kept apart from the text because a variable that is unset and one that is set but empty must
    // be restored differently.
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    // Set but empty, so it has to be passed over in favour of LC_MESSAGES.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    // The checks here use EXPECT, which carries on after a failure, so the environment is still
    // restored at the end.
    EXPECT_EQ(Device::SystemLanguage(), "Japanese");
    EXPECT_EQ(Device::CountryCode(), "JP");

    {
        ScopedDeviceOverrides scope;
        Device::SetSystemLanguage("ChineseTraditional");
        Device::SetCountryCode("TW");
        // The environment still says Japanese, so the override wins over it.
        EXPECT_EQ(Device::SystemLanguage(), "ChineseTraditional");
        EXPECT_EQ(Device::CountryCode(), "TW");
    }
    EXPECT_EQ(Device::SystemLanguage(), "Japanese");
    EXPECT_EQ(Device::CountryCode(), "JP");

    for (int i = 0; i < 3; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST(Device, HeadlessDefaultsAndOverrides) {
    EXPECT_EQ(Device::Platform(), "Linux");
    EXPECT_EQ(Device::ScreenWidth(), 1080);
    EXPECT_EQ(Device::ScreenHeight(), 1920);
    EXPECT_EQ(Device::ScreenDpi(), 440.f);
    EXPECT_EQ(Device::IsReachable(), Device::SystemHasNetwork());
    EXPECT_GT(Device::MemoryMB(), 0);
    EXPECT_FALSE(Device::AppVersion().empty());

    // The real version is not known in advance, so it is kept to compare with after the scope
    // ends.
    const std::string version = Device::AppVersion();
    {
        ScopedDeviceOverrides scope;
        Device::SetMemoryMB(1900);
        Device::SetReachable(false);
        Device::SetLocalNow(LocalTime{2024, 3, 1, 23, 59, 30});
        Device::SetAppVersion("1.2.4");
        Device::SetScreen(540, 960, 96.f);
        Device::SetModel("Tablet");
        EXPECT_EQ(Device::MemoryMB(), 1900);
        EXPECT_FALSE(Device::IsReachable());
        EXPECT_EQ(Device::LocalNow(), (LocalTime{2024, 3, 1, 23, 59, 30}));
        EXPECT_EQ(Device::AppVersion(), "1.2.4");
        EXPECT_EQ(Device::ScreenWidth(), 540);
        EXPECT_EQ(Device::Model(), "Tablet");
    }
    // The scope's end gives back the real answers, and the screen outside any world.
    EXPECT_GT(Device::MemoryMB(), 0);
    EXPECT_NE(Device::MemoryMB(), 1900);
    EXPECT_EQ(Device::IsReachable(), Device::SystemHasNetwork());
    // The real clock again, which can only be bounded from below.
    EXPECT_GT(Device::LocalNow().year, 2020);
    EXPECT_EQ(Device::AppVersion(), version);
    EXPECT_EQ(Device::ScreenWidth(), 1080);
    EXPECT_NE(Device::Model(), "Tablet");
}

// A screen set inside a world is the world's; the scope gives back the device's own either way.
TEST(Device, AScopeAroundAWorldLeavesTheWorldsScreenToIt) {
    {
        ScopedDeviceOverrides scope;
        Device::SetScreen(720, 1280, 200.f);
        // Declared after the scope, so the world goes first and the scope then restores the
        // device's own screen.
        World world;
        EXPECT_EQ(Device::ScreenWidth(), 720) << "a new world starts from the device's screen";
        Device::SetScreen(300, 400, 100.f);
        EXPECT_EQ(Device::ScreenWidth(), 300);
    }
    EXPECT_EQ(Device::ScreenWidth(), 1080);
    EXPECT_EQ(Device::ScreenDpi(), 440.f);
}

// Days of the year count from 1 and days of the week from 0 for Sunday, so 1 January 1970, a
// Thursday, is 4. The first of March is 31 + 28 + 1 = 60 in 2023 but 61 in leap year 2024. The
// 1969 row falls before the epoch, where the day count is negative.
TEST(LocalTime, CalendarArithmetic) {
    const struct {
        LocalTime t;
        int dayOfYear;
        int dayOfWeek;
    } cases[] = {
        {{1970, 1, 1}, 1, 4},  {{2020, 1, 1}, 1, 3},   {{2020, 12, 31}, 366, 4}, {{2023, 3, 1}, 60, 3},
        {{2024, 3, 1}, 61, 5}, {{2000, 2, 29}, 60, 2}, {{1969, 12, 31}, 365, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.t.DayOfYear(), c.dayOfYear) << c.t.year << "-" << c.t.month << "-" << c.t.day;
        EXPECT_EQ(c.t.DayOfWeek(), c.dayOfWeek) << c.t.year << "-" << c.t.month << "-" << c.t.day;
    }
    // 18262 days after the epoch, times 86400 seconds.
    EXPECT_EQ((LocalTime{2020, 1, 1}).CivilSeconds(), 1577836800);
    EXPECT_EQ((LocalTime{2020, 1, 2, 0, 1}).CivilSeconds() - (LocalTime{2020, 1, 1, 23, 59}).CivilSeconds(),
              120);
    // The earlier clock time belongs to the later day, so the date must be compared first.
    EXPECT_LT((LocalTime{2020, 1, 1, 23, 59}), (LocalTime{2020, 1, 2, 0, 1}));
}

// Reachability follows what the last request to a server found; a value set by hand holds over it.
TEST(Device, ReachabilityFollowsTheLastServerAnswer) {
    ScopedDeviceOverrides scope;
    EXPECT_EQ(Device::IsReachable(), Device::SystemHasNetwork()) << "before any request: the system's links";
    Device::NoteServerAnswer(false);
    EXPECT_FALSE(Device::IsReachable()) << "no connection to the server";
    Device::NoteServerAnswer(true);
    EXPECT_TRUE(Device::IsReachable()) << "the server answered";
    Device::SetReachable(false);
    // A good answer arriving after the manual value must not replace it.
    Device::NoteServerAnswer(true);
    EXPECT_FALSE(Device::IsReachable());
}

// A window wider than the screens are laid out for shows the game in a centred frame of the widest shape,
// at its full height; portrait windows are the frame themselves.
TEST(Screen, AWideWindowFramesTheGameInItsMiddle) {
    // Frames are x, y, width and height. The widest shape is 3:4, so a 1280x1024 window gets a
    // width of 1024 * 3 / 4 = 768 and a left edge of (1280 - 768) / 2 = 256. An empty window gives
    // an empty frame.
    struct Case {
        glm::ivec2 window;
        glm::ivec4 frame;
    } cases[] = {
        {{540, 960}, {0, 0, 540, 960}},
        {{1536, 2048}, {0, 0, 1536, 2048}},   // a tablet: exactly the widest shape
        {{1280, 1024}, {256, 0, 768, 1024}},  // a landscape monitor
        {{1920, 1080}, {555, 0, 810, 1080}},
        {{1000, 1000}, {125, 0, 750, 1000}},  // square, as a window dragged to it
        {{0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Screen::FrameIn(c.window), c.frame) << c.window.x << "x" << c.window.y;
}

} // namespace
} // namespace engine

TEST(Device, ProcessMemoryIsReadFromTheSystem) {
    const auto before = engine::Device::ProcessMemoryUse();
    EXPECT_GT(before.residentKB, 0);
    // The peak is a high-water mark, so it cannot be below the current figure.
    EXPECT_GE(before.peakResidentKB, before.residentKB);
    std::vector<char> block(8 << 20, 1); // touched, so resident
    const auto after = engine::Device::ProcessMemoryUse();
#ifndef __SANITIZE_ADDRESS__ // the sanitizer's allocator keeps its own books
    // The block is 8 << 20 bytes, which is 8 << 10 in KB.
    EXPECT_GE(after.heapInUseKB - before.heapInUseKB, 8 << 10);
#endif
    // Asks for 6 MB of the 8, leaving some slack in how resident pages are counted.
    EXPECT_GE(after.peakResidentKB, before.residentKB + (6 << 10));
    EXPECT_EQ(block[block.size() - 1], 1);
}
