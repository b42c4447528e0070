#include <gtest/gtest.h>

#include <optional>

#include "engine/core/ResetList.h"
#include "engine/device/Device.h"
#include "engine/files/Paths.h"

namespace {

// Every test runs inside its own scope for what the process keeps across worlds (folders, the device's
// answers), and after every test, passed or failed, and after the fixture is gone, the game's singletons
// are cleared: an assertion that ends a test early can neither leave a global pointing at what the test
// freed nor hand its folders to the next test.
class TestScope : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        m_paths.emplace();
        m_device.emplace();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        engine::ResetList::ClearAll();
        m_device.reset();
        m_paths.reset();
    }
    std::optional<engine::ScopedPaths> m_paths;
    std::optional<engine::ScopedDeviceOverrides> m_device;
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
