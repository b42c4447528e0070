#include <gtest/gtest.h>

#include <optional>

#include "engine/core/WorldState.h"
#include "engine/device/Device.h"
#include "engine/files/Paths.h"

namespace {

// What the process keeps across worlds (folders, the device's answers, what set-up outside any world
// touched) for one test or one suite.
struct ProcessScope {
    engine::ScopedPaths paths;
    engine::ScopedDeviceOverrides device;
    engine::WorldState::ScopedDetached detached;
};

// Every suite and every test runs inside its own process scope, so no test hands its folders, or what it
// set up before (or without) a world, to the next. The game's state lives with the world a test makes and
// goes with it; a test that needs a fresh game makes a new world.
class TestScope : public ::testing::EmptyTestEventListener {
    void OnTestSuiteStart(const ::testing::TestSuite&) override { m_suite.emplace(); }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { m_suite.reset(); }
    void OnTestStart(const ::testing::TestInfo&) override { m_test.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { m_test.reset(); }
    std::optional<ProcessScope> m_suite;
    std::optional<ProcessScope> m_test;
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestScope);
    return RUN_ALL_TESTS();
}
