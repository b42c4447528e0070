/*
 * Turns UTF-8 text into a white image whose alpha is the glyph coverage, or into just its size.
 * Measure and Render both go through Lay, which decodes the text, splits it into paragraphs and
 * lines, and has ShapeLine reorder each line and cut it into runs of one font. Font numbers in
 * chains and runs are indices into m_files, a list that only grows, so they stay valid. Opened
 * fonts are shared through m_fonts until the destructor closes them.
 */
#include "engine/sdl/TtfTextBackend.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fribidi.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include "engine/core/Log.h"

namespace engine {
namespace {

// Tried in order for every code point; a style's own family goes first.
const char* const kChain[] = {"Noto Sans",   "Noto Sans Arabic",   "Noto Sans CJK SC",
                              "DejaVu Sans", "Noto Sans Symbols2", "Noto Sans Symbols"};

// The lead byte gives the length and first bits, and each following byte adds six more: C3 A9
// starts as 3 and becomes (3 << 6) | 0x29 = 0xE9. A byte that cannot lead a sequence yields U+FFFD
// and is skipped alone.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 6)
            cp = c & 0x1F, len = 2;
        else if ((c >> 4) == 14)
            cp = c & 0x0F, len = 3;
        else if ((c >> 3) == 30)
            cp = c & 0x07, len = 4;
        // A sequence cut off by the end of the string becomes one U+FFFD and ends the decoding, so
        // s[i + k] below stays in range.
        if (i + len > s.size()) {
            out.push_back(0xFFFD);
            break;
        }
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                cp = 0xFFFD;
                // Advance only past the bytes accepted so far, so the byte that broke the sequence
                // is read again as a possible lead byte.
                len = k;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
        out += static_cast<char>(0xC0 | (cp >> 6)), out += static_cast<char>(0x80 | (cp & 0x3F));
    else if (cp < 0x10000)
        out += static_cast<char>(0xE0 | (cp >> 12)), out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            out += static_cast<char>(0x80 | (cp & 0x3F));
    else
        out += static_cast<char>(0xF0 | (cp >> 18)), out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), out += static_cast<char>(0x80 | (cp & 0x3F));
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}
// Marks and joiners stay with the character before them.
bool Clings(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x200C ||
           c == 0x200D || c == 0xFE0F;
}

#ifdef __EMSCRIPTEN__
// A browser has no font configuration: the page's package carries a fixed set of files in /fonts.
struct WebFont {
    const char* family;
    const char* regular;
    const char* bold;
};
// The CJK family of kChain has no entry here, so in a browser its lookup fails and the default
// chain goes on without it.
constexpr WebFont kWebFonts[] = {
    {"Noto Sans", "/fonts/NotoSans-Regular.ttf", "/fonts/NotoSans-Bold.ttf"},
    {"Noto Sans Arabic", "/fonts/NotoSansArabic-Regular.ttf", "/fonts/NotoSansArabic-Bold.ttf"},
    {"DejaVu Sans", "/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans-Bold.ttf"},
    {"Noto Sans Symbols2", "/fonts/NotoSansSymbols2-Regular.ttf", "/fonts/NotoSansSymbols2-Regular.ttf"},
    {"Noto Sans Symbols", "/fonts/NotoSansSymbols-Regular.ttf", "/fonts/NotoSansSymbols-Bold.ttf"},
};

bool Locate(const std::string& family, bool bold, std::string& path, int& index) {
    for (const WebFont& f : kWebFonts) {
        if (strcasecmp(f.family, family.c_str()) != 0) continue;
        path = bold ? f.bold : f.regular;
        index = 0;
        return true;
    }
    return false;
}

bool FcInit() {
    return true;
}
#else
// The file of a family, exactly that family (fontconfig would otherwise offer any substitute).
bool Locate(const std::string& family, bool bold, std::string& path, int& index) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return false;
    bool ok = false;
    FcChar8* fam = nullptr;
    FcChar8* file = nullptr;
    int idx = 0;
    // The match is the nearest font, not necessarily the one asked for, so its first family name
    // is compared, ignoring case. A different family counts as not found and leaves the outputs
    // untouched.
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(fam), family.c_str()) == 0) {
        FcPatternGetInteger(match, FC_INDEX, 0, &idx);
        path = reinterpret_cast<const char*>(file);
        index = idx;
        ok = true;
    }
    FcPatternDestroy(match);
    return ok;
}
#endif

} // namespace

std::unique_ptr<TtfTextBackend> TtfTextBackend::Create() {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("text: the font library did not start: ") + TTF_GetError());
        return nullptr;
    }
    if (!FcInit()) {
        Log::Error("text: fontconfig did not start");
        return nullptr;
    }
    std::unique_ptr<TtfTextBackend> b(new TtfTextBackend());
    for (const char* f : kChain) {
        const int i = b->FamilyIndex(f);
        if (i >= 0) b->m_defaultChain.push_back(i);
    }
    // Lay and ShapeLine take chain.front() unchecked; refusing an empty default chain here keeps
    // that valid, even for a style whose own family is missing.
    if (b->m_defaultChain.empty()) {
        Log::Error("text: none of the UI fonts is installed (Noto Sans, DejaVu Sans, Noto Sans CJK SC, "
                   "Noto Sans Arabic)");
        return nullptr;
    }
    return b;
}

TtfTextBackend::~TtfTextBackend() {
    for (auto& [k, f] : m_fonts)
        if (f) TTF_CloseFont(f);
}

// Searches for a family once and remembers the outcome. A miss is stored with an empty path, so
// later calls return -1 without another search or warning. The result indexes m_files, not
// m_families, which lists only families that were found.
int TtfTextBackend::FamilyIndex(const std::string& family) {
    for (size_t i = 0; i < m_files.size(); ++i)
        if (strcasecmp(m_files[i].family.c_str(), family.c_str()) == 0)
            return m_files[i].path.empty() ? -1 : static_cast<int>(i);
    FontFile f;
    f.family = family;
    if (!Locate(family, false, f.path, f.index)) {
        Log::Warn("text: font family not found: " + family);
        f.path.clear();
    } else if (!Locate(family, true, f.boldPath, f.boldIndex)) {
        // An empty bold path tells Font to embolden the regular face itself.
        f.boldPath.clear();
    }
    m_files.push_back(f);
    if (f.path.empty()) return -1;
    m_families.push_back(family);
    return static_cast<int>(m_files.size() - 1);
}

std::string TtfTextBackend::FamilyFor(char32_t cp) {
    const int f = FontFor(cp, m_defaultChain, 32, false);
    return f >= 0 ? m_files[static_cast<size_t>(f)].family : std::string();
}

// Opens a font on first use and caches it by file index, size and weight. A failed open is cached
// as null, so it is logged once per key and callers must check for null. The cache owns the fonts;
// callers must not close them.
_TTF_Font* TtfTextBackend::Font(int index, int pixelSize, bool bold) {
    const auto key = std::make_tuple(index, pixelSize, bold);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    const FontFile& f = m_files[static_cast<size_t>(index)];
    const bool realBold = bold && !f.boldPath.empty();
    TTF_Font* font = TTF_OpenFontIndex(realBold ? f.boldPath.c_str() : f.path.c_str(), pixelSize,
                                       realBold ? f.boldIndex : f.index);
    if (!font) {
        Log::Error("text: cannot open " + f.path + ": " + TTF_GetError());
    } else {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (bold && !realBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    }
    m_fonts[key] = font;
    return font;
}

// The style's own family goes first and is then left out of the defaults that follow, so it is not
// asked twice. A family that is not found leaves just the default chain.
std::vector<int> TtfTextBackend::Chain(const ui::TextStyle& style) {
    if (style.family.empty()) return m_defaultChain;
    std::vector<int> chain;
    if (const int i = FamilyIndex(style.family); i >= 0) chain.push_back(i);
    for (int i : m_defaultChain)
        if (std::find(chain.begin(), chain.end(), i) == chain.end()) chain.push_back(i);
    return chain;
}

int TtfTextBackend::FontFor(char32_t cp, const std::vector<int>& chain, int pixelSize, bool bold) {
    for (int i : chain)
        if (TTF_Font* f = Font(i, pixelSize, bold); f && TTF_GlyphIsProvided32(f, cp)) return i;
    return -1;
}

std::u32string TtfTextBackend::VisualLine(const std::u32string& logical) {
    if (logical.empty()) return {};
    const FriBidiStrIndex n = static_cast<FriBidiStrIndex>(logical.size());
    std::vector<FriBidiChar> in(logical.begin(), logical.end()), out(logical.size() + 1);
    // A neutral base lets the first strongly directional character decide the direction, so a line
    // starting in Arabic is laid out right to left.
    FriBidiParType base = FRIBIDI_PAR_ON;
    // Shapes Arabic into joined presentation forms (ligatures included) and reorders for display.
    if (!fribidi_log2vis(in.data(), n, &base, out.data(), nullptr, nullptr, nullptr)) return logical;
    std::u32string vis;
    // Shaping keeps the length at n: when lam and alef join into one glyph, the spare slot holds
    // U+FEFF. These fillers and the joiners, whose work is done by now, would otherwise reach the
    // font as characters of their own.
    for (FriBidiStrIndex i = 0; i < n; ++i)
        if (out[static_cast<size_t>(i)] != 0xFEFF && out[static_cast<size_t>(i)] != 0x200D &&
            out[static_cast<size_t>(i)] != 0x200C)
            vis.push_back(static_cast<char32_t>(out[static_cast<size_t>(i)]));
    return vis;
}

// Starts a new run whenever the chosen font changes. If the first font lacks a CJK character, then
// "A", a space and that character give two runs, with the space in the first. Each run is measured
// whole, so kerning inside it counts.
TtfTextBackend::Line TtfTextBackend::ShapeLine(const std::u32string& logical, const ui::TextStyle& style,
                                               const std::vector<int>& chain) {
    Line line;
    const std::u32string vis = VisualLine(logical);
    int current = -1;
    for (char32_t cp : vis) {
        int f = FontFor(cp, chain, style.pixelSize, style.bold);
        // Spaces, marks and characters no font has stay in the run they are in.
        if (f < 0 || ((cp == U' ' || Clings(cp)) && current >= 0)) f = current >= 0 ? current : chain.front();
        if (f != current || line.runs.empty()) {
            line.runs.push_back(Run{f, {}, 0});
            current = f;
        }
        Encode(cp, line.runs.back().utf8);
    }
    for (Run& r : line.runs) {
        int w = 0, h = 0;
        if (TTF_Font* font = Font(r.font, style.pixelSize, style.bold))
            TTF_SizeUTF8(font, r.utf8.c_str(), &w, &h);
        r.width = w;
        line.width += w;
    }
    return line;
}

// Wraps each paragraph in logical order and then shapes the finished lines, since bidirectional
// reordering must stay within one line. Line height and ascent come from the chain's first font
// alone, so fallback fonts do not change the spacing.
TtfTextBackend::Layout TtfTextBackend::Lay(const std::string& utf8, const ui::TextStyle& style,
                                           float wrapWidth) {
    Layout lay;
    const std::vector<int> chain = Chain(style);
    TTF_Font* primary = Font(chain.front(), style.pixelSize, style.bold);
    const int skip = primary ? TTF_FontLineSkip(primary) : style.pixelSize;
    lay.ascent = primary ? TTF_FontAscent(primary) : style.pixelSize;
    // Rounded to the nearest pixel and at least 1: a skip of 23 at spacing 1.1 is 25.3 and gives
    // 25.
    lay.lineHeight = std::max(1, static_cast<int>(skip * style.lineSpacing + 0.5f));
    const std::u32string text = Decode(utf8);
    std::u32string para;
    auto flushParagraph = [&](const std::u32string& p) {
        if (wrapWidth <= 0.f) {
            lay.lines.push_back(ShapeLine(p, style, chain));
            return;
        }
        // Greedy: the longest prefix that fits, broken after a space or between CJK characters.
        size_t start = 0;
        // The second condition lets an empty paragraph in once, so a blank line in the text keeps
        // its height.
        while (start < p.size() || (start == 0 && p.empty())) {
            if (p.empty()) {
                lay.lines.push_back(Line{});
                break;
            }
            size_t best = 0;
            size_t i = start;
            while (i < p.size()) {
                ++i;
                const bool breakable = i == p.size() || p[i - 1] == U' ' || IsCjk(p[i - 1]) || IsCjk(p[i]);
                if (!breakable) continue;
                std::u32string cand = p.substr(start, i - start);
                // Trailing spaces do not count against the width, so a word that fits exactly is
                // not pushed down by the space after it.
                while (!cand.empty() && cand.back() == U' ')
                    cand.pop_back();
                // The whole candidate is shaped each time because joining and font changes alter
                // its width. While best is 0 the first break is accepted even if too wide, so a
                // word wider than wrapWidth gets its own line and the loop still advances.
                if (ShapeLine(cand, style, chain).width <= wrapWidth || best == 0)
                    best = i;
                else
                    break;
            }
            if (best == 0) best = p.size();
            std::u32string piece = p.substr(start, best - start);
            while (!piece.empty() && piece.back() == U' ')
                piece.pop_back();
            lay.lines.push_back(ShapeLine(piece, style, chain));
            start = best;
            while (start < p.size() && p[start] == U' ')
                ++start;
        }
    };
    for (char32_t c : text) {
        if (c == U'\n') {
            flushParagraph(para);
            para.clear();
        } else if (c != U'\r') {
            para.push_back(c);
        }
    }
    // The last paragraph has no line feed to flush it. Empty text therefore gives one blank line,
    // and text ending in a line feed gets a blank line at its end.
    flushParagraph(para);
    int widest = 0;
    for (auto& l : lay.lines)
        widest = std::max(widest, l.width);
    lay.size = {widest, lay.lineHeight * static_cast<int>(lay.lines.size())};
    return lay;
}

glm::vec2 TtfTextBackend::Measure(const std::string& utf8, const ui::TextStyle& style, float wrapWidth) {
    return glm::vec2(Lay(utf8, style, wrapWidth).size);
}

Image TtfTextBackend::Render(const std::string& utf8, const ui::TextStyle& style, float wrapWidth) {
    const Layout lay = Lay(utf8, style, wrapWidth);
    Image img;
    img.width = std::max(1, lay.size.x);
    img.height = std::max(1, lay.size.y);
    img.rgba.assign(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4, 0);
    for (size_t p = 0; p < img.rgba.size(); p += 4)
        img.rgba[p] = img.rgba[p + 1] = img.rgba[p + 2] = 255;
    const SDL_Color white{255, 255, 255, 255};
    for (size_t li = 0; li < lay.lines.size(); ++li) {
        const Line& line = lay.lines[li];
        // Alignment is within the widest line, not wrapWidth: a 120-pixel line in a 200-pixel
        // image starts at 40 when centred and at 80 when right-aligned.
        int x = style.horizontal == 1   ? (img.width - line.width) / 2
                : style.horizontal == 2 ? img.width - line.width
                                        : 0;
        const int lineTop = static_cast<int>(li) * lay.lineHeight;
        for (const Run& r : line.runs) {
            TTF_Font* font = Font(r.font, style.pixelSize, style.bold);
            if (!font || r.utf8.empty()) continue;
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, r.utf8.c_str(), white);
            if (!s) continue;
            // RGBA32 fixes the byte order as R, G, B, A on every machine, so alpha is byte 3
            // below.
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            if (!conv) continue;
            // Every font's baseline on the line's baseline.
            const int y0 = lineTop + lay.ascent - TTF_FontAscent(font);
            SDL_LockSurface(conv);
            const auto* px = static_cast<const uint8_t*>(conv->pixels);
            for (int y = 0; y < conv->h; ++y) {
                const int ty = y0 + y;
                // A fallback font taller than the first can reach outside the image: an ascent of
                // 34 against 30 puts its top at -4 on the first line, and those rows are cut off.
                if (ty < 0 || ty >= img.height) continue;
                for (int xx = 0; xx < conv->w; ++xx) {
                    const int tx = x + xx;
                    if (tx < 0 || tx >= img.width) continue;
                    const uint8_t a =
                        px[static_cast<size_t>(y) * conv->pitch + static_cast<size_t>(xx) * 4 + 3];
                    uint8_t& d = img.rgba[(static_cast<size_t>(ty) * img.width + tx) * 4 + 3];
                    // Glyph boxes may overlap; keeping the larger alpha stops a later run's empty
                    // pixels from erasing an earlier one.
                    d = std::max(d, a);
                }
            }
            SDL_UnlockSurface(conv);
            SDL_FreeSurface(conv);
            x += r.width;
        }
    }
    return img;
}

} // namespace engine
