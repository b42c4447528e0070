/*
 * Checks what the analytics services leave on disk: stamped event lines, the rotation of their
 * file and the state that makes some values and events count once. Most tests point the services
 * at a folder of their own, send events and read the files back, with NewProcess followed by
 * UseFolder standing for a restart. The fixture's fixed clocks make the time stamps exact. The
 * log, the time functions and the in-memory recorder are also used directly, without the services.
 */
#include "AnalyticsFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/files/Files.h"

using namespace TernGames;
namespace fs = std::filesystem;

namespace {

class EventLogTest : public AnalyticsFixture {
protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        dir = fs::temp_directory_path() / ("tt_events_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removed but not created, so the code under test has to make the folder itself.
        fs::remove_all(dir);
    }
    void TearDown() override {
        AnalyticsFixture::TearDown();
        fs::remove_all(dir);
    }
    std::vector<nlohmann::json> Lines(const fs::path& file) {
        // Parsing throws on a line that is not whole JSON, so this cannot read a file after a half
        // line has been left in it.
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line));
        return out;
    }
    fs::path dir;
};

} // namespace

TEST_F(EventLogTest, EachEventIsOneStampedLineAndTheSequenceGoesOnAfterARestart) {
    AnalyticServices::UseFolder(dir);
    AnalyticServices::Product().SetSuperProperties({{"ab_test", "B"}, {"shared", 1}});
    // "shared" is also a super property with the value 1, so the 2 expected below shows which of
    // the two wins.
    AnalyticServices::Product().Track("game_play", {{"song_id", 1001}, {"shared", 2}});
    AnalyticServices::Product().UserSet({{"total_song", 3}});
    auto lines = Lines(dir / "events.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    const nlohmann::json& first = lines[0];
    EXPECT_EQ(first["schema"], EventStamp::kSchemaVersion);
    EXPECT_EQ(first["seq"], 1);
    EXPECT_EQ(first["time"], "2026-03-07T09:05:03.042Z");
    EXPECT_EQ(first["service"], "product");
    EXPECT_EQ(first["operation"], "track");
    EXPECT_EQ(first["event"], "game_play");
    EXPECT_EQ(first["properties"], (nlohmann::json{{"ab_test", "B"}, {"shared", 2}, {"song_id", 1001}}))
        << "merged with the super properties, the event's own value first";
    EXPECT_EQ(first["device_id"], AnalyticServices::DeviceId());
    EXPECT_EQ(first["session"], AnalyticServices::Session());
    EXPECT_EQ(lines[1]["properties"], (nlohmann::json{{"total_song", 3}})) << "user properties carry no super properties";

    // A crash left half a line: it is skipped and the numbering goes on from the last whole one.
    { std::ofstream(dir / "events.jsonl", std::ios::app) << R"({"seq": 99, "ev)"; }
    NewProcess();
    AnalyticServices::UseFolder(dir);
    AnalyticServices::Product().Track("game_start", {});
    std::ifstream in(dir / "events.jsonl");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The search starts at size - 2 to pass over the final newline and finds the one before the
    // last line, which begins a character later. That the text parses also shows that the new line
    // was not joined to the half one.
    auto last = nlohmann::json::parse(text.substr(text.rfind('\n', text.size() - 2) + 1));
    // Two whole lines were written before, so the next is 3; the 99 in the broken line would have
    // led to 100.
    EXPECT_EQ(last["seq"], 3);
    EXPECT_NE(last["session"], first["session"]) << "a new session at every start";
    EXPECT_EQ(last["device_id"], first["device_id"]) << "the device id is kept in the profile";
}

TEST_F(EventLogTest, TheFileIsRotatedBySizeKeepingTheNewestFiles) {
    const fs::path file = dir / "events.jsonl";
    {
        JsonLinesLog log(file, 200, 2);
        // A line is about 80 bytes with its newline, so at most two fit in 200. Twelve lines need
        // six files or more, and the three that are kept hold six lines at most, so the oldest
        // numbers must be gone.
        for (int i = 1; i <= 12; ++i)
            log.Write({{"seq", i}, {"pad", std::string(60, 'x')}});
    }
    auto files = JsonLinesLog::Files(file, 2);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].filename(), "events.jsonl.2");
    EXPECT_EQ(files[2].filename(), "events.jsonl");
    std::vector<int> seqs;
    for (auto& f : files) {
        EXPECT_LE(fs::file_size(f), 200u);
        for (auto& j : Lines(f))
            seqs.push_back(j["seq"]);
    }
    ASSERT_FALSE(seqs.empty());
    EXPECT_EQ(seqs.back(), 12);
    for (size_t i = 1; i < seqs.size(); ++i)
        EXPECT_EQ(seqs[i], seqs[i - 1] + 1) << "oldest first, nothing lost between the kept files";
    EXPECT_EQ(JsonLinesLog::ReadLastSeq(file, 2), 12);
    // Just rotated: the current file may be empty and the number comes from the newest rotated one.
    const size_t inCurrent = Lines(file).size();
    fs::remove(file);
    // Steps back from the end over the lines the removed file held. If the kept numbers are 7 to
    // 12 and two were in the current file, the index is 6 - 1 - 2 = 3, which is number 10.
    EXPECT_EQ(JsonLinesLog::ReadLastSeq(file, 2), seqs[seqs.size() - 1 - inCurrent]);
}

TEST_F(EventLogTest, SetOnceValuesAndFirstTimeEventsSurviveARestart) {
    AnalyticServices::UseFolder(dir);
    AnalyticServices::Product().UserSetOnce({{"channel", "A"}});
    AnalyticServices::Product().TrackFirst("device_active", {});
    NewProcess();
    AnalyticServices::UseFolder(dir);
    // The rule goes by key: "channel" already has a value and keeps it, while "first_install_time"
    // is new and is stored from the same call.
    AnalyticServices::Product().UserSetOnce({{"channel", "B"}, {"first_install_time", "x"}});
    AnalyticServices::Product().TrackFirst("device_active", {});
    auto state = nlohmann::json::parse(*engine::ReadFile(dir / "state.json"));
    EXPECT_EQ(state["set_once"]["channel"], "A") << "the first value ever sent";
    EXPECT_EQ(state["set_once"]["first_install_time"], "x");
    int actives = 0;
    for (auto& j : Lines(dir / "events.jsonl"))
        actives += j["event"] == "device_active";
    EXPECT_EQ(actives, 1);
    // A state file that is not JSON starts afresh, with a log line, and is rewritten whole.
    { std::ofstream(dir / "state.json") << "{broken"; }
    // The restart makes the services read the state from disk again instead of going on with what
    // they hold in memory. "C" is then accepted, as the "A" was lost with the broken file.
    NewProcess();
    AnalyticServices::UseFolder(dir);
    AnalyticServices::Product().UserSetOnce({{"channel", "C"}});
    state = nlohmann::json::parse(*engine::ReadFile(dir / "state.json"));
    EXPECT_EQ(state["set_once"]["channel"], "C");
}

TEST_F(EventLogTest, UtcTimesAreWrittenAndReadBack) {
    // 7 March 2026 is day 20519 after 1970, and 20519 * 86400000 = 1772841600000. 09:05:03 adds
    // 32703 seconds, giving 1772874303000, and the fraction adds 42. A month 13, a time without
    // seconds and an offset other than Z give no value at all.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"2026-03-07T09:05:03.042Z", 1772874303042},
        {"2026-03-07T09:05:03Z", 1772874303000},
        {"2026-03-07 09:05:03", 1772874303000},
        {"2026-03-07", 1772841600000},
        {"1970-01-01", 0},
        {"2026-13-01", std::nullopt},
        {"2026-03-07T09:05", std::nullopt},
        {"yesterday", std::nullopt},
        {"2026-03-07T09:05:03+01:00", std::nullopt},
    };
    for (auto& [text, ms] : cases)
        EXPECT_EQ(EventStamp::ParseUtc(text), ms) << text;
    EXPECT_EQ(EventStamp::UtcText(1772874303042), "2026-03-07T09:05:03.042Z");
    EXPECT_EQ(EventStamp::UtcText(0), "1970-01-01T00:00:00.000Z");
    const std::string id = EventStamp::NewUuid();
    EXPECT_EQ(id.size(), 36u);
    // Index 14 is the first character of the third group: 8 + 1 + 4 + 1 characters stand before
    // it.
    EXPECT_EQ(id[14], '4') << "a random (version 4) id";
    EXPECT_NE(id, EventStamp::NewUuid());
}

TEST_F(EventLogTest, TheInMemoryRecorderKeepsTheNewestRecordsOnly) {
    EventRecorder rec;
    for (size_t i = 1; i <= EventRecorder::kMaxRecords + 10; ++i)
        rec.Write({{"seq", i}});
    // An upper bound and not an exact count, so the recorder may drop several old records at once;
    // the newest has to be there in any case.
    EXPECT_LE(rec.records.size(), EventRecorder::kMaxRecords);
    EXPECT_EQ(rec.records.back()["seq"], EventRecorder::kMaxRecords + 10);
}
