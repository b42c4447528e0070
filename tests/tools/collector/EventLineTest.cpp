/*
 * Checks the parser that decides, one line at a time, whether a record may go to the database.
 * Good() builds a valid record, and the tests change one thing in a fresh copy, so a refusal can
 * be traced to that change. A result carries either the parsed line or an error, and its seq is
 * filled in even for a refused line when it could be read. The length limit and the time check are
 * also tested on their own at their edges.
 */
#include "tools/collector/EventLine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using collector::ParseEventLine;

namespace {

nlohmann::json Good() {
    return {{"schema", 1},
            {"seq", 42},
            {"time", "2026-12-25T08:30:00.125Z"},
            {"service", "product"},
            {"operation", "track"},
            {"event", "game_play"},
            {"properties", {{"song_id", 1001}, {"song_name", "Paper Lanterns"}}},
            {"device_id", "7685e561-785d-4c2f-8171-c012516d8935"},
            {"session", "97b0adab-2484-4e70-886d-b1c33c469c3a"}};
}

TEST(EventLineTest, ReadsTheRecordTheGameWrites) {
    auto j = Good();
    // An unknown field is ignored, so a newer game can add fields without its records being
    // refused. The "\r" appended below covers lines that end in CRLF.
    j["a_field_of_a_newer_game"] = true;
    auto p = ParseEventLine(j.dump() + "\r");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.line.seq, 42);
    EXPECT_EQ(p.line.event, "game_play");
    // The properties are held as JSON text, so they are parsed before comparing and the formatting
    // does not matter.
    EXPECT_EQ(nlohmann::json::parse(p.line.properties), Good()["properties"]);
    // User properties carry no event name.
    j = Good();
    j["event"] = "";
    j["operation"] = "user_set";
    EXPECT_TRUE(ParseEventLine(j.dump()).ok);
}

TEST(EventLineTest, RefusesWhatTheDatabaseCouldNotTakeOrTheGameNeverWrites) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        bool seqKnown;
    };
    // seqKnown is false just where seq itself is the broken field. The NUL cases give std::string
    // an explicit length, since a plain literal would end at the NUL; PostgreSQL's jsonb cannot
    // store that character.
    const std::vector<Case> cases = {
        {"seq missing", [](auto& j) { j.erase("seq"); }, false},
        {"seq zero", [](auto& j) { j["seq"] = 0; }, false},
        {"seq a text", [](auto& j) { j["seq"] = "42"; }, false},
        {"another schema", [](auto& j) { j["schema"] = 2; }, true},
        {"no time", [](auto& j) { j.erase("time"); }, true},
        {"30 February", [](auto& j) { j["time"] = "2026-02-30T00:00:00Z"; }, true},
        {"29 February of a common year", [](auto& j) { j["time"] = "2027-02-29T00:00:00Z"; }, true},
        {"local time", [](auto& j) { j["time"] = "2026-12-25T08:30:00+01:00"; }, true},
        {"hour 24", [](auto& j) { j["time"] = "2026-12-25T24:00:00Z"; }, true},
        {"empty service", [](auto& j) { j["service"] = ""; }, true},
        {"event a number", [](auto& j) { j["event"] = 7; }, true},
        {"event with a newline", [](auto& j) { j["event"] = "a\nb"; }, true},
        {"event too long", [](auto& j) { j["event"] = std::string(200, 'e'); }, true},
        {"device id not a UUID", [](auto& j) { j["device_id"] = "'; DROP TABLE events; --"; }, true},
        {"device id in capitals", [](auto& j) { j["device_id"] = "7685E561-785D-4C2F-8171-C012516D8935"; }, true},
        {"session not a UUID", [](auto& j) { j["session"] = "1"; }, true},
        {"properties a list", [](auto& j) { j["properties"] = nlohmann::json::array(); }, true},
        {"NUL in a property", [](auto& j) { j["properties"]["name"] = std::string("a\0b", 3); }, true},
        {"NUL in a property name", [](auto& j) { j["properties"][std::string("a\0b", 3)] = 1; }, true},
        {"nested too deep", [](auto& j) {
             nlohmann::json v = 1;
             // Wraps the number in 40 arrays, one inside the other. The array() call makes sure
             // each round adds a level.
             for (int i = 0; i < 40; ++i) v = nlohmann::json::array({v});
             j["properties"]["deep"] = v;
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto j = Good();
        c.change(j);
        auto p = ParseEventLine(j.dump());
        EXPECT_FALSE(p.ok);
        EXPECT_FALSE(p.error.empty());
        // A refused line still reports its seq when that field was good, so the refusal can be
        // tied to a record; otherwise it stays 0.
        EXPECT_EQ(p.seq, c.seqKnown ? 42 : 0);
    }
    // Covers both text that is not complete JSON and valid JSON that is not an object, such as a
    // list or a bare string.
    for (std::string text : {"", "not json", "[1,2]", "{\"seq\":1", "\"text\""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseEventLine(text).ok);
    }
    // A number past double range cannot go into jsonb.
    auto j = Good();
    j["properties"] = {{"x", 1}};
    std::string text = j.dump();
    // The json type cannot hold 1e400 as a number, so it is pasted into the finished text. The 7
    // is the length of {"x":1}, the part replaced.
    text.replace(text.find("{\"x\":1}"), 7, "{\"x\":1e400}");
    EXPECT_FALSE(ParseEventLine(text).ok);
}

TEST(EventLineTest, ALineOverTheLimitIsRefusedUnread) {
    auto j = Good();
    j["properties"]["pad"] = std::string(300, 'x');
    const std::string text = j.dump();
    // The limit is inclusive: a line of exactly that many bytes passes, and the same line under a
    // limit one byte smaller is refused.
    EXPECT_TRUE(ParseEventLine(text, text.size()).ok);
    auto p = ParseEventLine(text, text.size() - 1);
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.error.find("longer than"), std::string::npos);
}

TEST(EventLineTest, UtcTimes) {
    // 2024 is a leap year, and so is 2000, being divisible by 400. The fraction may be absent or
    // have three digits.
    for (const char* t : {"2024-02-29T23:59:59Z", "2000-02-29T00:00:00.000Z", "2026-12-31T00:00:00.999Z"})
        EXPECT_TRUE(collector::IsUtcTime(t)) << t;
    // 1900 is divisible by 100 but not by 400, so it has no 29 February. Second 60, a two-digit
    // fraction, a space for the T and a signed year are refused too; a lenient number parser would
    // read "+026" as a year.
    for (const char* t : {"1900-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-12-25T08:30:60Z", "2026-12-25",
                          "2026-12-25 08:30:00Z", "2026-12-25T08:30:00.12Z", "+026-12-25T08:30:00Z"})
        EXPECT_FALSE(collector::IsUtcTime(t)) << t;
}

} // namespace
