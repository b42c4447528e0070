#include "game/data/UILocalization.h"

#include <algorithm>

namespace TernGames {

std::string UILocalization::Name(const std::string& key) {
    std::string text = key;
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

} // namespace TernGames
