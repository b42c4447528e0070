#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Built-in resources by relative path, usually without extension ("LocalData/GameData",
// "Notes/song01"). Each root is searched in order for the name as given, then with ".json", ".txt",
// ".bytes" and ".mp3". A miss or a refused path is an empty result; the caller logs it in its own words.
class Resources {
public:
    static std::optional<std::filesystem::path> FindFile(std::string_view relative);
    static std::optional<std::string> LoadText(std::string_view relative);
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view relative);
};

} // namespace engine
