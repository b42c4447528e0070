#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Material.h"

namespace engine {

// Shared material assets by name, read from "Materials/<name>" through the current world's text loader
// on first use and kept by that world. Renderers hold the shared instance; writing through a renderer's
// GetMaterial() works on that renderer's own copy.
class MaterialLibrary {
public:
    // Null, with one log line per name, when the asset is missing or malformed.
    static std::shared_ptr<Material> Get(std::string_view name);
    // A material made in code, found by Get from now on.
    static void Add(std::shared_ptr<Material> material);
    // What a renderer without a usable material draws with: plain light grey, lit.
    static std::shared_ptr<Material> Default();
};

} // namespace engine
