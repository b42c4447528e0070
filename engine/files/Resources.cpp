/*
 * Finds a built-in resource by trying a fixed list of suffixes in one root after another, then
 * reads the first hit.
 */
#include "engine/files/Resources.h"

#include "engine/files/Files.h"
#include "engine/files/Paths.h"

namespace engine {

std::optional<std::filesystem::path> Resources::FindFile(std::string_view relative) {
    static constexpr std::string_view kSuffixes[] = {"", ".json", ".txt", ".bytes", ".mp3"};
    for (const auto& root : Paths::ResourceRoots()) {
        for (std::string_view suffix : kSuffixes) {
            auto path = SafeJoin(root, std::string(relative) + std::string(suffix));
            // An empty name is refused with the first, empty suffix, so the search ends before it
            // could match a file called ".json".
            if (!path) return std::nullopt;
            if (FileExists(*path)) return path;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view relative) {
    auto path = FindFile(relative);
    return path ? ReadFile(*path) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view relative) {
    auto path = FindFile(relative);
    return path ? ReadFileBytes(*path) : std::nullopt;
}

} // namespace engine
