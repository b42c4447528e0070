#pragma once
#include <functional>
#include <string>
#include <vector>

namespace TernGameRes {

// Called per requested item with its index in the request, or -1 when it could not be had.
using LoadCallback = std::function<void(int index)>;
using ProgressCallback = std::function<void(float progress)>;

// The common shape of the typed asset managers: assets by short name, built-in resources first.
template <class T> class IAssetManager {
public:
    virtual ~IAssetManager() = default;
    virtual std::string BasePath() const = 0;
    virtual void Preload(const std::vector<std::string>& resList, LoadCallback onLoad) = 0;
    virtual T Load(const std::string& name) = 0;
    virtual void UnloadAll() = 0;
};

// How a typed manager names an item: the short name it is stored under, and its path in the group
// ("notes/song01.txt").
struct AssetName {
    std::string shortName;
    std::string groupPath;
};
// The name with ".txt" appended when it lacks it.
std::string WithTxt(const std::string& name);
AssetName SplitAssetName(const std::string& name, const std::string& prefix, bool appendTxt);

// The preload walk every typed manager shares. Per item: an empty name answers at once with its index;
// so does one that `have` finds loaded or in the built-in resources (storing it); the rest go to `fetch`,
// which answers for that index itself.
void PreloadEach(const std::vector<std::string>& resList, const std::string& prefix, bool appendTxt,
                 const LoadCallback& onLoad, const std::function<bool(const AssetName&)>& have,
                 const std::function<void(const AssetName&, int index)>& fetch);

} // namespace TernGameRes
