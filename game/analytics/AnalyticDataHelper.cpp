#include "game/analytics/AnalyticDataHelper.h"

#include "game/shell/GameLog.h"

namespace TernGames {

// Until the services are wired the events go to the debug log, so flows can be followed there.
namespace {
void Trace(const std::string& name, const nlohmann::json& dic) {
    TernGameLibs::GameLog::Debug("analytics " + name + " " + dic.dump());
}
} // namespace

void AnalyticDataHelper::SetPageShow(const std::string& pageName, const Params& dic, int songId) {
    Params p = dic.is_object() ? dic : Params::object();
    p["page_name"] = pageName;
    p["song_id"] = songId;
    Trace("page_show", p);
}

void AnalyticDataHelper::SetButtonClick(const std::string& buttonId, const std::string& pageName, int songId) {
    Trace("button_click", {{"button_id", buttonId}, {"page_name", pageName}, {"song_id", songId}});
}

void AnalyticDataHelper::TapToPlay(const Params& dic) {
    Trace("tap_to_play", dic);
}

void AnalyticDataHelper::GameFinish(const Params& dic) {
    Trace("game_finish", dic);
}

void AnalyticDataHelper::ClickRevive(const Params& dic) {
    Trace("click_revive", dic);
}

void AnalyticDataHelper::ClickReviveSuccess(const Params& dic) {
    Trace("click_revive_success", dic);
}

} // namespace TernGames
