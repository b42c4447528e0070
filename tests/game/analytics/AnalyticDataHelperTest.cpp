/*
 * Drives AnalyticDataHelper through starts, pauses, quits and single calls, and checks the events
 * it records and the values it keeps in the preferences. Start() plays a program start;
 * NewProcess() begins another with an empty record list but the same preferences, so counters
 * carry over. The stored state key decides at start whether anything is reported. Play time
 * follows the test's own clock, which moves only when a test adds to it, so spans can be compared
 * exactly.
 */
#include "AnalyticsFixture.h"

#include <optional>
#include <string>
#include <vector>

#include "game/analytics/DeviceTypeChecker.h"

using namespace TernGames;

namespace {

class AnalyticDataHelperTest : public AnalyticsFixture {
protected:
    AnalyticDataHelper* Start() {
        AnalyticDataHelper* h = AnalyticDataHelper::Instance();
        h->Init();
        return h;
    }
    // Turns each record into its operation, followed by the event name if it has one, so that a
    // whole start-up can be compared as one list.
    std::vector<std::string> Sequence() const {
        std::vector<std::string> out;
        for (auto& r : recorder->records) {
            std::string e = r["event"];
            out.push_back(r["operation"].get<std::string>() + (e.empty() ? "" : " " + e));
        }
        return out;
    }
};

} // namespace

TEST_F(AnalyticDataHelperTest, TheFirstStartSwitchesReportingOnAndReportsTheStartUpInOrder) {
    // The missing key is what makes this a first start; with a stored 0 nothing would be reported.
    ASSERT_FALSE(prefs->HasKey(AnalyticDataHelper::kStateKey));
    Start();
    // The default of -1 tells a key that was never written from a stored value.
    EXPECT_EQ(prefs->GetInt(AnalyticDataHelper::kStateKey, -1), 1);
    EXPECT_TRUE(AnalyticDataHelper::OpenTrack);
    EXPECT_TRUE(AnalyticDataHelper::isOle);
    const std::vector<std::string> expected = {
        "track_first device_active", "user_set_once", "user_set", "user_set_once", "additional_data", "start",
        "track game_start", "track zeph_open", "auto_track", "user_set"};
    EXPECT_EQ(Sequence(), expected);
    // The indexes below are positions in the expected list above, so a change to the start-up
    // order moves them too.
    EXPECT_EQ(recorder->records[1]["properties"], (nlohmann::json{{"first_install_time", "2026-03-07 09:05:03"}}));
    EXPECT_EQ(recorder->records[3]["properties"], (nlohmann::json{{"channel", "B"}}));
    EXPECT_EQ(recorder->records[9]["properties"], (nlohmann::json{{"total_game_play", 1}}));
    const nlohmann::json start = One("game_start");
    EXPECT_EQ(start["is_first"], true);
    // The super properties ride on every event.
    EXPECT_EQ(start["is_phone"], "Phone");
    EXPECT_EQ(start["brand"], "Model X");
    EXPECT_EQ(start["app_vision"], "1.2.3");
    EXPECT_EQ(start["ram"], 4096);
    EXPECT_EQ(start["ab_test"], "B");
    EXPECT_EQ(start["is_firstStart"], true);
    EXPECT_EQ(start["#country"], "test_country");
    EXPECT_EQ(One("zeph_open")["zeph_resume_from_background"], false);
    auto ids = recorder->records[4]["properties"];
    EXPECT_EQ(ids["ta_distinct_id"], AnalyticServices::DeviceId());
    EXPECT_EQ(ids["ta_account_id"], AnalyticServices::DeviceId());
    EXPECT_EQ(AnalyticServices::DeviceId().size(), 36u);
}

TEST_F(AnalyticDataHelperTest, ALaterStartCountsPlaysAndSendsTheFirstTimeEventNoMore) {
    Start();
    NewProcess();
    // The flag is cleared by hand, as the second start must report is_first as false.
    DataManager::SetIsFirstStart(false);
    Start();
    EXPECT_EQ(prefs->GetInt(AnalyticDataHelper::kTotalGamePlay), 2);
    // The first start did send this event, so an empty result also depends on NewProcess() having
    // dropped the earlier records.
    EXPECT_TRUE(recorder->Find("device_active").empty()) << "one per device";
    EXPECT_EQ(One("game_start")["is_first"], false);
    bool reported = false;
    // Several user_set records are sent and not all carry the counter; value() gives 0 for those
    // that lack it. Only a 2 counts, since a 1 would mean the total was sent before it was raised.
    for (auto& r : recorder->Find("", "product", "user_set"))
        reported |= r["properties"].value("total_game_play", 0) == 2;
    EXPECT_TRUE(reported) << "reported after the increase";
}

TEST_F(AnalyticDataHelperTest, WithReportingOffNothingIsSentAndNoIdIsGiven) {
    // Stored before Start(), because the switch is read during the start.
    prefs->SetInt(AnalyticDataHelper::kStateKey, 0);
    Start();
    AnalyticDataHelper::SetPageShow("SongListWnd", {}, 0);
    AnalyticDataHelper::TapToPlay({{"song_id", 1}});
    AnalyticDataHelper::RecordGameTime();
    EXPECT_TRUE(recorder->records.empty());
    EXPECT_FALSE(AnalyticServices::Product().TrackingEnabled());
    // With reporting off the start does not even count as a play.
    EXPECT_EQ(prefs->GetInt(AnalyticDataHelper::kTotalGamePlay), 0);
}

TEST_F(AnalyticDataHelperTest, TimeTextsAreWrittenByteForByte) {
    struct Case {
        engine::LocalTime t;
        const char* ascii;
        const char* fullWidth;
    };
    // The literals are split after each \x9A because a hex escape takes in all the hex digits that
    // follow it, and would swallow the "05" behind it. The last group is the milliseconds padded
    // to three digits with a 0 appended: 42 gives 0420 and 999 gives 9990.
    const Case cases[] = {
        {{2026, 3, 7, 9, 5, 3, 42}, "2026-03-07 09:05:03", "2026-03-07 09\xEF\xBC\x9A" "05\xEF\xBC\x9A" "03\xEF\xBC\x9A" "0420"},
        {{1999, 12, 31, 23, 59, 59, 999}, "1999-12-31 23:59:59", "1999-12-31 23\xEF\xBC\x9A" "59\xEF\xBC\x9A" "59\xEF\xBC\x9A" "9990"},
        {{2030, 1, 1, 0, 0, 0, 0}, "2030-01-01 00:00:00", "2030-01-01 00\xEF\xBC\x9A" "00\xEF\xBC\x9A" "00\xEF\xBC\x9A" "0000"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(AnalyticDataHelper::TimeText(c.t), c.ascii);
        EXPECT_EQ(AnalyticDataHelper::FullWidthTimeText(c.t), c.fullWidth);
    }
}

TEST_F(AnalyticDataHelperTest, TheInstallTimeComesFromFirstPlayTimeUnlessItIsInTheYear2000) {
    // A usable stored time wins and comes out with plain colons. A missing key, a text that can't
    // be parsed and a date in the year 2000 all fall back to the current time.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "2026-03-07 09:05:03"},
        {"2019-05-06 07:08:09", "2019-05-06 07:08:09"},
        {"2019-05-06 07\xEF\xBC\x9A" "08\xEF\xBC\x9A" "09", "2019-05-06 07:08:09"}, // full-width colons
        {"2000-02-03 04:05:06", "2026-03-07 09:05:03"},
        {"not a date", "2026-03-07 09:05:03"},
    };
    for (auto& [stored, expected] : cases) {
        NewProcess();
        // Wiping the preferences makes each case a first start, which keeps the install time at
        // index 1 of the records.
        prefs->DeleteAll();
        if (stored) prefs->SetString(AnalyticDataHelper::kFirstPlayTime, *stored);
        Start();
        EXPECT_EQ(recorder->records.at(1)["properties"]["first_install_time"], expected) << stored.value_or("none");
    }
    // Looks at the records of the last case. The local time stands still during the test, so the
    // text can be made again here and still match.
    EXPECT_EQ(recorder->records.at(2)["properties"]["last_game_start_time"],
              AnalyticDataHelper::FullWidthTimeText(engine::Device::LocalNow()));
}

TEST_F(AnalyticDataHelperTest, PlaySpansFollowTheMonotonicClockAcrossTripsToTheBackground) {
    Start();
    // Drops the opening event of the start itself; the two counted below come from the two
    // resumes.
    recorder->records.clear();
    clock += 40;
    world->SetApplicationPaused(true);
    // If this were counted, the second span would be 620 instead of 20.
    clock += 600; // background time is no play time
    world->SetApplicationPaused(false);
    clock += 20;
    world->SetApplicationPaused(true);
    // Time away after the second pause. That span is already closed, so nothing may be added to
    // it.
    clock += 5;
    world->SetApplicationPaused(false);
    auto ends = recorder->Find("zeph_end");
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_DOUBLE_EQ(ends[0]["properties"]["zeph_duration"].get<double>(), 40.0);
    EXPECT_DOUBLE_EQ(ends[1]["properties"]["zeph_duration"].get<double>(), 20.0);
    auto opens = recorder->Find("zeph_open");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1]["properties"]["zeph_resume_from_background"], true) << "after two trips";
    EXPECT_EQ(AnalyticDataHelper::onApplicationPauseTimes, 2);
    bool timeSet = false;
    for (auto& r : recorder->Find("", "product", "user_set"))
        timeSet |= r["properties"].contains("total_game_time");
    EXPECT_TRUE(timeSet);
}

TEST_F(AnalyticDataHelperTest, QuittingFromTheBackgroundAddsNoBackgroundTime) {
    Start();
    clock += 30;
    world->SetApplicationPaused(true);
    // The pause closed the span at 30. Quitting now must neither send a second end event nor
    // stretch the first to 3630.
    clock += 3600;
    AnalyticDataHelper::OnApplicationQuit();
    auto ends = recorder->Find("zeph_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_DOUBLE_EQ(ends[0]["properties"]["zeph_duration"].get<double>(), 30.0);

    NewProcess();
    Start();
    // No pause this time, so quitting itself has to close the span.
    clock += 12.5;
    AnalyticDataHelper::OnApplicationQuit();
    ends = recorder->Find("zeph_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_DOUBLE_EQ(ends[0]["properties"]["zeph_duration"].get<double>(), 12.5) << "quitting in the foreground";
}

TEST_F(AnalyticDataHelperTest, PhoneOrPadFromTheScreen) {
    struct Case {
        int w, h;
        float dpi;
        ENUM_Device_Type expected;
    };
    // A long side at least twice the short one means a phone, even at 100 dpi, where 2400x1080
    // would be about 26 inches across. Below that the diagonal decides: 1920x1080 has about 2203
    // pixels, which is 6.4 inches at 344 dpi and 6.7 at 330, so the limit lies between the two.
    // With a dpi of 0 there is no diagonal to use, and 0x0 must give an answer too.
    const Case cases[] = {
        {2400, 1080, 100.f, ENUM_Device_Type::Phone}, // long side twice the short: a phone whatever its size
        {1080, 2400, 100.f, ENUM_Device_Type::Phone},
        {2048, 1536, 264.f, ENUM_Device_Type::Pad},   // 4:3 at 9.7 inches
        {1920, 1080, 344.f, ENUM_Device_Type::Phone}, // 16:9 at 6.4 inches
        {1920, 1080, 330.f, ENUM_Device_Type::Pad},   // 16:9 at 6.7 inches
        {2048, 1536, 0.f, ENUM_Device_Type::Pad},     // no dpi: the ratio alone
        {2400, 1080, 0.f, ENUM_Device_Type::Phone},
        {0, 0, 0.f, ENUM_Device_Type::Pad},
    };
    for (auto& c : cases)
        EXPECT_EQ(DeviceTypeChecker::Classify(c.w, c.h, c.dpi), c.expected) << c.w << "x" << c.h << "@" << c.dpi;
}

TEST_F(AnalyticDataHelperTest, TheRemoteSwitchStoresZeroOnlyForABodyOfExactlyZero) {
    // The comparison is with the text, not its numeric value, so "00" and "false" leave reporting
    // on. A missing body stands for a failed fetch and must not touch the stored setting.
    const std::pair<std::optional<std::string>, int> cases[] = {
        {"0", 0}, {"00", 1}, {"false", 1}, {"1", 1}, {"", 1}, {std::nullopt, 7}};
    for (auto& [body, expected] : cases) {
        // 7 is written by neither outcome, so finding it again proves that nothing was stored.
        prefs->SetInt(AnalyticDataHelper::kStateKey, 7);
        AnalyticDataHelper::ApplyRemoteSetting(body);
        EXPECT_EQ(prefs->GetInt(AnalyticDataHelper::kStateKey), expected) << body.value_or("(failed fetch)");
    }
}

TEST_F(AnalyticDataHelperTest, TheRemoteSwitchRoutineWaitsForTheAnswer) {
    AnalyticDataHelper* h = Start();
    AnalyticDataHelper::SetDeploymentSettings(AnalyticDataHelper::Settings{"p", "t", "http://settings.invalid/s"});
    // The fake fetch keeps the callback instead of answering, so the test decides when the reply
    // arrives.
    std::function<void(std::optional<std::string>)> answer;
    std::string asked;
    h->StartRoutine(h->FetchRemoteSetting([&](const std::string& url, auto done) {
        asked = url;
        answer = std::move(done);
    }));
    Frame(3);
    EXPECT_EQ(asked, "http://settings.invalid/s");
    // Three frames have passed without an answer: the 1 from the start still stands.
    EXPECT_EQ(prefs->GetInt(AnalyticDataHelper::kStateKey), 1);
    // Calling this also needs the routine to have run its fetch; an empty std::function would
    // throw.
    answer(std::string("0"));
    Frame(2);
    EXPECT_EQ(prefs->GetInt(AnalyticDataHelper::kStateKey), 0);
    // The reply changes the stored key but not the running session.
    EXPECT_TRUE(AnalyticDataHelper::OpenTrack) << "takes effect at the next start";
}

TEST_F(AnalyticDataHelperTest, PageShowsAndButtonClicksCarryTheirPageAndSong) {
    Start();
    recorder->records.clear();
    AnalyticDataHelper::SetPageShow("SongListWnd", {}, 0);
    AnalyticDataHelper::SetPageShow("PrepareWnd", {{"song_id", 5}, {"song_name", "A"}, {"process", 0.5}}, 5);
    // A page given in the properties wins over the window name. A song id of 0 means no song, and
    // the field is then left out rather than sent as 0.
    AnalyticDataHelper::SetPageShow("PauseWnd", {{"page", "kept"}}, 0);
    AnalyticDataHelper::SetButtonClick("000", "SongListWnd", 5);
    AnalyticDataHelper::SetButtonClick("601", "SettlementWnd", 0);
    auto pages = recorder->Find("page_show");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0]["properties"]["page"], "SongListWnd");
    EXPECT_FALSE(pages[0]["properties"].contains("song_id"));
    EXPECT_EQ(pages[1]["properties"]["page"], "PrepareWnd");
    // Extra properties pass through beside the page name.
    EXPECT_EQ(pages[1]["properties"]["process"], 0.5);
    EXPECT_EQ(pages[2]["properties"]["page"], "kept");
    auto clicks = recorder->Find("button_click");
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0]["properties"]["song_id"], 5);
    EXPECT_EQ(clicks[0]["properties"]["button_id"], "000");
    EXPECT_FALSE(clicks[1]["properties"].contains("song_id"));
}

TEST_F(AnalyticDataHelperTest, UnlockedSongsAndOtherCountersAddUpAndAreStoredBack) {
    Start();
    recorder->records.clear();
    DataHooks::AddSongTotal();
    DataHooks::AddSongTotal();
    EXPECT_EQ(prefs->GetInt(AnalyticDataHelper::kTotalSong), 2);
    auto sets = recorder->Find("", "product", "user_set");
    ASSERT_EQ(sets.size(), 2u);
    // Each call sends the new running total, not the step, so the second record holds 2.
    EXPECT_EQ(sets[1]["properties"], (nlohmann::json{{"total_song", 2}}));
    AnalyticDataHelper::SetUserPayStateData(true);
    // The inner braces make a JSON array with one element, not a bare number.
    EXPECT_EQ(recorder->records.back()["properties"], (nlohmann::json{{"pay_type", {100}}}));
    AnalyticDataHelper::SetFirstPayTime();
    // Sent as a set-once operation, unlike the counters above, so that a later payment does not
    // replace the first time.
    EXPECT_EQ(recorder->records.back()["operation"], "user_set_once");
}

TEST_F(AnalyticDataHelperTest, DoublesRoundTripThroughThePreferenceStore) {
    // 0.1 and 1/3 have no exact binary form and -2.5e-300 is far below the range of a float, so
    // rounding to a few decimals or storing as float would fail the exact comparison.
    for (double v : {0.1, 1.0 / 3.0, -2.5e-300, 123456789.125}) {
        AnalyticDataHelper::SetDouble("d", v);
        EXPECT_EQ(AnalyticDataHelper::GetDouble("d"), v);
    }
    prefs->SetString("empty", "");
    // The default is for missing keys. This key is present, so the result is 0 and not 9.
    EXPECT_EQ(AnalyticDataHelper::GetDouble("empty", 9), 0);
    EXPECT_EQ(AnalyticDataHelper::GetDouble("missing", 9), 9);
}
