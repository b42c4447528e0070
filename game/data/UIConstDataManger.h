#pragma once
#include <string>

#include "game/data/TableManager.h"
#include "game/data/UIConstData.h"

namespace TernGames {

// The user-interface constants: record 1 is the window fade time, record 2 the pop-up queue length.
class UIConstDataManger : public TableManager<UIConstData, UIConstDataManger> {
public:
    std::string TableName() override { return "UIConst"; }

    // Seconds a window takes to fade in or out.
    float UI_Fade_Time();
    // How many pop-up windows may wait in the queue (truncated toward zero).
    int MaxPopWndCount();

private:
    // A missing record reads as 0, with an error line naming it.
    float Value(int id);
};

} // namespace TernGames
