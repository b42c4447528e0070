#include <gtest/gtest.h>

#include <optional>

#include "engine/core/ResetList.h"
#include "engine/device/Device.h"
#include "engine/files/Paths.h"

namespace {

// What the process keeps across worlds (folders, the device's answers) for one test or one suite.
struct ProcessScope {
    engine::ScopedPaths paths;
    engine::ScopedDeviceOverrides device;
};

// Every suite and every test runs inside its own process scope, and after every test, passed or failed,
// and after the fixture is gone, the game's singletons are cleared: an assertion that ends a test early
// can neither leave a global pointing at what the test freed nor hand its folders to the next test.
class TestScope : public ::testing::EmptyTestEventListener {
    void OnTestSuiteStart(const ::testing::TestSuite&) override { m_suite.emplace(); }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { m_suite.reset(); }
    void OnTestStart(const ::testing::TestInfo&) override { m_test.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        engine::ResetList::ClearAll();
        m_test.reset();
    }
    std::optional<ProcessScope> m_suite;
    std::optional<ProcessScope> m_test;
};

// And once more when the run ends, for what suites set up around their tests.
class ResetListEnvironment : public ::testing::Environment {
public:
    void TearDown() override { engine::ResetList::ClearAll(); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestScope);
    ::testing::AddGlobalTestEnvironment(new ResetListEnvironment);
    return RUN_ALL_TESTS();
}
