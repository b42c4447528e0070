#include "game/resources/ResInfo.h"

#include <algorithm>

namespace TernGameRes {

ResInfo::ResInfo(std::string groupname_, std::string grouppath_, std::string name_, std::string hash_,
                 std::int32_t size_)
    : groupname(std::move(groupname_)), grouppath(std::move(grouppath_)), name(std::move(name_)),
      size(size_), hash(std::move(hash_)) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        PathList.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    FileName = PathList.back();
}

std::string ResInfo::ToString() const {
    return name + "|" + hash + "|" + std::to_string(size) + "|" + std::to_string(StateCode());
}

} // namespace TernGameRes
