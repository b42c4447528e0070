/*
 * Checks which GameLog calls reach the engine log at each debug level, and with what prefix,
 * channel and text. A listener collects the lines written between SetUp and TearDown, and a table
 * of calls is run against the levels. The level is set through a static call, so each test sets
 * its own before it writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/shell/GameLog.h"

using TernGameLibs::EDebugLevel;
using TernGameLibs::GameLog;

namespace {

struct Line {
    engine::LogLevel level;
    std::string text;
};

class GameLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The text arrives as a view, so it is copied into a string that can be kept after the
        // callback returns.
        m_id = engine::Log::AddListener([this](engine::LogLevel l, std::string_view t) {
            lines.push_back({l, std::string(t)});
        });
    }
    void TearDown() override {
        // The listener holds this fixture's address and must be gone before the fixture is
        // destroyed.
        engine::Log::RemoveListener(m_id);
    }
    std::vector<Line> lines;
    int m_id = 0;
};

struct Op {
    const char* name;
    void (*write)(std::string_view);
    int threshold; // written while DebugLevel is below it
    const char* prefix;
    engine::LogLevel channel;
};

// Warn, with threshold 4, writes at levels 0 to 3 and is silent at 4 and 5. Debug and Info share a
// channel, so only the prefix tells them apart.
const Op kOps[] = {
    {"Debug", [](std::string_view m) { GameLog::Debug(m); }, 2, "[DEBUG]--", engine::LogLevel::Info},
    {"Info", [](std::string_view m) { GameLog::Info(m); }, 3, "[INFO]--", engine::LogLevel::Info},
    {"Warn", [](std::string_view m) { GameLog::Warn(m); }, 4, "[WARN]--", engine::LogLevel::Warn},
    {"Error", [](std::string_view m) { GameLog::Error(m); }, 5, "[ERROR]--", engine::LogLevel::Error},
};

} // namespace

TEST_F(GameLogTest, EachLevelWritesOnlyBelowItsThresholdWithItsPrefixAndChannel) {
    // Level 5 is included because there even Error is silent.
    for (int level = 0; level <= 5; ++level) {
        for (const Op& op : kOps) {
            SCOPED_TRACE(std::string(op.name) + " at level " + std::to_string(level));
            lines.clear();
            GameLog::SetDebugLevel(static_cast<EDebugLevel>(level));
            op.write("hello");
            if (level < op.threshold) {
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0].text, std::string(op.prefix) + "hello");
                EXPECT_EQ(lines[0].level, op.channel);
            } else {
                EXPECT_TRUE(lines.empty());
            }
        }
    }
}

TEST_F(GameLogTest, ErrorLevelAfterStartUpKeepsOnlyErrorsAndFormatsArguments) {
    GameLog::SetDebugLevel(EDebugLevel::Error);
    GameLog::Warn("w {0}", 1);
    GameLog::Error("lost {0} of {1}, {2}", 3, "tiles", true);
    // Exception adds no line at this level although Error does, hence the single line expected
    // below.
    GameLog::Exception("never");
    ASSERT_EQ(lines.size(), 1u);
    // A bool argument is written as "True", not as 1 or "true".
    EXPECT_EQ(lines[0].text, "[ERROR]--lost 3 of tiles, True");
}
