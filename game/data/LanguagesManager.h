#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/DelegateList.h"
#include "game/shell/Singleton.h"

namespace TernGames {

// The texts of one language, read from the language table "tables/Languages" (a grid: the header names
// the "Key" column and one column per language, the row below it the languages' own names, then one
// key a row). Reloaded on every language switch; components refresh through OnLanguageChange.
class LanguagesManager : public TernGameLibs::Singleton<LanguagesManager> {
public:
    static constexpr const char* kLanguagePref = "Language";
    static constexpr const char* kChangeMessage = "LanguagleChangeUI";
    const std::string defaultLanguage = "English";
    const std::string defaultKey = "Key";

    // The stored language when there is one (returned as stored); else the device's, where it is in the
    // table, else "English". A run's --language choice comes before both.
    std::string Language() const;
    // Stores the choice; the caller reloads with InitLanguage. Ends a run's override.
    void SetLanguage(const std::string& name);
    // The language this run shows whatever is stored (screenshots, tests); nullopt ends it.
    void SetRunLanguage(std::optional<std::string> name);

    void InitLanguage() { Initialize(TableName(), ""); }
    // Loads the texts of langID (the current language when empty) from "tables/" + name; false, with a
    // log line, when nothing or not all of it could be loaded.
    bool Initialize(const std::string& name, std::string langID);

    // The text for key; a key the table lacks reads as its words (underscores as blanks); before the first
    // load, the key itself.
    std::string Name(const std::string& key) const;
    // Name(key) with {0}, {1}, ... replaced by datas (in Arabic also written "{٠}", "{١}", ...). A text
    // with a stray brace or a placeholder beyond datas is returned as it is, with a log line.
    std::string Name(const std::string& key, const std::vector<std::string>& datas) const;
    std::string GetItem(const std::string& key) const { return Name(key); }
    const std::map<std::string, std::string>& GetAllItem() const { return localizedText; }
    std::string TableName() const { return "Languages"; }

    const std::vector<std::string>& SupportedList() const { return supportedList; }
    const std::vector<std::string>& SupportedListShow() const { return supportedListShow; }
    // The display name of a language as the table writes it in that language ("" when not listed).
    std::string ShowName(const std::string& language) const;
    // The language whose column the last load read ("" when none was).
    const std::string& LoadedLanguage() const { return m_loadedLanguage; }
    // Whether a language is written right to left.
    static bool IsRightToLeft(const std::string& language) { return language == "Arabic"; }

    // The device's language as the table names it: generic Chinese as "ChineseSimplified", a language the
    // device does not name as "English".
    static std::string SystemLanguageName();

    // Called after every load; "LanguagleChangeUI" goes out after them when there are any.
    engine::DelegateList<> OnLanguageChange;

    LanguagesManager() = default;

private:
    std::map<std::string, std::string> localizedText;
    std::vector<std::string> supportedList;
    std::vector<std::string> supportedListShow;
    std::vector<size_t> m_columns; // grid column of each supported language
    std::string m_loadedLanguage;
    std::optional<std::string> m_runLanguage;
    bool m_initialized = false;
};

} // namespace TernGames
