/*
 * Exercises the cheat console through injected pointer taps, so a command travels from input to
 * button to effect. TT_CHEAT_CONSOLE decides which half is compiled: without it, one test shows
 * that eight taps on the coins open nothing; with it, the same taps open the window for the other
 * tests. Those type commands, edit the tunable rows and toggle the language switcher, then look at
 * GameManager, DataManager and the preferences. An accepted command closes the window and a
 * refused one leaves it open with a message, so the command table resets the state and reopens the
 * window as needed.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/data/DataManager.h"
#include "game/level/GameManager.h"
#include "game/ui/UILangSwitcher.h"
#include "game/ui/UIResourceBar.h"
#include "tests/game/ui/UiFixture.h"
#ifdef TT_CHEAT_CONSOLE
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/ui/cheat/CheatItem.h"
#include "game/ui/cheat/CheatScrollView.h"
#include "game/ui/cheat/CheatWnd2.h"
#endif

using namespace TernGames;
using Kind = engine::PointerEvent::Kind;

namespace {

class CheatConsoleTest : public UiFixture {
protected:
    // The bar was created under the fixture's root, so it is released before the base class tears
    // that down.
    void TearDown() override {
        bar.reset();
        UiFixture::TearDown();
    }
    // Press and release each get a frame of their own, at one point computed beforehand. The null
    // assertion leaves only this helper, so the calling test goes on.
    void Tap(engine::GameObject* go) {
        ASSERT_NE(go, nullptr);
        const glm::vec2 at = engine::ui::RectTransform::Of(go)->ScreenRect().Center();
        engine::Input::InjectPointer(Kind::Down, 0, at);
        Frame();
        engine::Input::InjectPointer(Kind::Up, 0, at);
        Frame();
    }
    // Builds a resource bar and taps its coin area eight times, the count that opens the console
    // where it exists. Assigning bar also destroys the one left by an earlier call.
    void EightTapsOnTheCoins() {
        bar = UIItem::Create<UIResourceBar>(root->SafeLayer(ECanvasLayer::Common));
        Frame();
        for (int i = 0; i < 8; ++i)
            Tap(bar->Control("StarRoot"));
        Frame();
    }
    std::unique_ptr<UIResourceBar> bar;
};

#ifndef TT_CHEAT_CONSOLE

TEST_F(CheatConsoleTest, AReleaseBuildHasNoConsoleAndTheEightTapsDoNothing) {
    // The hook is empty in this build, so there is nothing for the eighth tap to call.
    EXPECT_FALSE(static_cast<bool>(UIResourceBar::openCheatConsole));
    EightTapsOnTheCoins();
    // The count returns to zero at eight, so a lost tap would leave it above zero.
    EXPECT_EQ(bar->CheatNum(), 0) << "the eighth tap was counted";
    EXPECT_EQ(root->GetGameObject()->FindChild("SubWindowCanvas/SafeArea/CheatWnd2"), nullptr);
    EXPECT_EQ(WindowManager::ActiveWindow(), nullptr);
}

#else

class CheatWnd2Test : public CheatConsoleTest {
protected:
    void SetUp() override {
        CheatConsoleTest::SetUp();
        gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        // Row 2 is the one channel row that exists, which is why the command table expects "2" to
        // be accepted and "7" refused.
        channelRows = [](int id) { return id == 2; };
        // The static hook reads channelRows when it is called, so a test can swap the predicate
        // without installing the hook again.
        CheatWnd2::HasChannelRow = [this](int id) { return channelRows(id); };
    }
    // Returns null if the taps did not open the window; callers assert on that before using the
    // pointer.
    CheatWnd2* Open() {
        EightTapsOnTheCoins();
        EXPECT_TRUE(CheatWnd2::Exist());
        return CheatWnd2::Exist() ? CheatWnd2::Instance() : nullptr;
    }
    // Puts the text straight into the field, then submits it with a real tap. The window may be
    // gone afterwards, so callers ask CheatWnd2::Exist() before touching it again.
    void Run(CheatWnd2* wnd, const std::string& command) {
        wnd->InputField()->SetText(command);
        Tap(wnd->Control("Button"));
    }
    GameManager* gm = nullptr;
    std::function<bool(int)> channelRows;
};

TEST_F(CheatWnd2Test, EightTapsOnTheCoinsOpenItWithItsRowsAndButtons) {
    // Set before opening, because the rows take their current-value labels from these when the
    // window is built.
    gm->RunSpeed = 1.25f;
    DataManager::SetDragSensitive(12.f);
    CheatWnd2* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->WinStyle().Contains(WindowStyle::KeepOriginal));
    EXPECT_TRUE(wnd->WinStyle().Contains(WindowStyle::IgnoreBlur));
    // Both bits of 1025 must be set; other bits are left open.
    EXPECT_EQ(wnd->WinStyle().option & 1025, 1025);
    ASSERT_NE(wnd->ScrollView(), nullptr);
    const auto& items = wnd->ScrollView()->Items();
    ASSERT_EQ(items.size(), 12u);
    const char* labels[] = {"路面纵向之间的间距", "路面横向间距",   "路面高度差",       "起跳角度",
                            "踩中路面后下降距离", "路面之间左右偏移率", "路面回弹等待时间", "踩中路面变灰比例",
                            "跑步动作速度",       "场景速度比",       "灵敏度",           "摄像机左右延迟"};
    // Higher than a row could be, so the first comparison passes.
    float lastY = 1e9f;
    for (int i = 0; i < 12; ++i) {
        CheatItem* item = items[static_cast<size_t>(i)].Get();
        ASSERT_NE(item, nullptr);
        // Row numbers start at 1 and indexes at 0, so items[8] below is row 9.
        EXPECT_EQ(item->Num(), i + 1);
        EXPECT_EQ(item->m_nameTxt->GetText(), labels[i]);
        auto* rt = engine::ui::RectTransform::Of(item->GetGameObject());
        EXPECT_LT(rt->GetAnchoredPosition().y, lastY) << "rows go down the list";
        lastY = rt->GetAnchoredPosition().y;
    }
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(items[0]->GetGameObject())->GetAnchoredPosition().y, 15.f);
    EXPECT_EQ(items[8]->m_currentValueTxt->GetText(), "当前值：1.25");
    EXPECT_EQ(items[10]->m_currentValueTxt->GetText(), "当前值：12");
    // This test does not set the camera delay; 0.9 is what the row shows without that.
    EXPECT_EQ(items[11]->m_currentValueTxt->GetText(), "当前值：0.9");

    // This button closes the window without running a command.
    Tap(wnd->Control("Button1"));
    EXPECT_FALSE(CheatWnd2::Exist());
}

TEST_F(CheatWnd2Test, EveryCommandGoodAndMalformed) {
    // closes and refused describe the two outcomes: an accepted command closes the window, a
    // refused one keeps it open with a message. check then looks at the values the command should
    // have changed or left alone.
    struct Case {
        const char* input;
        bool closes;
        bool refused; // says why and changes nothing
        std::function<void()> check;
    };
    // Returns a check to be run later, so the expected numbers are captured by value; the
    // parameters are gone by then.
    auto levelIs = [this](float minSpace, float offsetX) {
        return [this, minSpace, offsetX] {
            EXPECT_FLOAT_EQ(gm->MinSpace, minSpace);
            EXPECT_FLOAT_EQ(gm->OffsetXRatio, offsetX);
        };
    };
    // The fallback "-" stands for a key that was not written; the integer checks below use -1 in
    // the same way.
    auto channelIs = [](const char* c) { return [c] { EXPECT_EQ(engine::Prefs().GetString("OtherChannel", "-"), c); }; };
    auto autoRunIs = [](int v) { return [v] { EXPECT_EQ(engine::Prefs().GetInt("AutoRun", -1), v); }; };
    auto debugIs = [](int v) {
        return [v] {
            EXPECT_EQ(engine::Prefs().GetInt("DebugLevel", -1), v);
            // Level 1 must reach the running logger as well as the stored preference.
            if (v == 1) {
                EXPECT_EQ(TernGameLibs::GameLog::DebugLevel, 1);
            }
        };
    };
    auto nothing = [] {};
    // Numbers are parsed strictly: spaces around one are fine, but trailing letters, an empty
    // value, infinity, NaN and overflow are refused. zs takes whole numbers only, and 99999999999
    // does not fit in 32 bits. DataChange needs at least six numbers, of which the first goes to
    // MinSpace and the sixth to OffsetXRatio; a seventh is ignored. Refused lines leave both at
    // the 2 set in the loop. "clear " with its trailing space is not the clear command, so the
    // coin key survives.
    const Case cases[] = {
        {"cameraxd@0.5", true, false, nothing},
        {"cameraxd@ 2 ", true, false, nothing},
        {"cameraxd@abc", false, true, nothing},
        {"cameraxd@", false, true, nothing},
        {"cameraxd@inf", false, true, nothing},
        {"cameraxd@nan", false, true, nothing},
        {"cameraxd@1e999", false, true, nothing},
        {"logshow", true, false, debugIs(1)},
        {"zhengdong@3", true, false, nothing},
        {"zhengdong@3x", false, true, nothing},
        {"addebug", true, false, nothing},
        {"zs@12", true, false, nothing},
        {"zs@1.5", false, true, nothing},
        {"zs@99999999999", false, true, nothing},
        {"channel@web", true, false, channelIs("web")},
        {"channel@", false, true, channelIs("-")},
        {"DataChange@1,2,3,4,5,6", true, false, levelIs(1, 6)},
        {"DataChange@1,2,3,4,5,6,7", true, false, levelIs(1, 6)},
        {"DataChange@1,2,3,4,5", false, true, levelIs(2, 2)},
        {"DataChange@1,2,x,4,5,6", false, true, levelIs(2, 2)},
        {"DataChange@1,2,3,4,5,inf", false, true, levelIs(2, 2)},
        {"DataChange@", false, true, levelIs(2, 2)},
        {"AutoRun", true, false, autoRunIs(1)},
        {"autorunno", true, false, autoRunIs(0)},
        {"musicmaker", true, false, nothing},
        {"2", true, false, nothing},
        {"7", false, true, nothing},
        {"clear ", false, true, [] { EXPECT_TRUE(engine::Prefs().HasKey("CoinCount")); }},
        {"hello", false, true, nothing},
        // Several commands in one line: all of them, or none when one is malformed.
        {"logshow channel@x", true, false, [] { EXPECT_EQ(engine::Prefs().GetInt("DebugLevel", -1), 1); }},
        {"logshowzs@x", false, true, debugIs(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Cases share preferences and game state, so each starts from the same values. The wipe
        // comes before SetCoinCount because the "clear " case looks for the coin key.
        engine::Prefs().DeleteAll();
        DataManager::SetCoinCount(5);
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Error);
        gm->MinSpace = 2.f;
        gm->OffsetXRatio = 2.f;
        // A refused command left the window open and it is used again; an accepted one closed it,
        // so it has to be opened anew.
        CheatWnd2* wnd = CheatWnd2::Exist() ? CheatWnd2::Instance() : Open();
        ASSERT_NE(wnd, nullptr);
        Run(wnd, c.input);
        EXPECT_EQ(!CheatWnd2::Exist(), c.closes);
        if (CheatWnd2::Exist()) {
            // A window that is still open must show a message exactly when the command was
            // refused.
            EXPECT_EQ(!CheatWnd2::Instance()->Message().empty(), c.refused) << CheatWnd2::Instance()->Message();
            if (c.refused) {
                EXPECT_EQ(engine::Prefs().GetInt("AutoRun", -1), -1);
                EXPECT_EQ(engine::Prefs().GetInt("DebugLevel", -1), -1);
            }
        }
        c.check();
        // No line in the table may end the game, "clear " included.
        EXPECT_FALSE(world->QuitRequested());
    }
}

TEST_F(CheatWnd2Test, ClearWipesTheProfileQuitsAndNothingWritesKeysAgain) {
    // Both keys are written first, so their absence later proves they were deleted.
    DataManager::SetCoinCount(400);
    DataManager::SetDragSensitive(9.f);
    CheatWnd2* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    Run(wnd, "clear");
    EXPECT_TRUE(world->QuitRequested());
    EXPECT_FALSE(engine::Prefs().HasKey(DataManager::kCoinCount));
    EXPECT_FALSE(engine::Prefs().HasKey(DataManager::kDragSensitive));
    // The lock is what keeps the later setters from bringing keys back after the wipe.
    EXPECT_TRUE(engine::Prefs().Locked());
    // What runs while the game shuts down may still try to save.
    DataManager::SetCoinCount(401);
    DataManager::SetIsFirstStart(false);
    // Gives saves made during a frame a chance to happen before the keys are checked again.
    Frame(3);
    EXPECT_FALSE(engine::Prefs().HasKey(DataManager::kCoinCount));
    EXPECT_FALSE(engine::Prefs().HasKey(DataManager::kIsFirstStart));
}

TEST_F(CheatWnd2Test, ARowStoresANumberIntoItsTunableAndRefusesAnythingElse) {
    CheatWnd2* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    auto row = [&](int num) { return wnd->ScrollView()->Items()[static_cast<size_t>(num - 1)].Get(); };
    // Enters text into a row, numbered from 1, and taps its button.
    auto set = [&](int num, const std::string& text) {
        CheatItem* item = row(num);
        // Scrolled to the top of the list, as a finger would, so the row can be tapped.
        auto* content = wnd->ScrollView()->m_contentRts.Get();
        // Rows further down have a lower y, so shifting the content by the negated value brings
        // this row to the top.
        const float rowY = engine::ui::RectTransform::Of(item->GetGameObject())->GetAnchoredPosition().y;
        content->SetAnchoredPosition({content->GetAnchoredPosition().x, -rowY});
        // The scroll needs a frame before Tap reads the button's place on the screen.
        Frame();
        item->m_inputField->SetText(text);
        Tap(item->m_button.Get());
    };
    set(9, "1.2");
    // Rows write to different places: 9, 1 and 10 to GameManager fields, 11 to a stored preference
    // and 12 to DataManager's camera delay.
    EXPECT_FLOAT_EQ(gm->RunSpeed, 1.2f);
    EXPECT_EQ(row(9)->m_currentValueTxt->GetText(), "当前值：1") << "the label is not refreshed";
    set(11, "20");
    EXPECT_FLOAT_EQ(engine::Prefs().GetFloat(DataManager::kDragSensitive, 0.f), 20.f) << "persisted";
    set(12, "0.5");
    EXPECT_FLOAT_EQ(DataManager::CameraXDelay(), 0.5f);
    set(1, "3");
    EXPECT_FLOAT_EQ(gm->MinSpace, 3.f);
    set(10, "0.8");
    EXPECT_FLOAT_EQ(gm->BpmRatio, 0.8f);

    // "1.2.3" starts with a valid number, "inf" and "nan" are not finite and "1e999" overflows, so
    // reading just a prefix or accepting whatever parses would let some through.
    for (const char* bad : {"fast", "1.2.3", "inf", "nan", "1e999", "-"}) {
        SCOPED_TRACE(bad);
        // Cleared first, so a message found below belongs to this attempt.
        wnd->ShowMessage("");
        set(9, bad);
        // Still the 1.2 stored by the first edit.
        EXPECT_FLOAT_EQ(gm->RunSpeed, 1.2f);
        EXPECT_FALSE(wnd->Message().empty());
        EXPECT_TRUE(CheatWnd2::Exist());
    }
    wnd->ShowMessage("");
    set(9, "");
    EXPECT_FLOAT_EQ(gm->RunSpeed, 1.2f);
    EXPECT_TRUE(wnd->Message().empty()) << "an empty input does nothing";
    // Rows run from 1 to 12, so 13 and 0 lie just outside: Write reports false and Read gives no
    // value.
    EXPECT_FALSE(CheatItem::Write(13, 1.f));
    EXPECT_FALSE(CheatItem::Read(0).has_value());
}

TEST_F(CheatWnd2Test, TheLanguageButtonShowsAndHidesTheSwitcher) {
    // The switcher is looked up after this call and must start hidden.
    root->CreateCommonComponent();
    ASSERT_NE(root->LangSwitcher(), nullptr);
    engine::GameObject* switcher = root->LangSwitcher()->SelfObject();
    ASSERT_NE(switcher, nullptr);
    EXPECT_FALSE(switcher->ActiveSelf());
    CheatWnd2* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    Tap(wnd->Control("ButtonL"));
    EXPECT_TRUE(switcher->ActiveSelf());
    // The same button hides it again; unlike a command, it leaves the console open, so wnd is
    // still usable.
    Tap(wnd->Control("ButtonL"));
    EXPECT_FALSE(switcher->ActiveSelf());
}

#endif

} // namespace
