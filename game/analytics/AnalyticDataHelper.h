#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace TernGames {

// What the screens report: page shows, button clicks (three-digit ids), the game's start and finish and
// revives. Parameters are a map from name to value as they leave the app.
class AnalyticDataHelper {
public:
    using Params = nlohmann::json;

    static void SetPageShow(const std::string& pageName, const Params& dic, int songId);
    static void SetButtonClick(const std::string& buttonId, const std::string& pageName, int songId);
    static void TapToPlay(const Params& dic);
    static void GameFinish(const Params& dic);
    static void ClickRevive(const Params& dic);
    static void ClickReviveSuccess(const Params& dic);
};

} // namespace TernGames
