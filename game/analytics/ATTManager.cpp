/*
 * Asks the player for tracking consent at most once per local day and turns the answer into events
 * and a stored result. RequestIfUnanswered is the guarded way in: it checks the consent status,
 * then the stored day, records today and opens the dialog through RequestAuthorizationTracking.
 * The answer arrives later and separately in OnReceiveCallback, so nothing here waits for it.
 */
#include "game/analytics/ATTManager.h"

#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/analytics/AnalyticHelper.h"
#include "game/analytics/AnalyticServices.h"
#include "game/data/DataManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/GlobalFunc.h"

namespace TernGames {

using TernGameLibs::GameLog;

int ATTManager::DayCode() {
    const engine::LocalTime now = engine::Device::LocalNow();
    return now.year * 10000 + now.month * 100 + now.day;
}

int ATTManager::RequestDay() {
    return engine::Prefs().GetInt(kRequestDay, -1);
}

void ATTManager::SetRequestDay(int day) {
    engine::Prefs().SetInt(kRequestDay, day);
}

// With no day stored, RequestDay gives -1, which no day code equals, so the first check answers
// true.
bool ATTManager::CheckRequestAtt() {
    const int today = DayCode();
    GameLog::Debug("[AttManager] Get Record {0}", today);
    return today != RequestDay();
}

void ATTManager::RecordRequestAtt() {
    const int today = DayCode();
    GameLog::Debug("[AttManager] Set Record {0}", today);
    SetRequestDay(today);
}

// Numbers outside 0 to 3 are read as not determined, so a status of 7 still lets
// RequestIfUnanswered ask.
AuthorizationTrackingStatus ATTManager::GetAuthorizationTrackingStatus() {
    const int s = AnalyticServices::Consent().Status();
    return s >= 0 && s <= 3 ? static_cast<AuthorizationTrackingStatus>(s) : AuthorizationTrackingStatus::NOT_DETERMINED;
}

void ATTManager::RequestAuthorizationTracking() {
    GlobalFunc::SetOpenAdWaitTime(30, true);
    GameLog::Debug("Tracking status at start: {0}", static_cast<int>(GetAuthorizationTrackingStatus()));
    AnalyticServices::Consent().RequestDialog();
    AnalyticDataHelper::ShowIDFA();
}

bool ATTManager::RequestIfUnanswered() {
    if (GetAuthorizationTrackingStatus() != AuthorizationTrackingStatus::NOT_DETERMINED) return false;
    if (!CheckRequestAtt()) return false;
    Instance(); // the answer must find the manager
    // Recorded before the dialog opens, so a second call on the same day returns false even if no
    // answer has come.
    RecordRequestAtt();
    RequestAuthorizationTracking();
    return true;
}

void ATTManager::OnReceiveCallback(const std::string& status) {
    GameLog::Debug("Tracking status at start: {0}", status);
    // Only the exact text "3" counts as allowed; any other text, the empty one included, stores 0.
    const bool allowed = status == "3";
    const char* event = allowed ? "btn_allow_success" : "btn_allow_failed";
    GameLog::Debug("Tracking status at start-2: {0}", event);
    AnalyticHelper::FireEvent(event, std::nullopt, true, false);
    DataManager::SetATTResult(allowed ? 1 : 0);
    AnalyticDataHelper::IDFAResult(allowed);
}

} // namespace TernGames
