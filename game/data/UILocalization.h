#pragma once
#include <string>
#include <vector>

#include "game/shell/Format.h"

namespace TernGames {

// What screens call for their texts: the current language's text for a key (LanguagesManager).
class UILocalization {
public:
    static std::string Name(const std::string& key);
    // The text used as a format: {0}, {1}, ... take the values' text in order.
    template <class A0, class... A>
    static std::string Name(const std::string& key, const A0& a0, const A&... datas) {
        return NameWith(key, {TernGameLibs::detail::ToText(a0), TernGameLibs::detail::ToText(datas)...});
    }
    static std::string NameWith(const std::string& key, const std::vector<std::string>& datas);
};

} // namespace TernGames
