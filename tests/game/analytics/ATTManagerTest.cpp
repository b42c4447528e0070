/*
 * Covers the tracking consent question: how the answer is stored and reported, how calendar days
 * are coded, and how often the question is put. Preferences, recorded events and the local date
 * come from the fixture, so a test sets the day or the consent status, calls ATTManager and then
 * reads what was stored or sent. The stored day code links recording a request with deciding
 * whether the next one is due.
 */
#include "AnalyticsFixture.h"

#include "game/analytics/ATTManager.h"
#include "game/analytics/AnalyticHelper.h"
#include "game/analytics/CloudSDKMgr.h"

using namespace TernGames;

namespace {

// Stands for the platform dialog: it counts the requests and lets the test choose the status.
class CountingConsent : public ITrackingConsent {
public:
    int Status() const override { return status; }
    void RequestDialog() override { ++requests; }
    int status = 0;
    int requests = 0;
};

class ATTManagerTest : public AnalyticsFixture {
protected:
    void SetUp() override {
        // The base fixture comes first; the singletons are created on top of it and then given two
        // frames to run.
        AnalyticsFixture::SetUp();
        AnalyticDataHelper::Instance();
        AnalyticHelper::Instance()->Initialize();
        CloudSDKMgr::Instance();
        Frame(2);
    }
};

} // namespace

TEST_F(ATTManagerTest, TheAnswerIsStoredAndReported) {
    struct Case {
        const char* status;
        int stored;
        const char* event;
    };
    // Of these answers only "3" counts as consent. "x" is not a number and must end up as a
    // refusal.
    for (const Case c : {Case{"3", 1, "btn_allow_success"}, Case{"2", 0, "btn_allow_failed"},
                         Case{"0", 0, "btn_allow_failed"}, Case{"x", 0, "btn_allow_failed"}}) {
        recorder->records.clear();
        // 7 is neither possible result, so a 0 read afterwards was really written by the callback.
        prefs->SetInt(DataManager::kATTResult, 7);
        ATTManager::Instance()->OnReceiveCallback(c.status);
        EXPECT_EQ(prefs->GetInt(DataManager::kATTResult), c.stored) << c.status;
        auto fired = recorder->Find(c.event, "cloud");
        // Fatal, because the next check indexes the first element.
        ASSERT_EQ(fired.size(), 1u) << c.status;
        EXPECT_EQ(fired[0]["properties"], (nlohmann::json{{"u", "0"}}));
        EXPECT_TRUE(recorder->Find(c.event, "attribution").empty()) << "no attribution report";
        EXPECT_EQ(One("allow_result")["is_allow"], c.stored == 1);
    }
}

TEST_F(ATTManagerTest, TheDayCodeTellsEveryCalendarDayApart) {
    engine::Device::SetLocalNow(engine::LocalTime{2026, 1, 2});
    // Year * 10000 + month * 100 + day: 20260000 + 100 + 2. The month has digits of its own, so
    // the same day of another month gets another code.
    EXPECT_EQ(ATTManager::DayCode(), 20260102);
    EXPECT_TRUE(ATTManager::CheckRequestAtt()) << "never asked";
    ATTManager::RecordRequestAtt();
    EXPECT_EQ(prefs->GetInt(ATTManager::kRequestDay), 20260102);
    engine::Device::SetLocalNow(engine::LocalTime{2026, 1, 2, 23, 59, 59});
    EXPECT_FALSE(ATTManager::CheckRequestAtt()) << "the rest of that day";
    engine::Device::SetLocalNow(engine::LocalTime{2026, 1, 3});
    EXPECT_TRUE(ATTManager::CheckRequestAtt()) << "the next day";
    // 2 January and 2 February are different days.
    engine::Device::SetLocalNow(engine::LocalTime{2026, 2, 2});
    EXPECT_EQ(ATTManager::DayCode(), 20260202);
    EXPECT_TRUE(ATTManager::CheckRequestAtt());
}

TEST_F(ATTManagerTest, TheQuestionIsAskedOnceADayUntilItIsAnswered) {
    auto consent = std::make_unique<CountingConsent>();
    // Ownership moves to the services in the next statement; the raw pointer lets the test still
    // change the status and read the count.
    CountingConsent* raw = consent.get();
    AnalyticServices::SetConsent(std::move(consent));
    EXPECT_TRUE(ATTManager::RequestIfUnanswered());
    EXPECT_EQ(raw->requests, 1);
    EXPECT_EQ(recorder->Find("show_idfa").size(), 1u);
    EXPECT_FALSE(ATTManager::RequestIfUnanswered()) << "not twice on one day";
    engine::Device::SetLocalNow(engine::LocalTime{2026, 3, 8});
    // The day is new, so it must be the denied status that holds the question back.
    raw->status = static_cast<int>(AuthorizationTrackingStatus::DENIED);
    EXPECT_FALSE(ATTManager::RequestIfUnanswered()) << "answered: never again";
    raw->status = 0;
    // Still 8 March: the call made while denied must not have used up that day's request.
    EXPECT_TRUE(ATTManager::RequestIfUnanswered()) << "unanswered: the next day again";
    EXPECT_EQ(raw->requests, 2);
}
