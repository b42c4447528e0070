/*
 * Checks the static helpers of Utils against device state set by hand. A test sets the clock,
 * memory or screen through Device, calls the helper and compares the result, often from a table of
 * boundary values. Helpers that keep data in preferences are checked through the fixture's store,
 * which also plants the unlock flags. The loading-texture routine is started on a component and
 * advanced by a World's frames, one step per frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/prefs/ScopedPrefs.h"
#include "engine/render/Material.h"
#include "game/shell/Utils.h"

using namespace engine;
using TernGameLibs::Utils;

namespace {

class UtilsTest : public ::testing::Test {
protected:
    ScopedPrefs store;
};

struct Vec2 {
    float x = 0, y = 0;
};
// Has just the two position accessors; MoveDownUI is a template, so this type can take the place
// of a real rect. Neither start coordinate is zero, so an unwanted change to x would show.
struct FakeRect {
    Vec2 position{5, 100};
    Vec2 GetAnchoredPosition() const { return position; }
    void SetAnchoredPosition(Vec2 p) { position = p; }
};

} // namespace

TEST_F(UtilsTest, IsNewerDayNeedsALaterInstantOnALaterDate) {
    struct Case {
        LocalTime t0, t1;
        bool newer;
    };
    // Both conditions count: two minutes across midnight is a newer day, while nearly 24 hours
    // within one date is not. The month and year rows have a smaller day number on the newer side,
    // so comparing day numbers alone would fail.
    const Case cases[] = {
        {{2024, 1, 2, 0, 1}, {2024, 1, 1, 23, 59}, true}, {{2024, 1, 1, 23, 59}, {2024, 1, 1, 0, 1}, false},
        {{2024, 1, 1, 0, 1}, {2024, 1, 2, 0, 1}, false},  {{2024, 2, 1}, {2024, 1, 31, 12}, true},
        {{2021, 1, 1}, {2020, 12, 31, 23, 59, 59}, true}, {{2024, 3, 5, 10}, {2024, 3, 5, 10}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::IsNewerDay(c.t0, c.t1), c.newer)
            << c.t0.month << "/" << c.t0.day << " vs " << c.t1.month << "/" << c.t1.day;
}

TEST_F(UtilsTest, DeviceLevelFollowsWholeGigabytesOfMemory) {
    // Megabytes are divided by 1024 and rounded down, then held between 1 and 4: 2047 gives 1,
    // 2048 gives 2, 0 is raised to 1 and 12000 (11 GB) is cut to 4.
    const std::pair<int, int> cases[] = {{0, 1},    {1900, 1}, {2047, 1}, {2048, 2}, {3071, 2},
                                         {3072, 3}, {4095, 3}, {4096, 4}, {12000, 4}};
    for (auto [mb, level] : cases) {
        Device::SetMemoryMB(mb);
        EXPECT_EQ(Utils::DeviceLevel(), level) << mb << " MB";
    }
    LogCapture log;
    Device::SetMemoryMB(2048);
    Utils::DeviceLevel();
    EXPECT_TRUE(log.Contains("DeviceLevel:2, memorySize:2048, memorySizeG:2"));
}

TEST_F(UtilsTest, ScreenShapeDecidesTabletsAndTallScreens) {
    struct Case {
        int w, h;
        bool pad, tall;
    };
    // Height over width decides. 2160/1080 is exactly 2 and counts as tall, 2159 falls just short.
    // 1920/1200 = 1.6 is still a tablet, 1920/1080 = 1.78 is not.
    const Case cases[] = {
        {1080, 1920, false, false}, {1536, 2048, true, false}, {1080, 2160, false, true},
        {1080, 2159, false, false}, {1200, 1920, true, false},
    };
    for (const Case& c : cases) {
        Device::SetScreen(c.w, c.h, 440);
        EXPECT_EQ(Utils::IsPad(), c.pad) << c.w << "x" << c.h;
        FakeRect rect;
        Utils::MoveDownUI(&rect, 30);
        // On a tall screen y drops by the 30 passed in, from 100 to 70; elsewhere the rect stays
        // put.
        EXPECT_FLOAT_EQ(rect.position.y, c.tall ? 70.f : 100.f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(rect.position.x, 5.f);
    }
    // The cast supplies the template argument that a bare nullptr could not.
    Utils::MoveDownUI(static_cast<FakeRect*>(nullptr), 30);
}

TEST_F(UtilsTest, ForwardLengthScalesWithTempoAndRefusesAZeroDivisor) {
    // 0.5 * 120 / 60 = 1.
    EXPECT_FLOAT_EQ(Utils::ComputeFowardLength(0.5f, 120.f, 60.f), 1.f);
    LogCapture log;
    EXPECT_EQ(Utils::ComputeFowardLength(0.5f, 120.f, 0.f), 0.f);
    EXPECT_TRUE(log.Contains("minLength"));
}

// Midnight times keep the float-stored seconds exact.
TEST_F(UtilsTest, FirstOpenTimeIsKeptUntilTheClockIsSetBack) {
    const std::string key = "FirstOpen";
    Device::SetLocalNow(LocalTime{2023, 1, 1});
    Utils::SetTimeWhenFirstOpen(key);
    // 366 + 365 + 365 days of 86400 s. Floats of this size are 8 s apart, and a midnight value is
    // a multiple of 8.
    EXPECT_FLOAT_EQ(store->GetFloat(key), 94694400.f) << "1096 days after 2020-1-1";

    Device::SetLocalNow(LocalTime{2023, 1, 2});
    // A time is already stored and lies in the past, so this call leaves it alone and one day has
    // elapsed.
    Utils::SetTimeWhenFirstOpen(key);
    EXPECT_EQ(Utils::GetTimeByFirstOpen(key), 86400);

    Device::SetLocalNow(LocalTime{2022, 6, 1});
    Utils::SetTimeWhenFirstOpen(key);
    EXPECT_EQ(Utils::GetTimeByFirstOpen(key), 0) << "a stored time in the future is taken anew";

    Device::SetLocalNow(LocalTime{2022, 6, 3});
    EXPECT_EQ(Utils::GetTimeByFirstOpen(key), 2 * 86400);
    // Unlike SetTimeWhenFirstOpen, this overwrites a stored time that is in the past.
    Utils::ForceSetTimeFirstOpen(key);
    EXPECT_EQ(Utils::GetTimeByFirstOpen(key), 0);
}

TEST_F(UtilsTest, CheckUnlockTable) {
    Device::SetLocalNow(LocalTime{2023, 1, 1});
    Utils::ForceSetTimeFirstOpen("Open");
    Device::SetLocalNow(LocalTime{2023, 1, 1, 1}); // an hour later
    // The flag key is the prefix followed by the id, so id 7 reads Song_7.
    store->SetInt("Song_7", 1);
    store->SetInt("Song_8", 2);
    struct Case {
        int id, lockType, lockNum;
        bool unlocked;
    };
    // Type 1 is open, type 2 needs the flag to equal 1, and type 6 opens once the seconds since
    // first open reach lockNum or the flag is set. With 3600 s elapsed, 3600 passes and 3601 does
    // not.
    const Case cases[] = {
        {9, 1, 0, true},      // open
        {7, 2, 0, true},      // flag set
        {9, 2, 0, false},     // no flag
        {8, 2, 0, false},     // a flag other than 1
        {9, 6, 3600, true},   // timed: an hour reached
        {9, 6, 3601, false},  // timed: not yet
        {7, 6, 999999, true}, // timed but already unlocked
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::CheckUnlock("Song_", c.id, c.lockType, c.lockNum, "Open"), c.unlocked)
            << "id " << c.id << " lock " << c.lockType << " num " << c.lockNum;
}

TEST_F(UtilsTest, LoadingTextureSweepsTheOffsetAndTogglesReverseAtEachWrap) {
    World world;
    auto* host = world.CreateObject("loading")->AddComponent<Component>();
    std::vector<std::pair<std::string, float>> sets;
    host->StartRoutine(Utils::LoadingTexture(
        Utils::FloatSetter([&](std::string_view name, float v) { sets.emplace_back(std::string(name), v); }),
        0.25f));
    world.RunFrames(8);
    // The start writes _Reverse 0 and _Offset -0.3, and the next three frames add 0.25 each, up to
    // 0.45. The fourth would reach 0.7, so it flips _Reverse and starts again at -0.3. The start
    // and eight frames give these twelve writes.
    const std::vector<std::pair<std::string, float>> expected = {
        {"_Reverse", 0},    {"_Offset", -0.3f}, {"_Offset", -0.05f}, {"_Offset", 0.2f},
        {"_Offset", 0.45f}, {"_Reverse", 1},    {"_Offset", -0.3f},  {"_Offset", -0.05f},
        {"_Offset", 0.2f},  {"_Offset", 0.45f}, {"_Reverse", 0},     {"_Offset", -0.3f},
    };
    // Stops the test here if writes are missing, since the loop indexes sets by the expected
    // length.
    ASSERT_GE(sets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sets[i].first, expected[i].first) << i;
        // -0.3 has no exact float form and the steps are summed, hence the tolerance.
        EXPECT_NEAR(sets[i].second, expected[i].second, 1e-5) << i;
    }
}

TEST_F(UtilsTest, LoadingTextureDrivesAMaterialAndIgnoresAMissingOne) {
    World world;
    auto* host = world.CreateObject("loading")->AddComponent<Component>();
    auto material = std::make_shared<Material>("Loading");
    host->StartRoutine(Utils::LoadingTexture(material, 0.25f));
    world.RunFrames(4); // the start and three frames sweep to 0.45; the fourth wraps
    EXPECT_NEAR(material->GetFloat("_Offset"), -0.3f, 1e-5);
    EXPECT_EQ(material->GetFloat("_Reverse"), 1.f);
    LogCapture log;
    // No frame is run after this: the message must be logged as soon as the routine starts.
    host->StartRoutine(Utils::LoadingTexture(std::shared_ptr<Material>(), 0.25f));
    EXPECT_TRUE(log.Contains("LoadingTexture: no material"));
}
