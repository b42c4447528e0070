#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A content package: a zip archive read in memory. An asset is named by its entry's file name without
// extension ("song01" for "song01.mp3" or "music/song01.mp3"); the first entry of a name wins.
class ContentPackage {
public:
    // None, with the reason in error, for bytes that are not a readable archive.
    static std::shared_ptr<ContentPackage> LoadFromBytes(std::vector<std::uint8_t> bytes, std::string* error = nullptr);
    static std::shared_ptr<ContentPackage> LoadFromFile(const std::string& path, std::string* error = nullptr);
    ~ContentPackage();
    ContentPackage(const ContentPackage&) = delete;
    ContentPackage& operator=(const ContentPackage&) = delete;

    std::vector<std::string> AssetNames() const;
    bool Contains(std::string_view assetName) const;
    std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view assetName) const;
    std::optional<std::string> LoadText(std::string_view assetName) const;
    // The entry's own file name ("song01.mp3"), for callers that decode by extension.
    std::optional<std::string> EntryName(std::string_view assetName) const;
    // Drops the archive; later loads find nothing.
    void Unload();

private:
    ContentPackage() = default;
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace engine
