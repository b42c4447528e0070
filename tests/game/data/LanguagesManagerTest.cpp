/*
 * Checks loading of the language table, choice of the language, text lookup and placeholder
 * filling. A load picks a column by the field names in the second line and replaces the texts held
 * before; lookups then read from those. The language comes from a run-only choice, the profile,
 * the device or English, in that order. Tests swap the table by changing the resources map and
 * loading again, since the loader reads the map at each call. A load also informs registered
 * handlers and then the message bus.
 */
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "game/data/LanguagesManager.h"
#include "game/data/UILocalization.h"
#include "tests/game/data/DataTestEnv.h"

using TernGames::LanguagesManager;

namespace {

// Three languages, a line break, placeholders in both digit forms.
const char* kTable = "key\tEnglish\tChinese\tArabic\n"
                     "Key\tEnglish\tChineseSimplified\tArabic\n"
                     "language_name\tEnglish\t简体中文\tالعربية\n"
                     "next_song\tNext song\t下一首\tالأغنية التالية\n"
                     "two_lines\tTap\\nto play\t点击\\n开始\tانقر\\nللبدء\n"
                     "score\t{0} of {1}\t{1} 中的 {0}\t{٠} من {١}\n";

class LanguagesManagerTest : public DataTestEnv {
protected:
    void SetUp() override {
        DataTestEnv::SetUp();
        resources["Tables/Languages"] = kTable;
        engine::Device::SetSystemLanguage("English");
    }
    // Restart calls this too, so the resource loader comes back along with the base hooks after
    // everything is cleared.
    void InstallHooks() override {
        DataTestEnv::InstallHooks();
        TernGames::TableParser::SetResourceLoader(
            [this](const std::string& path) -> std::optional<std::string> {
                auto it = resources.find(path);
                if (it == resources.end()) return std::nullopt;
                return it->second;
            });
    }
    LanguagesManager& M() { return LanguagesManager::Instance(); }

    std::map<std::string, std::string> resources;
};

TEST_F(LanguagesManagerTest, LooksUpTheChosenLanguageAndTurnsMissingKeysIntoWords) {
    // A missing key turns its underscores into spaces, so "not_in_table" reads "not in table". The
    // two characters backslash and n in a table text become a real line break.
    struct Case {
        const char* language;
        const char* key;
        const char* want;
    } cases[] = {
        {"English", "next_song", "Next song"},
        {"ChineseSimplified", "next_song", "下一首"},
        {"Arabic", "next_song", "الأغنية التالية"},
        {"English", "two_lines", "Tap\nto play"},
        {"ChineseSimplified", "two_lines", "点击\n开始"},
        {"Arabic", "language_name", "العربية"}, // the display-name row is an entry too
        {"Arabic", "not_in_table", "not in table"},
        {"English", "Key", "Key"}, // the header row is not an entry
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(M().Initialize("Languages", c.language)) << c.language;
        EXPECT_EQ(M().Name(c.key), c.want) << c.language << " " << c.key;
        EXPECT_EQ(M().GetItem(c.key), c.want);
    }
    // The names come from the header line, while the list for display comes from the language_name
    // row.
    EXPECT_EQ(M().SupportedList(), (std::vector<std::string>{"English", "ChineseSimplified", "Arabic"}));
    EXPECT_EQ(M().SupportedListShow(), (std::vector<std::string>{"English", "简体中文", "العربية"}));
    EXPECT_EQ(M().TableName(), "Languages");
}

TEST_F(LanguagesManagerTest, BeforeTheFirstLoadAKeyReadsAsItself) {
    // Before a load the key keeps its underscores, unlike a key missing from a loaded table.
    EXPECT_EQ(M().Name("next_song"), "next_song");
    EXPECT_EQ(TernGames::UILocalization::Name("next_song"), "next_song");
    M().InitLanguage();
    EXPECT_EQ(TernGames::UILocalization::Name("next_song"), "Next song");
}

TEST_F(LanguagesManagerTest, TheLanguageComesFromTheProfileThenTheDeviceThenEnglish) {
    // The device's "Chinese" is taken as ChineseSimplified, but only if the table has that column;
    // otherwise English is used. "Japanese" has no column and ends at English too.
    struct Case {
        const char* stored;
        const char* system;
        bool chineseColumn;
        const char* wantLanguage;
        const char* wantText; // next_song after InitLanguage
    } cases[] = {
        {"", "Chinese", true, "ChineseSimplified", "下一首"},
        {"", "Chinese", false, "English", "Next song"},
        {"", "ChineseSimplified", true, "ChineseSimplified", "下一首"},
        {"", "Arabic", true, "Arabic", "الأغنية التالية"},
        {"", "Unknown", true, "English", "Next song"},
        {"", "Japanese", true, "English", "Next song"},
        {"Arabic", "Chinese", true, "Arabic", "الأغنية التالية"},
        // A stored name the table lacks stays as stored; the texts come from English.
        {"Klingon", "Arabic", true, "Klingon", "Next song"},
    };
    for (const Case& c : cases) {
        // The manager keeps its language and texts for the process, so each case needs a new one.
        Restart();
        prefs->DeleteAll();
        // Writes the profile, which must happen before InitLanguage reads it.
        if (*c.stored) M().SetLanguage(c.stored);
        engine::Device::SetSystemLanguage(c.system);
        resources["Tables/Languages"] = c.chineseColumn ? kTable
                                                        : "k\tEnglish\n"
                                                          "Key\tEnglish\n"
                                                          "language_name\tEnglish\n"
                                                          "next_song\tNext song\n";
        M().InitLanguage();
        EXPECT_EQ(M().Language(), c.wantLanguage) << c.stored << "/" << c.system;
        EXPECT_EQ(M().Name("next_song"), c.wantText) << c.stored << "/" << c.system;
    }
}

TEST_F(LanguagesManagerTest, ARunLanguageWinsOverTheProfileUntilThePlayerChooses) {
    M().SetLanguage("Arabic");
    // Holds for this process only and is not written to the profile.
    M().SetRunLanguage("ChineseSimplified");
    M().InitLanguage();
    EXPECT_EQ(M().Name("next_song"), "下一首");
    EXPECT_EQ(prefs->GetString("Language", ""), "Arabic") << "the profile keeps its choice";
    // The player's choice ends the run-only language and is stored.
    M().SetLanguage("English");
    EXPECT_EQ(M().Language(), "English");
    EXPECT_EQ(prefs->GetString("Language", ""), "English");
}

TEST_F(LanguagesManagerTest, FormatsPlaceholdersAndLeavesBrokenTextsAsTheyAre) {
    // Filling is all or nothing. "{0} and {2}" with two values has no value for index 2, so {0}
    // stays unfilled as well and a line is logged. Doubled braces give one literal brace. Arabic
    // accepts both digit forms.
    struct Case {
        const char* language;
        const char* text;
        std::vector<std::string> datas;
        const char* want;
        bool logs;
    } cases[] = {
        {"English", "{0} of {1}", {"3", "5"}, "3 of 5", false},
        {"English", "{1} before {0}", {"a", "b"}, "b before a", false},
        {"English", "{0}{0}", {"x"}, "xx", false},
        {"English", "braces {{0}} stay", {"x"}, "braces {0} stay", false},
        {"English", "no placeholder", {}, "no placeholder", false},
        {"Arabic", "{٠} من {١}", {"3", "5"}, "3 من 5", false},
        {"Arabic", "{١}/{٠}", {"3", "5"}, "5/3", false},
        {"Arabic", "{0} من {1}", {"3", "5"}, "3 من 5", false},
        // Arabic-Indic placeholders count only in Arabic.
        {"English", "{٠} of", {"3"}, "{٠} of", true},
        {"English", "stray { brace", {"x"}, "stray { brace", true},
        {"English", "stray } brace {0}", {"x"}, "stray } brace {0}", true},
        {"English", "{0} and {2}", {"a", "b"}, "{0} and {2}", true},
        {"English", "{0", {"a"}, "{0", true},
        {"English", "{}", {"a"}, "{}", true},
        {"English", "{x}", {"a"}, "{x}", true},
    };
    for (const Case& c : cases) {
        // Both columns hold the same text, so a different result can come only from the chosen
        // language.
        resources["Tables/Languages"] =
            std::string("k\tEnglish\tArabic\nKey\tEnglish\tArabic\nlanguage_name\tEnglish\tالعربية\n") +
            "t\t" + c.text + "\t" + c.text + "\n";
        M().SetLanguage(c.language);
        ASSERT_TRUE(M().Initialize("Languages", ""));
        // Drops what the load logged and what earlier cases left, so the check sees this lookup
        // alone.
        log.Clear();
        EXPECT_EQ(M().Name("t", c.datas), c.want) << c.language << " " << c.text;
        EXPECT_EQ(log.Contains("not formatted"), c.logs) << c.text;
    }
    resources["Tables/Languages"] = "k\tEnglish\nKey\tEnglish\nlanguage_name\tEnglish\nt\t{0} scored {1}\n";
    M().SetLanguage("English");
    M().InitLanguage();
    // Takes values of mixed types and turns the number into text before filling.
    EXPECT_EQ(TernGames::UILocalization::Name("t", "Ada", 7), "Ada scored 7");
}

TEST_F(LanguagesManagerTest, BrokenTablesLoadWhatTheyCanAndNeverShowTheKeyColumn) {
    // A repeated key ends the load at that row: "dup" keeps "One", and last_key, which comes after
    // it, reads as a missing key. Without an English column or the chosen one nothing is loaded.
    // When the key column is second, the field names still find it.
    struct Case {
        const char* name;
        const char* table; // nullptr: no table at all
        const char* language;
        std::map<std::string, std::string> want;
        const char* logLine;
    } cases[] = {
        {"duplicate key",
         "k\tEnglish\nKey\tEnglish\nlanguage_name\tEnglish\nfirst_key\tFirst\ndup\tOne\ndup\tTwo\nlast_"
         "key\tLast\n",
         "English",
         {{"first_key", "First"}, {"dup", "One"}, {"last_key", "last key"}},
         "appears twice"},
        {"no English and not the chosen one",
         "k\tFrench\nKey\tFrench\nlanguage_name\tFrançais\nnext_song\tSuivant\n",
         "Arabic",
         {{"next_song", "next song"}, {"language_name", "language name"}},
         "no English column"},
        {"chosen language missing",
         "k\tEnglish\nKey\tEnglish\nlanguage_name\tEnglish\nnext_song\tNext song\n",
         "Arabic",
         {{"next_song", "Next song"}},
         "no column for Arabic"},
        {"key column not first",
         "k\tEnglish\nEnglish\tKey\tArabic\nEnglish\tlanguage_name\tالعربية\nNext song\tnext_song\tالتالي\n",
         "English",
         {{"next_song", "Next song"}},
         nullptr},
        {"no table", nullptr, "English", {{"next_song", "next song"}}, "Languages"},
        {"header only", "k\tEnglish\nKey\tEnglish\n", "English", {{"next_song", "next song"}}, "Languages"},
    };
    for (const Case& c : cases) {
        // The same manager serves all cases, so a failed load must also clear the old texts: "next
        // song" is the key turned into words, while "Next song" would be left over from the case
        // before.
        if (c.table)
            resources["Tables/Languages"] = c.table;
        else
            resources.erase("Tables/Languages");
        log.Clear();
        // The result is not checked, since some of these tables can't be loaded.
        M().Initialize("Languages", c.language);
        for (const auto& [key, text] : c.want)
            EXPECT_EQ(M().Name(key), text) << c.name << ": " << key;
        // A text equal to its key would mean the wrong column was read.
        for (const auto& [key, text] : M().GetAllItem())
            EXPECT_NE(text, key) << c.name << ": the key column read as text";
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine)) << c.name;
        }
    }
}

TEST_F(LanguagesManagerTest, ALoadTellsTheHandlersAndThenTheBusOnlyWhenThereAreHandlers) {
    engine::World world;
    std::vector<std::string> order;
    engine::MessageBus::Listener onMessage([&](const std::any&) { order.push_back("message"); });
    world.Bus().AddListener("LanguagleChangeUI", onMessage);

    M().Initialize("Languages", "English");
    EXPECT_TRUE(order.empty()) << "no handlers, no message";

    // The handler looks up a text itself, which proves the new language is in place before
    // handlers are called.
    engine::Action handler([&] { order.push_back("handler:" + M().Name("next_song")); });
    M().OnLanguageChange.Add(handler);
    M().Initialize("Languages", "ChineseSimplified");
    EXPECT_EQ(order, (std::vector<std::string>{"handler:下一首", "message"}));

    // The manager lives longer than this test and the handler refers to a local, so it must be
    // taken off again.
    M().OnLanguageChange.Remove(handler);
    order.clear();
    M().Initialize("Languages", "Arabic");
    // The bus listener is still registered here; the message stops because the last handler has
    // gone.
    EXPECT_TRUE(order.empty());
    world.Bus().RemoveListener("LanguagleChangeUI", onMessage);
}

} // namespace
