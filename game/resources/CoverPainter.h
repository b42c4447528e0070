#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Image.h"

namespace TernGameRes {

// Song covers drawn in code: a two-colour diagonal gradient with a soft light, faint sound rings, a bold
// white symbol with glow and shadow, a vignette and rounded corners. The colours follow the cover's name,
// the symbol its index, so every cover of the catalogue is its own and the same on every run.
class CoverPainter {
public:
    enum class Symbol { Note, Moon, Wave, Heart, Star, Bolt, Disc, Bars, Count };

    struct Style {
        glm::vec3 from{1.f}; // top-left colour
        glm::vec3 to{0.f};   // bottom-right colour
        Symbol symbol = Symbol::Note;
    };

    static constexpr int kSize = 192; // the cards show covers at 176 units

    // Colours from the name (a trailing number picks from the curated pairs, any other name is hashed),
    // the symbol from the index (an index of 0 or less takes it from the name too).
    static Style StyleFor(const std::string& name, int coverIndex);
    // Straight-alpha RGBA, corners transparent.
    static engine::Image Paint(const Style& style, int size = kSize);
};

} // namespace TernGameRes
