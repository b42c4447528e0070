// The shipped language table covers every text the screens, hints and cards show, in every language.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/files/Paths.h"
#include "game/data/ActorDataManager.h"
#include "game/data/LanguagesManager.h"
#include "game/data/TableParser.h"
#include "game/ui/MusicCtrl.h"
#include "game/ui/NormalSongCard.h"

using namespace TernGames;

namespace {

const std::filesystem::path kAssets = std::filesystem::path(TT_SOURCE_DIR) / "assets";

// The keys the code asks for. A screen that shows a new text adds its key here and a row to
// assets/Tables/Languages.txt (key, English, ChineseSimplified, Arabic: every cell filled).
std::vector<std::string> CodeKeys() {
    // The last three entries are taken from the classes that own them, so a renamed key is
    // followed here without an edit.
    return {"language_name",
            "run_to_the_beat",
            "pick_a_song_tap_to_play",
            "tap_to_play",
            "drag_left_and_right_to_steer",
            "use_headphones_for_best_experience",
            "pause",
            "resume",
            "home",
            "keep_running",
            "no_thanks",
            "continue",
            "try_these_songs",
            "next_song",
            "PLAY",
            "FREE",
            "VIP",
            "LOCKED",
            "request_failed_please_try_later",
            "song_content_damaged",
            NormalSongCard::kNotEnoughKey,
            NormalSongCard::kAdUnavailableKey,
            MusicCtrl::kNetFailKey};
}

// Keys the templates carry on their LocalizationText components.
void TemplateKeys(const nlohmann::json& node, std::set<std::string>& out) {
    // Walks the whole tree, going on into the children of a matching component too, so nesting
    // depth does not matter. Scalars end the recursion. A type or key that is present but not a
    // string makes value() throw.
    if (node.is_object()) {
        if (node.value("type", "") == "LocalizationText" || node.value("type", "") == "LocalizationTextMesh")
            out.insert(node.value("key", ""));
        for (auto& [k, v] : node.items())
            TemplateKeys(v, out);
    } else if (node.is_array()) {
        for (auto& v : node)
            TemplateKeys(v, out);
    }
}

class ShippedTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots({kAssets});
    }
};

TEST_F(ShippedTextsTest, EveryRowHasEveryLanguage) {
    std::ifstream in(kAssets / "Tables" / "Languages.txt");
    ASSERT_TRUE(in) << "the language table is shipped";
    std::string line;
    std::getline(in, line); // description
    std::getline(in, line);
    EXPECT_EQ(line, "Key\tEnglish\tChineseSimplified\tArabic");
    int n = 2;
    while (std::getline(in, line)) {
        ++n;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string c; std::getline(ss, c, '\t');)
            cells.push_back(c);
        // getline yields no cell after a trailing tab, so an empty last cell shows up here as
        // three cells instead of four. An empty cell further left is kept and caught by the loop
        // below. A blank line gives no cells and fails as well.
        ASSERT_EQ(cells.size(), 4u) << "line " << n << ": " << line;
        for (const std::string& c : cells)
            EXPECT_FALSE(c.empty() || c.find_first_not_of(' ') == std::string::npos) << "line " << n;
    }
    // One row alone would leave n at 3, so at least two are required.
    EXPECT_GT(n, 3);
}

TEST_F(ShippedTextsTest, EveryKeyTheGameShowsIsThereInEachLanguage) {
    const std::vector<std::string> codeKeys = CodeKeys();
    std::set<std::string> keys(codeKeys.begin(), codeKeys.end());
    for (auto& entry : std::filesystem::recursive_directory_iterator(kAssets / "UI")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // With exceptions turned off, text that is not valid JSON gives a discarded value, which
        // is neither object nor array and so adds no keys.
        TemplateKeys(nlohmann::json::parse(in, nullptr, false), keys);
    }
    // This key is not in CodeKeys, so finding it proves that the walk over the templates worked.
    EXPECT_TRUE(keys.count("game_title")) << "the templates' keys are collected";
    // An actor's Name is itself looked up as a language key.
    for (const auto& actor : ActorDataManager::Instance().GetAllItem())
        if (actor) keys.insert(actor->Name);

    for (const char* language : {"English", "ChineseSimplified", "Arabic"}) {
        ASSERT_TRUE(LanguagesManager::Instance().Initialize("Languages", language)) << language;
        EXPECT_EQ(LanguagesManager::Instance().LoadedLanguage(), language);
        const auto& texts = LanguagesManager::Instance().GetAllItem();
        for (const std::string& key : keys) {
            auto it = texts.find(key);
            // Has to be an ASSERT, because the next lines dereference the iterator.
            ASSERT_NE(it, texts.end()) << language << " lacks " << key;
            EXPECT_FALSE(it->second.empty()) << language << " " << key;
            // Many keys contain underscores, as keep_running does, so an underscore in a text
            // suggests that the key was pasted in place of a translation.
            EXPECT_EQ(it->second.find('_'), std::string::npos) << language << " reads like a key: " << key;
        }
    }
}

} // namespace
