/*
 * Estimates text size from character counts alone. Lines turns the string into a count per wrapped
 * line, Measure turns the counts into pixels, and Render fills an image of that size with opaque
 * white.
 */
#include "engine/ui/ApproxTextBackend.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::ui {
namespace {
// Code points per line after wrapping.
std::vector<int> Lines(const std::string& s, float advance, float wrap) {
    // Starting with one line makes empty text one line tall and 0 wide.
    std::vector<int> lines{0};
    int sinceSpace = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // UTF-8 continuation bytes are skipped, so a two-byte letter counts once.
        if ((c & 0xC0) == 0x80) continue;
        if (c == '\n') {
            lines.push_back(0);
            sinceSpace = 0;
            continue;
        }
        ++lines.back();
        sinceSpace = c == ' ' ? 0 : sinceSpace + 1;
        if (wrap > 0 && lines.back() * advance > wrap && lines.back() > 1) {
            // With advance 8 and wrap 40, "abc def" overflows at e: d and e carry over, giving 4
            // and then 3. A word filling the whole line carries just its last letter.
            const int carry = sinceSpace < lines.back() ? sinceSpace : 1;
            lines.back() -= carry;
            lines.push_back(carry);
        }
    }
    return lines;
}
} // namespace

glm::vec2 ApproxTextBackend::Measure(const std::string& utf8, const TextStyle& style, float wrapWidth) {
    const float advance = style.pixelSize * 0.5f;
    const auto lines = Lines(utf8, advance, wrapWidth);
    const int widest = *std::max_element(lines.begin(), lines.end());
    const float lineHeight = std::ceil(style.pixelSize * 1.25f * style.lineSpacing);
    return {std::ceil(widest * advance), lineHeight * static_cast<float>(lines.size())};
}

engine::Image ApproxTextBackend::Render(const std::string& utf8, const TextStyle& style, float wrapWidth) {
    const glm::vec2 size = Measure(utf8, style, wrapWidth);
    engine::Image img;
    // Empty text still gets an image one pixel wide.
    img.width = std::max(1, static_cast<int>(size.x));
    img.height = std::max(1, static_cast<int>(size.y));
    img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 255);
    return img;
}

} // namespace engine::ui
