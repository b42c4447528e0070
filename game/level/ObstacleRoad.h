#pragma once
#include <memory>

#include "engine/core/GameObject.h"
#include "game/level/RingData.h"

// An obstacle strip beside a tile: touching it while armed fails the run; landing on the tile disarms it.
class ObstacleRoad : public engine::Component {
public:
    bool CanTriggerFailGame = true;
    std::shared_ptr<::RingData> RingData;
};
