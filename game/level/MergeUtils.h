#pragma once
#include "engine/core/GameObject.h"

namespace TernGameLibs {

// Merges the meshes under a parent into one object "Combine": one mesh per shared material name, then
// (mergeAll) one mesh with a sub-mesh per material. deleteChildren destroys everything else under parent.
class MergeUtils {
public:
    static engine::GameObject* MergeMesh(engine::GameObject* parent, bool mergeAll, bool deleteChildren,
                                         bool mergeSubMeshes);
};

} // namespace TernGameLibs

namespace TernFramework {

// The same merge, kept under the second namespace for the code that calls it there.
class MergeUtils {
public:
    static engine::GameObject* MergeMesh(engine::GameObject* parent, bool mergeAll, bool deleteChildren,
                                         bool mergeSubMeshes) {
        return TernGameLibs::MergeUtils::MergeMesh(parent, mergeAll, deleteChildren, mergeSubMeshes);
    }
};

} // namespace TernFramework
