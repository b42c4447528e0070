#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace TernGames {

// One advertisement placement as reported.
struct AdAnalticData {
    std::string page;
    int32_t event_situation = 0;
    int32_t ads_type = 0;

    // {"page", "event_situation", "ads_type"}, plus "fail_reason" when errorCode is not empty.
    nlohmann::json GetPostData(const std::string& errorCode = "") const;
};

} // namespace TernGames
