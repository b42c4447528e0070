#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/SceneSingleton.h"

namespace engine::ui {
class Image;
}

namespace TernGameRes {

// Sets cover images by name. Covers are painted in code (CoverPainter) the first time a name is asked for
// and kept in the UI sprite library as "cover_<name>" (plus the index when one is given), so a card that
// scrolls back into view only looks its sprite up.
class SpriteManager : public TernGameLibs::SceneSingleton<SpriteManager> {
public:
    static constexpr const char* kDefaultCover = "cover_default";

    // Sprite-atlas names of the designer's set-up; covers need none.
    std::vector<std::string> m_coverNameArr, m_actorNameArr, m_iapIconNameArr;
    std::string m_default_cover = kDefaultCover;

    // Puts the cover of that name on the image; an empty name logs and sets the default cover. The index
    // (the song's CoverIndex) picks the symbol, so two songs sharing a cover name still differ.
    void SetCoverImage(engine::ui::Image* image, const std::string& name, int coverIndex = 0);

    // The sprite name a cover is kept under, painting it first when needed.
    static std::string CoverSprite(const std::string& name, int coverIndex = 0);
    static std::string CoverSpriteName(const std::string& name, int coverIndex);
    // An imported song's own cover (from its file's tags), "DIYCovers/<name>.png" in the data folder.
    static std::filesystem::path OwnCoverPath(const std::string& name);
    // Puts that picture in the sprite library under the cover's name, over a painted one; false when
    // the song has none.
    static bool LoadOwnCover(const std::string& name);
};

} // namespace TernGameRes
