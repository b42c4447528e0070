#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ui/ITextBackend.h"

struct _TTF_Font;

namespace engine {

// UI text from system fonts: families are found through fontconfig and tried in a fallback chain
// (Latin, symbols, CJK, Arabic), so every code point comes from the first font that has it. Lines are
// wrapped at spaces (or between CJK characters), then put in visual order by the bidirectional
// algorithm with Arabic joined into its presentation forms, so right-to-left runs read correctly.
class TtfTextBackend : public ui::ITextBackend {
public:
    // Null, with a log line, when the font library cannot start or no font of the chain is found.
    static std::unique_ptr<TtfTextBackend> Create();
    ~TtfTextBackend() override;
    TtfTextBackend(const TtfTextBackend&) = delete;
    TtfTextBackend& operator=(const TtfTextBackend&) = delete;

    glm::vec2 Measure(const std::string& utf8, const ui::TextStyle& style, float wrapWidth) override;
    Image Render(const std::string& utf8, const ui::TextStyle& style, float wrapWidth) override;

    // One line as it is drawn, left to right: shaped and reordered code points.
    static std::u32string VisualLine(const std::u32string& logical);
    // The family of the font that draws this code point in the default chain ("" when none has it).
    std::string FamilyFor(char32_t cp);
    const std::vector<std::string>& Families() const { return m_families; }

private:
    struct Run {
        int font = 0;
        std::string utf8;
        int width = 0;
    };
    struct Line {
        std::vector<Run> runs;
        int width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        int lineHeight = 0;
        int ascent = 0;
        glm::ivec2 size{0};
    };

    TtfTextBackend() = default;
    _TTF_Font* Font(int index, int pixelSize, bool bold);
    std::vector<int> Chain(const ui::TextStyle& style);
    int FontFor(char32_t cp, const std::vector<int>& chain, int pixelSize, bool bold);
    int FamilyIndex(const std::string& family);
    Line ShapeLine(const std::u32string& logical, const ui::TextStyle& style, const std::vector<int>& chain);
    Layout Lay(const std::string& utf8, const ui::TextStyle& style, float wrapWidth);

    struct FontFile {
        std::string family;
        std::string path;
        int index = 0;
        std::string boldPath;
        int boldIndex = 0;
    };
    std::vector<std::string> m_families;
    std::vector<FontFile> m_files;
    std::map<std::tuple<int, int, bool>, _TTF_Font*> m_fonts;
    std::vector<int> m_defaultChain;
};

} // namespace engine
