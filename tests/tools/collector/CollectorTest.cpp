// The collector against a real PostgreSQL: batches over HTTP, as the forwarder sends them.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/tools/collector/TestPostgres.h"
#include "tools/collector/Ingest.h"

using collector_test::DatabaseTest;
using collector_test::RunningCollector;
using nlohmann::json;

namespace {

// Both ids are lower-case UUIDs, the form the line checks accept. Every record here shares them,
// so seq alone decides whether a line is new or a duplicate.
constexpr const char* kDevice = "7685e561-785d-4c2f-8171-c012516d8935";
constexpr const char* kSession = "97b0adab-2484-4e70-886d-b1c33c469c3a";

// Gives one record without its newline, so that a test can join lines itself or leave the last one
// unterminated.
std::string Line(int seq, const std::string& event = "game_play") {
    return json{{"schema", 1},          {"seq", seq},           {"time", "2026-12-25T08:30:00.000Z"},
                {"service", "product"}, {"operation", "track"}, {"event", event},
                {"properties", {{"song_id", 1001}}}, {"device_id", kDevice}, {"session", kSession}}
        .dump();
}

// Both ends are included: Batch(3, 4) holds two lines, and each ends in a newline.
std::string Batch(int from, int to) {
    std::string body;
    for (int i = from; i <= to; ++i) body += Line(i) + "\n";
    return body;
}

class CollectorTest : public DatabaseTest {
protected:
    // An empty token sends no Authorization header at all, which is how the token test covers a
    // missing header. If the connection fails, the Result is empty and must not be dereferenced.
    httplib::Result Post(RunningCollector& c, const std::string& body, const std::string& token = RunningCollector::kToken) {
        httplib::Client client("127.0.0.1", c.Port());
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        return client.Post("/ingest", headers, body, "application/x-ndjson");
    }
};

TEST_F(CollectorTest, ABatchSentTwiceIsStoredOnce) {
    RunningCollector c;
    auto first = Post(c, Batch(1, 3));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    // Compared as parsed JSON, so key order and spacing do not matter, while an added, missing or
    // changed field still fails.
    EXPECT_EQ(json::parse(first->body),
              json::parse(R"({"lines":3,"stored":3,"duplicates":0,"malformed":0,"errors":[],"resend_from_line":null})"));
    // Again, and overlapping by one: only the new line is stored.
    auto again = Post(c, Batch(1, 3));
    ASSERT_TRUE(again);
    EXPECT_EQ(json::parse(again->body)["stored"], 0);
    EXPECT_EQ(json::parse(again->body)["duplicates"], 3);
    auto overlap = Post(c, Batch(3, 4));
    EXPECT_EQ(json::parse(overlap->body)["stored"], 1);
    EXPECT_EQ(Count("SELECT count(*) FROM events"), 4);
    EXPECT_EQ(Count("SELECT count(DISTINCT seq) FROM events"), 4);
    // Each row keeps the line's fields.
    auto row = db->Query("SELECT device_id, session, seq, event, properties->>'song_id', "
                         "to_char(time AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS') FROM events WHERE seq = 2");
    ASSERT_TRUE(row.ok) << row.error;
    EXPECT_EQ(*row.rows[0][0], kDevice);
    EXPECT_EQ(*row.rows[0][1], kSession);
    EXPECT_EQ(*row.rows[0][3], "game_play");
    EXPECT_EQ(*row.rows[0][4], "1001");
    // The query converts to UTC itself, so the text does not depend on the time zone of the
    // database session.
    EXPECT_EQ(*row.rows[0][5], "2026-12-25 08:30:00");
    // A batch is recorded for each accepted post, even the second one, which stored nothing.
    EXPECT_EQ(Count("SELECT count(*) FROM batches"), 3);
}

TEST_F(CollectorTest, MalformedLinesAreReportedAndTheGoodOnesKept) {
    RunningCollector c;
    // The body's six lines in order: seq 1, broken JSON, seq 2, seq 3 with an impossible date, seq
    // 4 with a bad device id, and seq 5.
    std::string body = Line(1) + "\n" + "{not json\n" + Line(2) + "\n";
    auto bad = json::parse(Line(3));
    bad["time"] = "2026-02-30T00:00:00Z";
    body += bad.dump() + "\n";
    bad = json::parse(Line(4));
    // The quote and the statement after it must stay plain data. The id is refused because it is
    // not a UUID, and the rows counted below show the table untouched.
    bad["device_id"] = "x'); DELETE FROM events; --";
    body += bad.dump() + "\n" + Line(5); // the last line without its newline still counts
    auto r = Post(c, body);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    auto a = json::parse(r->body);
    EXPECT_EQ(a["lines"], 6);
    EXPECT_EQ(a["stored"], 3);
    EXPECT_EQ(a["malformed"], 3);
    std::vector<int> lines;
    for (auto& e : a["errors"]) lines.push_back(e["line"].get<int>());
    EXPECT_EQ(lines, (std::vector<int>{2, 4, 5}));
    EXPECT_TRUE(a["resend_from_line"].is_null()); // refused lines are settled: sending them again cannot help
    auto seqs = db->Query("SELECT seq FROM events ORDER BY seq");
    ASSERT_EQ(seqs.rows.size(), 3u);
    EXPECT_EQ(*seqs.rows[2][0], "5");
    // The test posted once, so batches holds one row and the query needs no aggregate.
    EXPECT_EQ(Count("SELECT malformed FROM batches"), 3);
    EXPECT_NE(c.Log().find("3 refused"), std::string::npos);
}

TEST_F(CollectorTest, AWrongTokenGets401AndNothingElse) {
    RunningCollector c;
    // Near misses: no header, another last character, a leading space, other letter case and one
    // character too many. A comparison that trims, ignores case or checks only a prefix would let
    // one of them in.
    for (const std::string& token : std::vector<std::string>{"", "t-9f2c1e7b", " t-9f2c1e7a", "T-9F2C1E7A", std::string(RunningCollector::kToken) + "x"}) {
        SCOPED_TRACE(token);
        auto r = Post(c, Batch(1, 2), token);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 401);
        EXPECT_TRUE(r->body.empty());
    }
    // Another scheme with the right secret is no better.
    httplib::Client client("127.0.0.1", c.Port());
    auto basic = client.Post("/ingest", {{"Authorization", std::string("Basic ") + RunningCollector::kToken}},
                             Batch(1, 2), "application/x-ndjson");
    EXPECT_EQ(basic->status, 401);
    // Without a token, another path answers 401 as well, so the reply does not tell a caller which
    // paths exist.
    auto other = client.Get("/");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 401);
    EXPECT_TRUE(other->body.empty());
    EXPECT_EQ(Count("SELECT count(*) FROM events"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM batches"), 0);
    // Two of the attempts above did carry the full token, one under Basic and one with an extra x,
    // so a log that echoed the header would be caught here.
    EXPECT_EQ(c.Log().find(RunningCollector::kToken), std::string::npos);
}

TEST_F(CollectorTest, AnOversizedBodyOrAnotherTypeIsRefusedWhole) {
    collector::IngestLimits limits;
    limits.maxBodyBytes = 4096;
    RunningCollector c(limits);
    std::string body;
    // Adds whole lines until the body first exceeds the limit, so it ends at most one line past
    // 4096 bytes.
    for (int i = 1; body.size() <= limits.maxBodyBytes; ++i) body += Line(i) + "\n";
    auto r = Post(c, body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    httplib::Client client("127.0.0.1", c.Port());
    // The token is right and the body small, so only the content type can cause the refusal.
    auto typed = client.Post("/ingest", {{"Authorization", std::string("Bearer ") + RunningCollector::kToken}},
                             Batch(1, 2), "text/plain");
    EXPECT_EQ(typed->status, 415);
    EXPECT_EQ(Count("SELECT count(*) FROM events"), 0);
}

TEST_F(CollectorTest, LinesPastTheBatchLimitAreLeftToBeSentAgain) {
    collector::IngestLimits limits;
    limits.maxLines = 3;
    RunningCollector c(limits);
    auto r = Post(c, Batch(1, 5));
    ASSERT_TRUE(r);
    auto a = json::parse(r->body);
    EXPECT_EQ(a["stored"], 3);
    EXPECT_EQ(a["resend_from_line"], 4);
    EXPECT_EQ(Count("SELECT max(seq) FROM events"), 3);
}

TEST_F(CollectorTest, ADatabaseThatCannotTakeTheBatchStoresNoneOfIt) {
    // The batch's second half collides inside one transaction with a table that refuses it.
    std::string error;
    ASSERT_TRUE(db->Exec("ALTER TABLE events ADD CONSTRAINT no_fail CHECK (event <> 'fail')", error)) << error;
    collector::DatabasePool pool(collector_test::SharedServer()->Conninfo());
    const std::string body = Batch(1, 2) + Line(3, "fail") + "\n";
    // Ingest is called without HTTP so that the test can read both the body a client would get and
    // the reason, which is kept apart from it.
    auto a = collector::Ingest(body, pool, {});
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.body["resend_from_line"], 1);
    EXPECT_EQ(a.body.dump().find("no_fail"), std::string::npos); // the database's reason stays in our log
    EXPECT_NE(a.reason.find("no_fail"), std::string::npos);
    EXPECT_EQ(Count("SELECT count(*) FROM events"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM batches"), 0);

    // libpq takes a host that begins with a slash as a socket folder, so this connection fails
    // without touching the network.
    collector::DatabasePool nowhere("host=/nonexistent-folder user=postgres");
    EXPECT_EQ(collector::Ingest(Batch(1, 2), nowhere, {}).status, 503);
}

TEST_F(CollectorTest, AValueTheDatabaseRefusesCostsOnlyItsOwnLine) {
    // Stands for a value the line checks let through but the database cannot read (a data exception).
    std::string error;
    // 22023 belongs to SQLSTATE class 22, the data exceptions. The class matters: an error of
    // another kind could count as a failure of the whole batch.
    ASSERT_TRUE(db->Exec("CREATE OR REPLACE FUNCTION refuse_bad() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "IF NEW.event = 'bad' THEN RAISE EXCEPTION 'unreadable' USING ERRCODE = '22023'; END IF; "
                         "RETURN NEW; END $$; "
                         "CREATE TRIGGER refuse_bad BEFORE INSERT ON events FOR EACH ROW EXECUTE FUNCTION refuse_bad()",
                         error))
        << error;
    collector::DatabasePool pool(collector_test::SharedServer()->Conninfo());
    // Four lines, each settled in its own way: seq 1 stored, seq 2 refused by the trigger, seq 3
    // stored although it follows the refusal, and seq 1 again as a duplicate within the same
    // batch.
    auto a = collector::Ingest(Line(1) + "\n" + Line(2, "bad") + "\n" + Line(3) + "\n" + Line(1) + "\n", pool, {});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["stored"], 2);
    EXPECT_EQ(a.body["duplicates"], 1);
    EXPECT_EQ(a.body["malformed"], 1);
    EXPECT_EQ(a.body["errors"][0]["line"], 2);
    EXPECT_EQ(Count("SELECT count(*) FROM events"), 2);
    EXPECT_EQ(Count("SELECT malformed FROM batches"), 1);
    // The trigger goes first, because PostgreSQL will not drop a function that a trigger still
    // depends on.
    EXPECT_TRUE(db->Exec("DROP TRIGGER refuse_bad ON events; DROP FUNCTION refuse_bad()", error)) << error;
}

TEST_F(CollectorTest, MigrationsRunOnceEach) {
    std::string error;
    // The fixture already has the tables in place, so this is a repeat run: it must succeed and
    // record nothing twice.
    ASSERT_TRUE(db->Migrate(TT_COLLECTOR_MIGRATIONS, error)) << error;
    EXPECT_EQ(Count("SELECT count(*) FROM schema_migrations"), 2);
    // pg_indexes also lists the indexes behind primary keys and unique constraints, so a migration
    // that adds either to events changes this number.
    EXPECT_EQ(Count("SELECT count(*) FROM pg_indexes WHERE tablename = 'events'"), 4);
}

// An empty expected token matches nothing, not even a header whose token part is empty, so a
// collector without a token lets nobody in. The scheme must be present and is case-sensitive.
TEST(BearerTest, MatchesOnlyTheWholeToken) {
    EXPECT_TRUE(collector::BearerMatches("Bearer abc", "abc"));
    EXPECT_FALSE(collector::BearerMatches("Bearer abc", ""));
    EXPECT_FALSE(collector::BearerMatches("Bearer ", ""));
    EXPECT_FALSE(collector::BearerMatches("abc", "abc"));
    EXPECT_FALSE(collector::BearerMatches("Bearer ab", "abc"));
    EXPECT_FALSE(collector::BearerMatches("bearer abc", "abc"));
}

} // namespace
