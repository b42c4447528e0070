#include "game/ui/ComStar.h"

#include "engine/ui/Image.h"

namespace TernGames {

void ComStar::Fields(engine::FieldVisitor& v) {
    v("starBg", starBg);
    v("star", star);
    v("activeEffect", activeEffect);
    v("timeScale", timeScale);
}

void ComStar::Start() {}

void ComStar::ActiveStar(bool value) {
    IsActive = value;
}

} // namespace TernGames
