#include "game/resources/IAssetManager.h"

namespace TernGameRes {

AssetName SplitAssetName(const std::string& name, const std::string& prefix, bool appendTxt) {
    std::string n = name;
    if (appendTxt && !(n.size() >= 4 && n.compare(n.size() - 4, 4, ".txt") == 0)) n += ".txt";
    if (n.rfind(prefix, 0) == 0) return {n.substr(prefix.size()), n};
    return {n, prefix + n};
}

} // namespace TernGameRes
