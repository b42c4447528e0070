/*
 * Checks that visible text follows the chosen language. The first test taps the language switcher
 * with several windows open and compares their labels, the saved preference, the layout direction
 * and the number of broadcast messages after each tap. The second swaps in a small table of its
 * own and checks how a label's options change the text, and that destroyed labels no longer
 * listen. Calling LanguagesManager::Initialize again with another language is how that test
 * switches.
 */
#include <gtest/gtest.h>

#include <any>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/LanguagesManager.h"
#include "game/data/TableParser.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/PauseWnd.h"
#include "game/ui/PrepareWnd.h"
#include "game/ui/UILangSwitcher.h"
#include "tests/game/ui/LevelScreensFixture.h"

using namespace TernGames;

namespace {

class LocalizationTextTest : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        // Templates for two screens these tests do not look into; a bare window is enough for
        // each.
        extra = {{"UI/Window/SongListWnd", kBareWindow}, {"UI/Window/SettlementWnd", kBareWindow}};
    }
    static std::string TextOn(engine::GameObject* go) {
        auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
};

TEST_F(LocalizationTextTest, TheSwitcherCyclesTheThreeLanguagesAndOpenScreensFollowAtOnce) {
    ASSERT_NE(LoadRunner(true), nullptr);
    GlobalFunc::OpenWnd<PrepareWnd>();
    GlobalFunc::OpenWnd<PauseWnd>();
    auto sw = UIItem::Create<UILangSwitcher>(root->SafeLayer(ECanvasLayer::Guide));
    ASSERT_NE(sw->SelfObject(), nullptr);
    engine::GameObject* strip = world->CreateObject("Strip");
    strip->GetTransform().SetParent(&root->SafeLayer(ECanvasLayer::Main)->GetTransform(), false);
    strip->AddComponent<RightToLeftLayout>();
    int messages = 0;
    // Kept in a named variable because the same listener must be handed to RemoveListener at the
    // end; it writes to a local counter that dies with the test.
    engine::MessageBus::Listener onMessage([&](const std::any&) { ++messages; });
    world->Bus().AddListener("LanguagleChangeUI", onMessage);
    Frame(2);
    EXPECT_EQ(sw->text->GetText(), "English");

    // Down steps through English, ChineseSimplified, Arabic and back to English; up from English
    // then wraps straight to Arabic. Arabic is the one language here that mirrors the strip.
    struct Step {
        engine::GameObject* button;
        const char* language;
        const char* shown;
        const char* hint;  // prepare
        const char* title; // pause
        bool mirrored;
    } steps[] = {
        {sw->buttonDown, "ChineseSimplified", "简体中文", "点击开始", "已暂停", false},
        {sw->buttonDown, "Arabic", "العربية", "انقر للبدء", "إيقاف مؤقت", true},
        {sw->buttonDown, "English", "English", "Tap to play", "Paused", false},
        {sw->buttonUp, "Arabic", "العربية", "انقر للبدء", "إيقاف مؤقت", true},
    };
    int sent = 0;
    for (const Step& s : steps) {
        ASSERT_TRUE(Tap(s.button)) << s.language;
        EXPECT_EQ(LanguagesManager::Instance().Language(), s.language);
        EXPECT_EQ(prefs->GetString("Language", ""), s.language) << "the choice is kept in the profile";
        EXPECT_EQ(sw->text->GetText(), s.shown);
        EXPECT_EQ(TextOf<PrepareWnd>("HintText"), s.hint) << s.language;
        EXPECT_EQ(TextOf<PauseWnd>("Title"), s.title) << s.language;
        EXPECT_EQ(engine::ui::RectTransform::Of(strip)->mirrorChildren, s.mirrored) << s.language;
        // One tap must send exactly one message, so the expected total grows by one per step.
        EXPECT_EQ(messages, ++sent);
    }
    world->Bus().RemoveListener("LanguagleChangeUI", onMessage);
}

TEST_F(LocalizationTextTest, TheOptionsShapeTheTextAndADestroyedLabelIsLeftAlone) {
    // Serves one tab-separated table with a column per language and reports any other path as
    // missing, so the expected strings depend on these rows alone.
    TableParser::SetResourceLoader([](const std::string& path) -> std::optional<std::string> {
        if (path != "Tables/Languages") return std::nullopt;
        return std::string("k\tEnglish\tChineseSimplified\n"
                           "Key\tEnglish\tChineseSimplified\n"
                           "language_name\tEnglish\t简体中文\n"
                           "score\tBest {0} run\t最佳{0}成绩\n");
    });
    LanguagesManager::Instance().Initialize("Languages", "English");
    // Hiding removes the "{0}" but leaves the spaces on both sides, so "Best {0} run" becomes
    // "Best  run" with two spaces. Upper case changes the English and leaves the Chinese as it is.
    struct Case {
        bool toUpper, hide;
        const char* english;
        const char* chinese;
    } cases[] = {
        {false, false, "Best {0} run", "最佳{0}成绩"},
        {true, false, "BEST {0} RUN", "最佳{0}成绩"},
        {false, true, "Best  run", "最佳成绩"},
        {true, true, "BEST  RUN", "最佳成绩"},
    };
    for (const Case& c : cases) {
        engine::GameObject* go = world->CreateObject("Label");
        go->AddComponent<engine::ui::Text>();
        auto* l = go->AddComponent<LocalizationText>();
        // Both options are set before ChangeKey, because the text is checked straight after that
        // call with no frame in between.
        l->toUpper = c.toUpper;
        l->isHideSpecail = c.hide;
        l->ChangeKey("score");
        EXPECT_EQ(TextOn(go), c.english);
        LanguagesManager::Instance().Initialize("Languages", "ChineseSimplified");
        EXPECT_EQ(TextOn(go), c.chinese);
        world->Destroy(go);
        // The frame lets the destruction finish before the language changes back; a label still
        // registered then would be called after its object is gone.
        Frame();
        LanguagesManager::Instance().Initialize("Languages", "English");
    }
    EXPECT_EQ(LanguagesManager::Instance().OnLanguageChange.Count(), 0u) << "every label unregistered";
}

} // namespace
