/*
 * Names and walks the items of a preload, sending each to an instant answer or to a fetch.
 */
#include "game/resources/IAssetManager.h"

namespace TernGameRes {

std::string WithTxt(const std::string& name) {
    // The size test keeps the subtraction from wrapping on short names. The match is
    // case-sensitive: "a.TXT" becomes "a.TXT.txt".
    const bool has = name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
    return has ? name : name + ".txt";
}

AssetName SplitAssetName(const std::string& name, const std::string& prefix, bool appendTxt) {
    const std::string n = appendTxt ? WithTxt(name) : name;
    // With prefix "notes/" and appendTxt set, "song01" and "notes/song01" both give "song01.txt"
    // and "notes/song01.txt".
    if (n.rfind(prefix, 0) == 0) return {n.substr(prefix.size()), n};
    return {n, prefix + n};
}

void PreloadEach(const std::vector<std::string>& resList, const std::string& prefix, bool appendTxt,
                 const LoadCallback& onLoad, const std::function<bool(const AssetName&)>& have,
                 const std::function<void(const AssetName&, int index)>& fetch) {
    for (size_t i = 0; i < resList.size(); ++i) {
        const int index = static_cast<int>(i);
        // Tested before the split, which could turn an empty name into ".txt".
        if (resList[i].empty()) {
            if (onLoad) onLoad(index);
            continue;
        }
        const AssetName n = SplitAssetName(resList[i], prefix, appendTxt);
        if (have(n)) {
            if (onLoad) onLoad(index);
            continue;
        }
        fetch(n, index);
    }
}

} // namespace TernGameRes
