#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "game/data/LanguagesManager.h"
#include "game/data/TableParser.h"

namespace {

// A language table the size a full game grows to: 400 keys in three languages.
std::string MakeTable(int keys) {
    std::string t = "key\ten\tzh\tar\n"
                    "Key\tEnglish\tChineseSimplified\tArabic\n"
                    "language_name\tEnglish\t简体中文\tالعربية\n";
    for (int i = 0; i < keys; ++i)
        t += "text_key_" + std::to_string(i) + "\tSome words number {0}\t一些文字 {0}\tبعض الكلمات {٠}\n";
    return t;
}

// What a language switch costs before the screens refresh: reading the grid and the chosen column.
void BM_LanguageLoad400(benchmark::State& state) {
    const std::string table = MakeTable(400);
    TernGames::TableParser::SetResourceLoader(
        [&](const std::string&) -> std::optional<std::string> { return table; });
    TernGames::LanguagesManager m;
    const char* languages[] = {"English", "ChineseSimplified", "Arabic"};
    int i = 0;
    for (auto _ : state) {
        if (!m.Initialize("Languages", languages[i++ % 3])) state.SkipWithError("table did not load");
        benchmark::DoNotOptimize(m.GetAllItem().size());
    }
    TernGames::TableParser::ResetLoaders();
}
BENCHMARK(BM_LanguageLoad400);

// One formatted lookup, as a label with a number refreshes.
void BM_NameWithValue(benchmark::State& state) {
    const std::string table = MakeTable(400);
    TernGames::TableParser::SetResourceLoader(
        [&](const std::string&) -> std::optional<std::string> { return table; });
    TernGames::LanguagesManager m;
    m.SetRunLanguage("Arabic");
    m.Initialize("Languages", "");
    const std::vector<std::string> datas{"42"};
    for (auto _ : state)
        benchmark::DoNotOptimize(m.Name("text_key_200", datas));
    TernGames::TableParser::ResetLoaders();
}
BENCHMARK(BM_NameWithValue);

} // namespace
