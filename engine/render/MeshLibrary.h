#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// The primitive meshes, built once per name and parameter list and shared by every renderer. Meshes made
// in code (merged meshes) can be added under a name of their own.
class MeshLibrary {
public:
    // Null, with one log line per name, for an unknown mesh name.
    static std::shared_ptr<const Mesh> Get(std::string_view name, const std::vector<float>& params = {});
    static void Add(const std::string& name, std::shared_ptr<const Mesh> mesh);
    static void Clear();
};

} // namespace engine
