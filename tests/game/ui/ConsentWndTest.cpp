/*
 * Puts the consent question to a simulated player and follows the answer outwards. ATTManager
 * opens the dialog, a finger press on a button closes it, and the result is read back from the
 * preferences, from DataManager and from the recorded analytics events. SetUp installs the
 * recorder and the window-backed consent binding before it starts the analytics singletons.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/analytics/ATTManager.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/analytics/AnalyticHelper.h"
#include "game/analytics/AnalyticServices.h"
#include "game/analytics/CloudSDKMgr.h"
#include "game/data/DataManager.h"
#include "game/ui/ConsentWnd.h"
#include "game/ui/PointerTap.h"
#include "tests/game/ui/UiFixture.h"

using namespace TernGames;

namespace {

class ConsentWndTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
        events = &AnalyticServices::UseRecorder();
        AnalyticServices::SetConsent(std::make_unique<ConsentWndBinding>());
        AnalyticDataHelper::Instance();
        AnalyticHelper::Instance()->Initialize();
        CloudSDKMgr::Instance();
        Frame(2);
    }
    void TearDown() override {
        // A failed assertion can leave the dialog open, so it is closed while the base fixture
        // still stands.
        if (ConsentWnd::Exist()) ConsentWnd::Instance()->Close();
        UiFixture::TearDown();
    }
    // A missing control or one without a Text reads "(none)", so a comparison fails with a
    // readable value instead of a null dereference.
    std::string Label(const char* name) {
        engine::GameObject* go = ConsentWnd::Instance()->Control(name);
        auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
        return t ? t->GetText() : std::string("(none)");
    }
    // Waits for the dialog's intro, then presses and lifts a finger on the button.
    void Press(const char* button) {
        Frame(30);
        // A failed ASSERT leaves just this helper; the caller runs on and fails at its check that
        // the window has closed.
        ASSERT_TRUE(PointerTap::Press(ConsentWnd::Instance()->Control(button)));
        Frame();
        PointerTap::Release();
        Frame();
    }
    EventRecorder* events = nullptr;
};

} // namespace

TEST_F(ConsentWndTest, TheQuestionIsAskedInItsOwnWindowAndEachAnswerReachesTheManager) {
    struct Case {
        const char* button;
        int status;
        int stored;
        const char* event;
    };
    for (const Case c : {Case{"AllowBtn", 3, 1, "btn_allow_success"}, Case{"DenyBtn", 2, 0, "btn_allow_failed"}}) {
        // The second case must start unanswered: with the first answer still stored,
        // RequestIfUnanswered would return false, as the end of the loop shows.
        prefs->DeleteKey(ConsentWndBinding::kStatusKey);
        prefs->DeleteKey(ATTManager::kRequestDay);
        events->records.clear();
        ASSERT_TRUE(ATTManager::RequestIfUnanswered());
        ASSERT_TRUE(ConsentWnd::Exist());
        EXPECT_EQ(Label("Title"), "Share how you play?");
        EXPECT_EQ(Label("AllowText"), "Allow");
        EXPECT_EQ(Label("DenyText"), "Don't allow");
        EXPECT_EQ(events->Find("show_idfa").size(), 1u);
        Press(c.button);
        EXPECT_FALSE(ConsentWnd::Exist()) << c.button;
        EXPECT_EQ(prefs->GetInt(ConsentWndBinding::kStatusKey), c.status);
        EXPECT_EQ(DataManager::ATTResult(), c.stored);
        EXPECT_EQ(events->Find(c.event, "cloud").size(), 1u);
        auto result = events->Find("allow_result");
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0]["properties"]["is_allow"], c.stored == 1);
        EXPECT_FALSE(ATTManager::RequestIfUnanswered()) << "answered: not asked again";
    }
}
