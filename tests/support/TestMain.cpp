#include <gtest/gtest.h>

#include "engine/core/ResetList.h"

namespace {

// After every test, passed or failed, and after the fixture is gone: the game's singletons are cleared,
// so an assertion that ends a test early cannot leave one pointing at what the test freed.
class ClearResetList : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::ResetList::ClearAll(); }
};

// And once more when the run ends, for what suites set up around their tests.
class ResetListEnvironment : public ::testing::Environment {
public:
    void TearDown() override { engine::ResetList::ClearAll(); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearResetList);
    ::testing::AddGlobalTestEnvironment(new ResetListEnvironment);
    return RUN_ALL_TESTS();
}
