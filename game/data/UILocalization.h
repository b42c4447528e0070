#pragma once
#include <string>

namespace TernGames {

// Localised texts by key. Until a language table is loaded every key reads as its words: the key with
// each underscore turned into a blank ("request_failed_please_try_later" -> "request failed please try
// later").
class UILocalization {
public:
    static std::string Name(const std::string& key);
};

} // namespace TernGames
