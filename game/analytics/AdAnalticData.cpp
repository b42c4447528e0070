/*
 * Turns a placement's fields into a fresh JSON object, so adding the failure reason leaves the
 * placement itself unchanged.
 */
#include "game/analytics/AdAnalticData.h"

namespace TernGames {

nlohmann::json AdAnalticData::GetPostData(const std::string& errorCode) const {
    nlohmann::json d = {{"page", page}, {"event_situation", event_situation}, {"ads_type", ads_type}};
    if (!errorCode.empty()) d["fail_reason"] = errorCode;
    return d;
}

} // namespace TernGames
