// The language table as a grid: loaded for a left-to-right and a right-to-left language, then looked up
// with placeholders.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "game/data/LanguagesManager.h"
#include "game/data/TableParser.h"
#include "game/shell/GameLog.h"

using namespace TernGames;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Whatever path is asked for, the loader answers with this input. It holds a reference to the
    // local text, so it must be reset before the function returns.
    TableParser::SetResourceLoader([&text](const std::string&) -> std::optional<std::string> { return text; });
    LanguagesManager& languages = LanguagesManager::Instance();
    // Both languages go through the same manager instance, so the second load runs on an object
    // that has already been used.
    for (const char* language : {"English", "Arabic"}) {
        (void)languages.Initialize("Languages", language);
        // Each key is looked up with two arguments, one numeric text and one plain.
        for (const auto& [key, value] : languages.GetAllItem())
            (void)languages.Name(key, {"7", "x"});
    }
    TableParser::ResetLoaders();
    return 0;
}
