/*
 * Maps a cover name and index to one sprite name, paints that sprite into the shared library if it
 * is not found there, and gives the name to the image. SetCoverImage goes through CoverSprite, so
 * lookup, painting and display use the same key.
 */
#include "game/resources/SpriteManager.h"

#include "engine/ui/Image.h"
#include "engine/ui/SpriteLibrary.h"
#include "game/resources/CoverPainter.h"
#include "game/shell/GameLog.h"

namespace TernGameRes {

using TernGameLibs::GameLog;

std::string SpriteManager::CoverSpriteName(const std::string& name, int coverIndex) {
    // An index of 0 or below adds no suffix: ("rock", 2) gives "cover_rock_2", ("rock", 0) gives
    // "cover_rock".
    return coverIndex > 0 ? "cover_" + name + "_" + std::to_string(coverIndex) : "cover_" + name;
}

std::string SpriteManager::CoverSprite(const std::string& name, int coverIndex) {
    const std::string sprite = name.empty() ? std::string(kDefaultCover) : CoverSpriteName(name, coverIndex);
    if (!engine::ui::SpriteLibrary::Find(sprite)) {
        CoverPainter::Style style = CoverPainter::StyleFor(name.empty() ? "default" : name, coverIndex);
        if (name.empty()) style.symbol = CoverPainter::Symbol::Note;
        engine::ui::SpriteLibrary::Register(sprite, CoverPainter::Paint(style));
    }
    return sprite;
}

void SpriteManager::SetCoverImage(engine::ui::Image* image, const std::string& name, int coverIndex) {
    if (!image) {
        GameLog::Error("SetCoverImage: no image for cover " + name);
        return;
    }
    if (name.empty()) {
        GameLog::Debug("封面图 " + name + " 为空");
        GameLog::Error("封面图 " + name + " 为空");
        // The empty name leads CoverSprite to kDefaultCover, so the image still gets a picture.
        image->SetSprite(CoverSprite({}, 0));
        return;
    }
    image->SetSprite(CoverSprite(name, coverIndex));
}

} // namespace TernGameRes
