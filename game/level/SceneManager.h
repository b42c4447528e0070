#pragma once
#include <string>
#include <vector>

#include "game/shell/SceneSingleton.h"

// The level scene's own settings: the side decoration templates the road builder cycles through.
class SceneManager : public TernGameLibs::SceneSingleton<SceneManager> {
public:
    std::vector<std::string> MusicNoteGoArray;
    void Fields(engine::FieldVisitor& v) override { v("MusicNoteGoArray", MusicNoteGoArray); }
};
