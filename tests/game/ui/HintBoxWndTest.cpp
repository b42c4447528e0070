#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "game/ui/HintBoxWnd.h"
#include "tests/game/ui/UiFixture.h"

using namespace TernGames;

namespace {

using HintBoxWndTest = UiFixture;
using Texts = std::vector<std::string>;

TEST_F(HintBoxWndTest, FiveHintsInOneFrameShowTheSecondAndThirdApart) {
    for (const char* m : {"one", "two", "three", "four", "five"})
        HintBoxWnd::Show(m);
    HintBoxWnd* box = HintBoxWnd::Instance();
    ASSERT_NE(box->WndObject(), nullptr);
    EXPECT_EQ(box->WaitingCount(), 3u); // the fourth and fifth were dropped
    EXPECT_EQ(box->WndObject()->GetTransform().GetParent()->GetGameObject(),
              root->RootLayer(ECanvasLayer::Guide));
    EXPECT_NE(WindowManager::ActiveWindow(), box);

    Frame();
    EXPECT_EQ(box->LineTexts(), Texts{"two"}); // "one" dropped: two at most wait
    Frame(10);                                 // under 0.3 s
    EXPECT_EQ(box->LineTexts(), Texts{"two"});
    Frame(10);
    EXPECT_EQ(box->LineTexts(), (Texts{"three", "two"}));
    EXPECT_EQ(box->WaitingCount(), 0u);

    Frame(150); // each line lives about 1.8 s
    EXPECT_EQ(box->LineCount(), 0u);
}

TEST_F(HintBoxWndTest, AThirdLineIsPushedUpAndFadedOut) {
    HintBoxWnd::Show("a");
    HintBoxWnd* box = HintBoxWnd::Instance();
    Frame(20);
    box->ShowMessage("b");
    Frame(20);
    box->ShowMessage("c");
    Frame(20);
    EXPECT_EQ(box->LineTexts(), (Texts{"c", "b", "a"}));
    box->ShowMessage("d"); // lines are moving, so it waits out the gap
    Frame(19);
    EXPECT_EQ(box->LineTexts(), (Texts{"d", "c", "b", "a"}));
    Frame(19); // the third line fades over 0.3 s and goes, long before its own end
    EXPECT_EQ(box->LineTexts(), (Texts{"d", "c", "b"}));
}

} // namespace
