#pragma once
#include <string>

#include "game/shell/SceneSingleton.h"

namespace TernGames {

enum class AuthorizationTrackingStatus : int32_t { NOT_DETERMINED = 0, RESTRICTED = 1, DENIED = 2, AUTHORIZED = 3 };

// The tracking-consent request: asks the binding for its dialog, records the day it asked, and turns the
// answer (which the binding delivers to OnReceiveCallback) into events and the profile's "ATTResult".
class ATTManager : public TernGameLibs::SceneSingleton<ATTManager> {
public:
    static constexpr const char* kRequestDay = "Att_Request_Day";

    bool HasCheckShow = false;

    // year * 10000 + month * 100 + day of the local date: one value per calendar day.
    static int DayCode();
    static int RequestDay();
    static void SetRequestDay(int day);

    static bool CheckRequestAtt();
    static void RecordRequestAtt();
    static void RequestAuthorizationTracking();
    static AuthorizationTrackingStatus GetAuthorizationTrackingStatus();
    static void ShowPopMessage() {}
    // When the player has never answered and was not asked today: records today and asks. True when it asked.
    static bool RequestIfUnanswered();

    // The answer, with the status number as text ("3" is allowed).
    void OnReceiveCallback(const std::string& status);
};

} // namespace TernGames
