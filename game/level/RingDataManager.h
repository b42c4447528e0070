#pragma once

// Holds nothing: a chart is parsed per level into the game manager's RingDataArray (RingData::ParseChart).
class RingDataManager {};
