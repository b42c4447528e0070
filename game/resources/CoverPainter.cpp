#include "game/resources/CoverPainter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace TernGameRes {

namespace {

using glm::vec2;
using glm::vec3;

constexpr float kPi = 3.14159265f;
const vec2 kSymbolAt(0.07f, 0.07f);
constexpr float kSymbolScale = 0.84f;
constexpr float kSymbolRadius = 0.75f; // every symbol lies within this of its centre

// Two colours per cover: bright at the top left, deep at the bottom right.
struct Pair {
    vec3 from, to;
};
constexpr std::array<Pair, 10> kPairs = {{
    {{1.00f, 0.66f, 0.28f}, {0.80f, 0.13f, 0.46f}}, // amber to magenta
    {{0.18f, 0.86f, 0.80f}, {0.09f, 0.18f, 0.56f}}, // teal to harbour blue
    {{0.60f, 0.96f, 0.42f}, {0.46f, 0.12f, 0.70f}}, // lime to violet
    {{1.00f, 0.52f, 0.32f}, {0.36f, 0.16f, 0.62f}}, // copper to dusk
    {{0.46f, 0.92f, 1.00f}, {0.24f, 0.22f, 0.92f}}, // glass cyan to electric blue
    {{0.98f, 0.32f, 0.62f}, {0.16f, 0.08f, 0.44f}}, // magenta to midnight
    {{1.00f, 0.86f, 0.36f}, {0.90f, 0.30f, 0.22f}}, // gold to ember
    {{0.74f, 0.56f, 1.00f}, {0.10f, 0.36f, 0.62f}}, // lavender to deep sea
    {{0.36f, 1.00f, 0.72f}, {0.04f, 0.40f, 0.52f}}, // mint to lagoon
    {{1.00f, 0.50f, 0.70f}, {0.50f, 0.10f, 0.30f}}, // rose to wine
}};

uint32_t Fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// The number a name ends with ("song03" -> 3), or -1.
int TrailingNumber(const std::string& name) {
    size_t i = name.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1])))
        --i;
    if (i == name.size() || name.size() - i > 6) return -1;
    return std::stoi(name.substr(i));
}

float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

float Cross(vec2 a, vec2 b) {
    return a.x * b.y - a.y * b.x;
}

vec2 Rotate(vec2 p, float deg) {
    const float a = deg * kPi / 180.f, c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

float Circle(vec2 p, float r) {
    return glm::length(p) - r;
}

float Capsule(vec2 p, vec2 a, vec2 b, float r) {
    const vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - r;
}

float Box(vec2 p, vec2 half, float r) {
    const vec2 q = glm::abs(p) - half + vec2(r);
    return glm::length(glm::max(q, vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

template <size_t N> float Polygon(vec2 p, const std::array<vec2, N>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.f;
    for (size_t i = 0, j = N - 1; i < N; j = i, ++i) {
        const vec2 e = v[j] - v[i], w = p - v[i];
        const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = Cross(e, w)> 0.f;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A tilted note head: an ellipse, by scaling space (close enough near its edge).
float NoteHead(vec2 p, vec2 c) {
    vec2 q = Rotate(p - c, 25.f);
    q.x *= 0.78f;
    return (glm::length(q) - 0.15f) * 0.9f;
}

float Note(vec2 p) {
    const vec2 h1(-0.30f, -0.36f), h2(0.32f, -0.26f);
    float d = std::min(NoteHead(p, h1), NoteHead(p, h2));
    const float s1 = h1.x + 0.13f, s2 = h2.x + 0.13f;
    d = std::min(d, Box(p - vec2(s1, 0.06f), vec2(0.045f, 0.42f), 0.02f));
    d = std::min(d, Box(p - vec2(s2, 0.16f), vec2(0.045f, 0.42f), 0.02f));
    const std::array<vec2, 4> beam = {vec2(s1 - 0.045f, 0.48f), vec2(s2 + 0.045f, 0.58f),
                                      vec2(s2 + 0.045f, 0.40f), vec2(s1 - 0.045f, 0.30f)};
    return std::min(d, Polygon(p, beam) - 0.01f);
}

// A four-pointed sparkle: long points up, down and sideways, short ones between.
float Sparkle(vec2 p, float size) {
    std::array<vec2, 8> v{};
    for (int i = 0; i < 8; ++i) {
        const float a = kPi / 2.f + i * kPi / 4.f;
        const float r = (i % 2 == 0 ? 1.f : 0.28f) * size;
        v[static_cast<size_t>(i)] = vec2(std::cos(a), std::sin(a)) * r;
    }
    return Polygon(p, v);
}

float Moon(vec2 p) {
    const float outer = Circle(p - vec2(-0.08f, -0.02f), 0.56f);
    const float bite = Circle(p - vec2(0.20f, 0.16f), 0.46f);
    const float crescent = std::max(outer, -bite);
    return std::min(crescent, Sparkle(p - vec2(0.40f, 0.32f), 0.20f));
}

float Wave(vec2 p) {
    // Three parallel waves, the middle one widest.
    float d = 1e9f;
    const float rows[3] = {0.30f, 0.f, -0.30f};
    for (int k = 0; k < 3; ++k) {
        const float f = 6.f, amp = k == 1 ? 0.12f : 0.10f;
        const float y = rows[k] + amp * std::sin(f * p.x);
        const float slope = amp * f * std::cos(f * p.x);
        const float dist = std::abs(p.y - y) / std::sqrt(1.f + slope * slope) - 0.055f;
        const float len = k == 1 ? 0.62f : 0.50f;
        d = std::min(d, std::max(dist, std::abs(p.x) - len));
    }
    return d;
}

float Heart(vec2 p) {
    // The classic heart curve, unit-sized with its dip at the top.
    vec2 q = (p - vec2(0.f, -0.52f)) / 1.08f;
    q.x = std::abs(q.x);
    float d;
    if (q.y + q.x > 1.f) {
        const vec2 a = q - vec2(0.25f, 0.75f);
        d = std::sqrt(glm::dot(a, a)) - std::sqrt(2.f) / 4.f;
    } else {
        const vec2 a = q - vec2(0.f, 1.f);
        const vec2 b = q - 0.5f * std::max(q.x + q.y, 0.f);
        d = std::sqrt(std::min(glm::dot(a, a), glm::dot(b, b))) * (q.x - q.y > 0.f ? 1.f : -1.f);
    }
    return d * 1.08f;
}

float Star(vec2 p) {
    std::array<vec2, 10> v{};
    for (int i = 0; i < 10; ++i) {
        const float a = kPi / 2.f + i * kPi / 5.f;
        const float r = i % 2 == 0 ? 0.66f : 0.29f;
        v[static_cast<size_t>(i)] = vec2(std::cos(a), std::sin(a)) * r + vec2(0.f, -0.04f);
    }
    return Polygon(p, v) - 0.03f;
}

float Bolt(vec2 p) {
    const std::array<vec2, 6> v = {vec2(0.16f, 0.70f),   vec2(-0.36f, -0.06f), vec2(-0.04f, -0.06f),
                                   vec2(-0.16f, -0.70f), vec2(0.38f, 0.12f),   vec2(0.06f, 0.12f)};
    return Polygon(p, v) - 0.025f;
}

float Disc(vec2 p) {
    const float r = glm::length(p);
    const float rim = std::abs(r - 0.56f) - 0.07f;
    const float groove = std::abs(r - 0.37f) - 0.03f;
    const float label = r - 0.16f;
    const float hole = -(r - 0.045f);
    // A shine cut across the grooves.
    return std::min(std::min(rim, groove), std::max(label, hole));
}

float Bars(vec2 p) {
    const float heights[5] = {0.30f, 0.52f, 0.66f, 0.44f, 0.24f};
    float d = 1e9f;
    for (int i = 0; i < 5; ++i) {
        const float x = -0.48f + i * 0.24f;
        d = std::min(d, Capsule(p, vec2(x, -0.5f), vec2(x, -0.5f + 2.f * heights[i] - 0.1f), 0.075f));
    }
    return d;
}

float SymbolDistance(CoverPainter::Symbol s, vec2 p) {
    switch (s) {
    case CoverPainter::Symbol::Note:
        return Note(p);
    case CoverPainter::Symbol::Moon:
        return Moon(p);
    case CoverPainter::Symbol::Wave:
        return Wave(p);
    case CoverPainter::Symbol::Heart:
        return Heart(p);
    case CoverPainter::Symbol::Star:
        return Star(p);
    case CoverPainter::Symbol::Bolt:
        return Bolt(p);
    case CoverPainter::Symbol::Disc:
        return Disc(p);
    case CoverPainter::Symbol::Bars:
        return Bars(p);
    case CoverPainter::Symbol::Count:
        break;
    }
    return 1e9f;
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

} // namespace

CoverPainter::Style CoverPainter::StyleFor(const std::string& name, int coverIndex) {
    const int number = TrailingNumber(name);
    const uint32_t hash = Fnv1a(name);
    const size_t pair = number > 0 ? static_cast<size_t>(number - 1) % kPairs.size() : hash % kPairs.size();
    Style s;
    s.from = kPairs[pair].from;
    s.to = kPairs[pair].to;
    const int symbols = static_cast<int>(Symbol::Count);
    const int key = coverIndex > 0 ? coverIndex : (number > 0 ? number : static_cast<int>(hash >> 8));
    s.symbol = static_cast<Symbol>(key % symbols);
    return s;
}

engine::Image CoverPainter::Paint(const Style& style, int size) {
    engine::Image img;
    size = std::max(8, size);
    img.width = img.height = size;
    img.rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    const float px = 2.f / static_cast<float>(size); // one texel in the -1..1 square
    const vec3 glowColour = glm::mix(style.from, vec3(1.f), 0.55f);
    const vec3 ink = glm::mix(vec3(1.f), style.from, 0.08f);
    const vec2 lightAt(-0.55f, 0.62f);
    const vec2 shadowShift(0.035f, -0.06f);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const vec2 p(u * 2.f - 1.f, 1.f - v * 2.f);

            // Diagonal gradient, top left to bottom right.
            vec3 c = glm::mix(style.from, style.to, Smooth(0.f, 1.f, (u + v) * 0.5f));
            // A soft light from the top left.
            const vec2 dl = p - lightAt;
            c += glm::mix(style.from, vec3(1.f), 0.4f) * 0.28f * std::exp(-glm::dot(dl, dl) * 2.2f);
            // Faint sound rings spreading from the symbol.
            const float r = glm::length(p);
            c *= 1.f + 0.045f * std::cos(r * 30.f) * Smooth(1.35f, 0.45f, r);

            // The symbol sits a little up and right, clear of the card's preview button at the bottom left.
            // Far from the symbol its distance is no less than the distance to its bounding circle, which is
            // all the glow and the shadow need there.
            auto distance = [&](vec2 at) {
                const vec2 q = (at - kSymbolAt) / kSymbolScale;
                const float bound = glm::length(q) - kSymbolRadius;
                return (bound > 0.6f ? bound : SymbolDistance(style.symbol, q)) * kSymbolScale;
            };
            const float d = distance(p);
            const float ds = distance(p - shadowShift);
            c *= 1.f - 0.38f * Smooth(0.10f, -0.04f, ds);                // soft drop shadow
            c += glowColour * 0.42f * std::exp(-std::max(d, 0.f) * 9.f); // glow around the symbol
            const float cover = std::clamp(0.5f - d / px, 0.f, 1.f);
            c = glm::mix(c, ink, cover);

            // Vignette, then a thin light rim just inside the rounded edge.
            c *= 1.f - 0.45f * Smooth(0.75f, 1.5f, r);
            const float edge = Box(p, vec2(1.f), 0.32f);
            c += vec3(0.16f) * Smooth(-0.06f, -0.01f, edge) * Smooth(0.0f, -0.01f, edge);
            const float alpha = std::clamp(0.5f - edge / px, 0.f, 1.f);

            const size_t i =
                (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
            img.rgba[i] = Byte(c.r);
            img.rgba[i + 1] = Byte(c.g);
            img.rgba[i + 2] = Byte(c.b);
            img.rgba[i + 3] = Byte(alpha);
        }
    }
    return img;
}

} // namespace TernGameRes
