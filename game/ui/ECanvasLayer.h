#pragma once
#include <cstdint>

namespace TernGames {

// The six UI layers, bottom to top.
enum class ECanvasLayer : int32_t {
    Main = 0,
    SubWindow = 1,
    Popup = 2,
    MessageBox = 3,
    Common = 4,
    Guide = 5,
    unknown = 6
};

// Sorting-layer names the screen-fit helpers use.
enum class ESortingLayer : int32_t {
    Default = 0,
    SubWindow = 1,
    Popup = 2,
    MessageBox = 3,
    Common = 4,
    Guide = 5
};

// The two pop-up queues.
enum class PopListType : int32_t { songlistWnd = 0, settlementWnd = 1 };

} // namespace TernGames
