/*
 * Loads one language column of a text grid into a key-to-text map and answers lookups from it.
 * Initialize clears the previous load, lists the languages from the header row, picks a column,
 * fills the map and then notifies listeners. Language decides which column is wanted: the run's
 * override, then the stored choice, then the device's language if the table lists it. Name looks a
 * key up, and its second form also fills in placeholders through FormatStrict. After SetLanguage
 * or SetRunLanguage the texts stay as they are until the next load.
 */
#include "game/data/LanguagesManager.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/TableParser.h"
#include "game/shell/GameLog.h"
#include "game/shell/Utils.h"

namespace TernGames {
namespace {

using TernGameLibs::GameLog;

std::string Trim(std::string_view s) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = s.find_first_not_of(blanks);
    // Text made only of blanks has no first character to keep; returning here keeps npos out of
    // the arithmetic below.
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(blanks);
    return std::string(s.substr(first, last - first + 1));
}

// "{٠}".."{٩}" (Arabic-Indic digits, two bytes each in UTF-8) become "{0}".."{9}".
std::string WesternPlaceholders(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            size_t k = i + 1;
            std::string digits;
            // These digits are the bytes D9 A0 to D9 A9, so the second byte less 0xA0 is the
            // value: D9 A3 gives 3. Testing k + 1 keeps the pair inside the text.
            while (k + 1 < text.size() && static_cast<unsigned char>(text[k]) == 0xD9 &&
                   static_cast<unsigned char>(text[k + 1]) >= 0xA0 &&
                   static_cast<unsigned char>(text[k + 1]) <= 0xA9) {
                digits += static_cast<char>('0' + (static_cast<unsigned char>(text[k + 1]) - 0xA0));
                k += 2;
            }
            // Rewritten only when the braces hold nothing but such digits; otherwise the brace is
            // copied and the scan goes on with the next byte.
            if (!digits.empty() && k < text.size() && text[k] == '}') {
                out += '{';
                out += digits;
                out += '}';
                i = k;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Composite formatting of "{n}" with "{{" and "}}" as literal braces; false for a stray brace or an
// index beyond the values.
bool FormatStrict(const std::string& fmt, const std::vector<std::string>& datas, std::string& out,
                  std::string& why) {
    out.clear();
    for (size_t i = 0; i < fmt.size(); ++i) {
        const char c = fmt[i];
        if (c == '}') {
            if (i + 1 < fmt.size() && fmt[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            why = "a stray '}' at " + std::to_string(i);
            return false;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const size_t close = fmt.find('}', i);
        // An empty "{}" is refused just like a brace that is never closed.
        if (close == std::string::npos || close == i + 1) {
            why = "a stray '{' at " + std::to_string(i);
            return false;
        }
        size_t index = 0;
        for (size_t k = i + 1; k < close; ++k) {
            // At most six digits are accepted, so index stays at or below 999999 and cannot
            // overflow.
            if (fmt[k] < '0' || fmt[k] > '9' || k - i > 6) {
                why = "a stray '{' at " + std::to_string(i);
                return false;
            }
            index = index * 10 + static_cast<size_t>(fmt[k] - '0');
        }
        if (index >= datas.size()) {
            why = "placeholder {" + std::to_string(index) + "} with " + std::to_string(datas.size()) +
                  " values";
            return false;
        }
        // The value is appended without being scanned, so braces inside it come out as they are.
        out += datas[index];
        i = close;
    }
    return true;
}

} // namespace

std::string LanguagesManager::SystemLanguageName() {
    const std::string system = engine::Device::SystemLanguage();
    if (system == "Chinese") return "ChineseSimplified";
    if (system.empty() || system == "Unknown") return "English";
    return system;
}

std::string LanguagesManager::Language() const {
    if (m_runLanguage) return *m_runLanguage;
    std::string stored = engine::Prefs().GetString(kLanguagePref, "");
    if (!stored.empty()) return stored;
    const std::string system = SystemLanguageName();
    // Before the first load the list is empty, so without an override or a stored choice this
    // gives the default language.
    if (std::find(supportedList.begin(), supportedList.end(), system) == supportedList.end())
        return defaultLanguage;
    return system;
}

void LanguagesManager::SetLanguage(const std::string& name) {
    m_runLanguage.reset();
    engine::Prefs().SetString(kLanguagePref, name);
}

void LanguagesManager::SetRunLanguage(std::optional<std::string> name) {
    m_runLanguage = std::move(name);
}

std::string LanguagesManager::ShowName(const std::string& language) const {
    // The two lists run in parallel: the same index holds a language and its display name.
    for (size_t i = 0; i < supportedList.size() && i < supportedListShow.size(); ++i)
        if (supportedList[i] == language) return supportedListShow[i];
    return {};
}

bool LanguagesManager::Initialize(const std::string& name, std::string langID) {
    // Everything is cleared before reading, so a failed read leaves no texts of the old language
    // behind. The run's override is kept.
    localizedText.clear();
    supportedList.clear();
    supportedListShow.clear();
    m_columns.clear();
    m_loadedLanguage.clear();
    // Set even if the load fails below; from then on Name() turns unknown keys into words instead
    // of returning them unchanged.
    m_initialized = true;

    TableResult<TableGrid> read = TableParser::ParseTable(name);
    if (!read.IsOk()) return false; // the reader has said why
    const TableGrid& grid = read.Value();

    // Column 0 supplies the keys when no header reads "Key".
    size_t keyColumn = 0;
    for (size_t c = 0; c < grid.Columns(); ++c) {
        const std::string head = Trim(grid.Cell(c, 0));
        if (head.empty()) continue;
        if (head == defaultKey) {
            keyColumn = c;
            continue;
        }
        supportedList.push_back(head);
        supportedListShow.push_back(grid.Rows() > 1 ? Trim(grid.Cell(c, 1)) : std::string());
        // Keeps the grid column beside each listed language, since the key column and columns
        // without a header are skipped. With the headers Key, English, blank, Arabic this holds 1
        // and 3, so Arabic at index 1 reads column 3.
        m_columns.push_back(c);
    }

    // Asked only now because Language() checks the device's language against the list filled
    // above.
    if (langID.empty()) langID = Language();
    if (langID.empty()) langID = SystemLanguageName();
    auto at = std::find(supportedList.begin(), supportedList.end(), langID);
    if (at == supportedList.end()) {
        GameLog::Warn("Languages: no column for {0} in {1}, reading {2}", langID, name, defaultLanguage);
        langID = defaultLanguage;
        at = std::find(supportedList.begin(), supportedList.end(), langID);
    }
    // Without even the default column there is nothing to read; the key column is never shown as text.
    if (at == supportedList.end()) {
        GameLog::Error("Languages: {0} has no {1} column; no texts loaded", name, defaultLanguage);
        return false;
    }
    const size_t column = m_columns[static_cast<size_t>(at - supportedList.begin())];

    // Arabic stays in logical order here: the text backend joins its letters and lays it out right to
    // left when it measures and draws a line.
    for (size_t r = 1; r < grid.Rows(); ++r) {
        const std::string& key = grid.Cell(keyColumn, r);
        // Rows without a key are skipped, which includes the row of display names when its key
        // cell is blank.
        if (key.empty()) continue;
        std::string text = grid.Cell(column, r);
        // The table writes a line break as a backslash followed by n; here it becomes a real one.
        TernGameLibs::Utils::ReplaceAll(text, "\\n", "\n");
        // emplace does not replace an existing entry, so the first text for the key stays. The
        // rows read so far remain in the map, but the load reports failure and no listener is
        // called.
        if (!localizedText.emplace(key, std::move(text)).second) {
            GameLog::Error("Languages: key \"{0}\" appears twice in {1} (line {2}); loading stopped", key,
                           name, r + 2);
            return false;
        }
    }
    // Set only once all rows are in, so it stays empty after a failed load.
    m_loadedLanguage = langID;

    // The map and the loaded language are final here, so listeners can call Name() at once.
    if (!OnLanguageChange.Empty()) {
        OnLanguageChange.Invoke();
        if (engine::World* world = engine::World::Current()) world->Bus().Send(kChangeMessage);
    }
    return true;
}

std::string LanguagesManager::Name(const std::string& key) const {
    if (!m_initialized) return key;
    if (auto it = localizedText.find(key); it != localizedText.end()) return it->second;
    // A missing key such as "START_GAME" shows as "START GAME".
    std::string words = key;
    std::replace(words.begin(), words.end(), '_', ' ');
    return words;
}

std::string LanguagesManager::Name(const std::string& key, const std::vector<std::string>& datas) const {
    const std::string text = Name(key);
    // Only the copy used for formatting is rewritten; on failure the text is returned with its own
    // digits. With datas {"12"}, "Score {0}" becomes "Score 12".
    const std::string fmt = Language() == "Arabic" ? WesternPlaceholders(text) : text;
    std::string out, why;
    if (!FormatStrict(fmt, datas, out, why)) {
        GameLog::Error("Languages: text of \"{0}\" not formatted ({1}); shown as written", key, why);
        return text;
    }
    return out;
}

} // namespace TernGames
