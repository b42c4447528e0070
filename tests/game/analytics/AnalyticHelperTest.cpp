/*
 * Sends events through the helper and checks what reaches the cloud and attribution services, when
 * the cloud manager starts to let events through, and when time in the background splits a
 * session. Start brings up the helper and the manager, and the recorder then shows what each
 * service was given. Where the timing or the answers of the dependency check matter, ThreadedCloud
 * is installed in place of the recording cloud, and its own list of names is read instead.
 * NewProcess restarts the game over the same profile, so a test can tell what is kept in
 * preferences from what belongs to one run.
 */
#include "AnalyticsFixture.h"

#include <future>
#include <thread>

#include "game/analytics/AnalyticHelper.h"
#include "game/analytics/CloudSDKMgr.h"

using namespace TernGames;

namespace {

// A cloud service whose dependency check answers from a thread of its own, as an outside one may.
class ThreadedCloud : public ICloudAnalytics {
public:
    explicit ThreadedCloud(std::vector<std::string> answers) : m_answers(std::move(answers)) {}
    // Joins because destroying a std::thread that is still joinable ends the program. The join
    // also waits for a held answer, so a test that calls Hold has to call Release before the cloud
    // goes.
    ~ThreadedCloud() override { Join(); }
    void CheckDependencies(StatusCallback done) override {
        // The earlier thread is joined first, since assigning to a joinable std::thread
        // terminates. The answer is also taken off the list here, on the caller's thread, so the
        // worker never touches m_answers. An empty list means "available" every time.
        Join();
        const std::string answer = m_answers.empty() ? "available" : m_answers.front();
        if (!m_answers.empty()) m_answers.erase(m_answers.begin());
        // The gate is captured as a copy of the shared future, so Release can clear m_gate while
        // this thread is still waiting on it.
        m_thread = std::thread([done, answer, gate = m_gate] {
            if (gate.valid()) gate.wait();
            done(answer);
        });
    }
    void FixDependencies(std::function<void()> done) override {
        ++fixes;
        // Waits for the thread of the last check, so a repair must be asked for from another
        // thread than the one that delivered the answer: a thread cannot join itself.
        Join();
        m_thread = std::thread([done] { done(); });
    }
    bool HasAuth() const override { return true; }
    bool HasStorage() const override { return false; }
    void GetDownloadUrl(const std::string&, std::function<void(std::optional<std::string>)> done) override {
        done(std::nullopt);
    }
    void LogEvent(const std::string& name, const std::vector<CloudParam>&) override { names.push_back(name); }
    void LogEvent(const std::string& name) override { names.push_back(name); }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    // Holds the next answers until Release, so a test can see a frame pass without one.
    void Hold() {
        // A promise can be fulfilled once only, so each hold needs a new one. Call this before the
        // check it should delay, because the check copies the gate when its thread starts.
        m_release = std::promise<void>();
        m_gate = m_release.get_future().share();
    }
    void Release() {
        // Clearing the gate afterwards makes a second Release do nothing; setting the same promise
        // twice would throw.
        if (m_gate.valid()) m_release.set_value();
        m_gate = {};
    }
    int fixes = 0;
    std::vector<std::string> names;

private:
    std::vector<std::string> m_answers;
    std::promise<void> m_release;
    std::shared_future<void> m_gate;
    std::thread m_thread;
};

class AnalyticHelperTest : public AnalyticsFixture {
protected:
    // The helpers of a start: the fan-out helper initialised, the cloud manager through its first frames.
    AnalyticHelper* Start() {
        AnalyticHelper* h = AnalyticHelper::Instance();
        h->Initialize();
        CloudSDKMgr::Instance();
        // One frame asks for the dependency check and a later one takes the answer, so a single
        // frame would not be enough for the cloud to become ready.
        Frame(2);
        return h;
    }
    nlohmann::json Cloud(const std::string& event) {
        auto found = recorder->Find(event, "cloud");
        // Expects exactly one record, so a test can use an event name only once per process. The
        // check does not stop the test, hence the empty object instead of reading found[0] from
        // nothing.
        EXPECT_EQ(found.size(), 1u) << event;
        return found.empty() ? nlohmann::json::object() : found[0]["properties"];
    }
};

} // namespace

TEST_F(AnalyticHelperTest, TheFirstStartSendsPlayerTypeZeroAndEveryLaterStartOne) {
    Start();
    // Counted from the fixture's fixed local date: 31 days of January + 28 of February + 7 = 66.
    EXPECT_EQ(prefs->GetInt(AnalyticHelper::kUserType), 66) << "7 March is day 66";
    AnalyticHelper::FireEvent(Event_Type::gt_open, std::nullopt, false, false);
    EXPECT_EQ(Cloud("gt_open"), (nlohmann::json{{"u", "0"}}));
    // The restart also brings a fresh recorder, so the second gt_open is again the only one that
    // Cloud finds.
    NewProcess();
    Start();
    AnalyticHelper::FireEvent(Event_Type::gt_open, std::nullopt, false, false);
    EXPECT_EQ(Cloud("gt_open"), (nlohmann::json{{"u", "1"}}));
}

TEST_F(AnalyticHelperTest, ValuesReachTheCloudTypedAndTheAttributionAsText) {
    Start();
    AnalyticHelper::instance()->SetCurrentLocation("Show_SongList");
    // The first flag adds the page as "p", the second sends the event to the attribution as well.
    // 1 << 40 does not fit in 32 bits, so a cut value would show, and 0.25 and 1.5 are exact in
    // binary, so they can be compared without a tolerance.
    AnalyticHelper::FireEvent("typed",
                              EventParams{{"i32", int32_t{7}}, {"i64", int64_t{1} << 40}, {"d", 0.25}, {"f", 1.5f},
                                          {"b", true}, {"s", "x"}},
                              true, true);
    const nlohmann::json cloud = Cloud("typed");
    EXPECT_EQ(cloud["i32"], "7") << "a 32-bit integer goes as text";
    EXPECT_EQ(cloud["i64"], int64_t{1} << 40);
    EXPECT_EQ(cloud["d"], 0.25) << "a double goes as a number";
    EXPECT_EQ(cloud["f"], "1.5");
    EXPECT_EQ(cloud["b"], "true");
    EXPECT_EQ(cloud["p"], "show_songlist") << "the page in lower case";
    auto attribution = recorder->Find("typed", "attribution");
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0]["properties"]["i64"], "1099511627776");
    EXPECT_EQ(attribution[0]["properties"]["d"], "0.25");
}

TEST_F(AnalyticHelperTest, GivenUAndPAreKeptAndUnpagedEventsGetNoPage) {
    Start();
    AnalyticHelper::instance()->SetCurrentLocation("here");
    AnalyticHelper::FireEvent("given", EventParams{{"u", int32_t{5}}, {"p", "mine"}}, true, false);
    EXPECT_EQ(Cloud("given"), (nlohmann::json{{"u", "5"}, {"p", "mine"}}));
    AnalyticHelper::FireEvent("unpaged", std::nullopt, false, false);
    EXPECT_FALSE(Cloud("unpaged").contains("p"));
    AnalyticHelper::SongEvent(Event_Type::gt_button_play, 1001, EventParams{{"k", "v"}}, false);
    EXPECT_EQ(Cloud("gt_button_play")["sid"], "1001");
    AnalyticHelper::EquipEvent(Event_Type::btn_main_shop, "hat");
    EXPECT_EQ(Cloud("btn_main_shop")["eid"], "hat");
    // Unlike SetCurrentLocation, this puts "show_" before the name, lowers its case and sends an
    // event named after the result.
    AnalyticHelper::SetLocaltion("Main");
    EXPECT_EQ(AnalyticHelper::instance()->currentLocation, "show_main");
    EXPECT_EQ(recorder->Find("show_main", "cloud").size(), 1u);
}

TEST_F(AnalyticHelperTest, AnEventBeforeTheCloudIsReadyIsNotDeliveredLater) {
    auto cloud = std::make_unique<ThreadedCloud>(std::vector<std::string>{});
    ThreadedCloud* raw = cloud.get();
    // Must come before the first frame, which starts the check and copies the gate.
    raw->Hold();
    AnalyticServices::SetCloud(std::move(cloud));
    AnalyticHelper::Instance()->Initialize();
    CloudSDKMgr::Instance();
    AnalyticHelper::FireEvent("early", std::nullopt, false, true);
    EXPECT_EQ(recorder->Find("early", "attribution").size(), 1u) << "attribution goes regardless";
    Frame(); // Start asks; the answer comes on another thread, after this frame
    raw->Release();
    // After the join the callback has certainly returned, so a status that is still INIT shows
    // that the answer is waiting for the next frame, not that it is late.
    raw->Join();
    EXPECT_EQ(CloudSDKMgr::Status(), CloudStatus::INIT) << "answers are taken on the main thread only";
    Frame();
    EXPECT_EQ(CloudSDKMgr::Status(), CloudStatus::READY);
    AnalyticHelper::FireEvent("late", std::nullopt, false, false);
    EXPECT_EQ(raw->names, (std::vector<std::string>{"late"}));
}

TEST_F(AnalyticHelperTest, DependenciesAreRepairedOnceAndAFailureStaysForTheRun) {
    struct Case {
        std::vector<std::string> answers;
        CloudStatus expected;
    };
    const Case cases[] = {{{"missing", "available"}, CloudStatus::READY}, {{"missing", "still missing"}, CloudStatus::FAILED}};
    for (auto& c : cases) {
        // Clears the state of the case before, and comes ahead of SetCloud because it installs the
        // services anew.
        NewProcess();
        auto cloud = std::make_unique<ThreadedCloud>(c.answers);
        ThreadedCloud* raw = cloud.get();
        AnalyticServices::SetCloud(std::move(cloud));
        CloudSDKMgr::Instance();
        for (int i = 0; i < 8; ++i) {
            Frame();
            // Joining after each frame makes the answer or the finished repair available to the
            // next one, so the result depends on the number of frames and not on thread timing.
            raw->Join();
        }
        EXPECT_EQ(CloudSDKMgr::Status(), c.expected);
        EXPECT_EQ(raw->fixes, 1);
        AnalyticHelper::FireEvent("after", std::nullopt, false, false);
        EXPECT_EQ(raw->names.size(), c.expected == CloudStatus::READY ? 1u : 0u);
    }
}

TEST_F(AnalyticHelperTest, ASessionSplitsAfterMoreThanThirtyMinutesInTheBackground) {
    struct Case {
        double minutesAway;
        int sessionId;
    };
    for (const Case c : {Case{29, 0}, Case{31, 1}}) {
        NewProcess();
        // Taken before Start creates the helper. Frames do not move this clock, so only the 100
        // seconds added below count and the first span is 100.
        const double created = clock;
        AnalyticHelper* h = Start();
        const std::string session = AnalyticServices::Session();
        clock += 100;
        world->SetApplicationPaused(true);
        EXPECT_FLOAT_EQ(h->sessionDuration, static_cast<float>(clock - created))
            << "the first span counts from the helper's creation";
        EXPECT_FLOAT_EQ(prefs->GetFloat(AnalyticHelper::kSessionDuration), h->sessionDuration);
        // The limit is 30 * 60 = 1800 seconds: 29 minutes are 1740 and keep the session, 31 are
        // 1860 and start the next.
        clock += c.minutesAway * 60;
        world->SetApplicationPaused(false);
        EXPECT_EQ(h->sessionID(), c.sessionId) << c.minutesAway;
        if (c.sessionId == 1) {
            EXPECT_EQ(h->sessionDuration, 0.f);
            EXPECT_EQ(h->playDuration, 0.f);
            EXPECT_EQ(prefs->GetInt(AnalyticHelper::kSessionId), 1);
            EXPECT_NE(AnalyticServices::Session(), session) << "the log names the new session";
        } else {
            EXPECT_GT(h->sessionDuration, 0.f);
            EXPECT_EQ(AnalyticServices::Session(), session);
        }
    }
}
