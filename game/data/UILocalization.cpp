/*
 * Forwards both kinds of text lookup to the one LanguagesManager instance, so no language state is
 * kept here.
 */
#include "game/data/UILocalization.h"

#include "game/data/LanguagesManager.h"

namespace TernGames {

std::string UILocalization::Name(const std::string& key) {
    return LanguagesManager::Instance().Name(key);
}

std::string UILocalization::NameWith(const std::string& key, const std::vector<std::string>& datas) {
    return LanguagesManager::Instance().Name(key, datas);
}

} // namespace TernGames
