/*
 * Turns a cover name and index into a sprite registered in the UI sprite library, creating it on
 * first use. CoverSprite tries the library, then the song's own PNG, then a painted cover.
 * SetCoverImage puts the result on an image.
 */
#include "game/resources/SpriteManager.h"

#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/render/PngReader.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteLibrary.h"
#include "game/resources/CoverPainter.h"
#include "game/shell/GameLog.h"

namespace TernGameRes {

using TernGameLibs::GameLog;

// An index of 0 or below adds no suffix: ("abc", 2) gives "cover_abc_2" and ("abc", 0) gives
// "cover_abc".
std::string SpriteManager::CoverSpriteName(const std::string& name, int coverIndex) {
    return coverIndex > 0 ? "cover_" + name + "_" + std::to_string(coverIndex) : "cover_" + name;
}

std::string SpriteManager::CoverSprite(const std::string& name, int coverIndex) {
    const std::string sprite = name.empty() ? std::string(kDefaultCover) : CoverSpriteName(name, coverIndex);
    // LoadOwnCover registers under the index-0 name, so it is tried for index 0 only; a positive
    // index goes straight to painting. When it succeeds, painting is skipped and the picture
    // stays.
    if (!engine::ui::SpriteLibrary::Find(sprite) && !(coverIndex == 0 && !name.empty() && LoadOwnCover(name))) {
        CoverPainter::Style style = CoverPainter::StyleFor(name.empty() ? "default" : name, coverIndex);
        if (name.empty()) style.symbol = CoverPainter::Symbol::Note;
        engine::ui::SpriteLibrary::Register(sprite, CoverPainter::Paint(style));
    }
    return sprite;
}

// An empty result means SafeJoin gave no path for the name; LoadOwnCover treats that as no cover.
std::filesystem::path SpriteManager::OwnCoverPath(const std::string& name) {
    auto path = engine::SafeJoin(engine::Paths::DataFolder() / "DIYCovers", name + ".png");
    return path ? *path : std::filesystem::path();
}

bool SpriteManager::LoadOwnCover(const std::string& name) {
    const std::filesystem::path path = OwnCoverPath(name);
    if (path.empty() || !engine::FileExists(path)) return false;
    auto image = engine::PngReader::Read(path.string());
    if (!image) return false;
    engine::ui::SpriteLibrary::Register(CoverSpriteName(name, 0), std::move(*image));
    return true;
}

void SpriteManager::SetCoverImage(engine::ui::Image* image, const std::string& name, int coverIndex) {
    if (!image) {
        GameLog::Error("SetCoverImage: no image for cover " + name);
        return;
    }
    if (name.empty()) {
        GameLog::Debug("封面图 " + name + " 为空");
        GameLog::Error("封面图 " + name + " 为空");
        image->SetSprite(CoverSprite({}, 0));
        return;
    }
    image->SetSprite(CoverSprite(name, coverIndex));
}

} // namespace TernGameRes
