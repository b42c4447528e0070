#include "game/ui/GameSprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>

#include "engine/render/Image.h"
#include "engine/ui/SpriteLibrary.h"

namespace TernGames {
namespace {

// Shapes are laid out in a square from -1 to 1, y up, and described by signed distances (negative
// inside), which gives every edge the same one-texel anti-aliasing at any shape size.
constexpr int kIcon = 128;
constexpr float kPi = 3.14159265f;

struct V {
    float x, y;
};
inline V operator+(V a, V b) {
    return {a.x + b.x, a.y + b.y};
}
inline V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y};
}
inline V operator*(V a, float s) {
    return {a.x * s, a.y * s};
}
inline float Dot(V a, V b) {
    return a.x * b.x + a.y * b.y;
}
inline float Cross(V a, V b) {
    return a.x * b.y - a.y * b.x;
}
inline float Len(V a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
inline float Clamp01(float v) {
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}
inline V Rotate(V p, float deg) {
    const float a = deg * kPi / 180.f, c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

struct C {
    float r, g, b, a;
};
inline C Lerp(C a, C b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline C WithAlpha(C c, float a) {
    return {c.r, c.g, c.b, a};
}

constexpr C kWhite{1.f, 1.f, 1.f, 1.f};
constexpr C kBlack{0.f, 0.f, 0.f, 1.f};

// The primitives below run for every texel of every layer, so they are written out in plain
// arithmetic: a Debug build calls every little helper, and registration must stay quick there.
float Circle(V p, V c, float r) {
    const float dx = p.x - c.x, dy = p.y - c.y;
    return std::sqrt(dx * dx + dy * dy) - r;
}

float Box(V p, V c, V half, float r) {
    const float qx = std::abs(p.x - c.x) - half.x + r, qy = std::abs(p.y - c.y) - half.y + r;
    const float ox = qx > 0.f ? qx : 0.f, oy = qy > 0.f ? qy : 0.f;
    const float in = qx > qy ? qx : qy;
    return std::sqrt(ox * ox + oy * oy) + (in < 0.f ? in : 0.f) - r;
}

float Capsule(V p, V a, V b, float r) {
    const float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    float h = (px * bx + py * by) / (bx * bx + by * by);
    h = h < 0.f ? 0.f : (h > 1.f ? 1.f : h);
    const float dx = px - bx * h, dy = py - by * h;
    return std::sqrt(dx * dx + dy * dy) - r;
}

// A stroke through the points with round caps and joins.
float Polyline(V p, std::initializer_list<V> pts, float r) {
    float d = 1e9f;
    const V* prev = nullptr;
    for (const V& q : pts) {
        if (prev) {
            const float c = Capsule(p, *prev, q, r);
            d = c < d ? c : d;
        }
        prev = &q;
    }
    return d;
}

float Polygon(V p, const V* v, int n) {
    float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    float s = 1.f;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y, wx = p.x - v[i].x, wy = p.y - v[i].y;
        float h = (wx * ex + wy * ey) / (ex * ex + ey * ey);
        h = h < 0.f ? 0.f : (h > 1.f ? 1.f : h);
        const float bx = wx - ex * h, by = wy - ey * h, bb = bx * bx + by * by;
        d = bb < d ? bb : d;
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A triangle with corners rounded by r, keeping its outer size: the corners move toward the incentre,
// where an inset triangle stays similar to the original.
struct RoundTriangle {
    RoundTriangle(V a, V b, V c, float radius) : r(radius) {
        const float la = Len(b - c), lb = Len(c - a), lc = Len(a - b), per = la + lb + lc;
        const V in = (a * la + b * lb + c * lc) * (1.f / per);
        const float inradius = std::abs(Cross(b - a, c - a)) / per;
        const float s = std::max(0.f, (inradius - r) / inradius);
        t[0] = in + (a - in) * s, t[1] = in + (b - in) * s, t[2] = in + (c - in) * s;
    }
    float operator()(V p) const { return Polygon(p, t, 3) - r; }

    V t[3];
    float r;
};

// A five-point star, a tip up, outer radius r, inner radius r * inner.
float Star5(V p, V c, float r, float inner) {
    const float k1x = 0.809016994f, k1y = -0.587785252f;
    float px = std::abs(p.x - c.x), py = p.y - c.y;
    float f = 2.f * (k1x * px + k1y * py);
    if (f > 0.f) px -= f * k1x, py -= f * k1y;
    f = 2.f * (-k1x * px + k1y * py);
    if (f > 0.f) px += f * k1x, py -= f * k1y;
    px = std::abs(px);
    py -= r;
    const float bax = -k1y * inner, bay = k1x * inner - 1.f;
    float h = (px * bax + py * bay) / (bax * bax + bay * bay);
    h = h < 0.f ? 0.f : (h > r ? r : h);
    const float dx = px - bax * h, dy = py - bay * h;
    const float d = std::sqrt(dx * dx + dy * dy);
    return py * bax - px * bay < 0.f ? -d : d;
}

// A heart with its point at the bottom, `height` tall.
float Heart(V p, V bottom, float height) {
    const float s = height / 1.1036f;
    V q = (p - bottom) * (1.f / s);
    q.x = std::abs(q.x);
    float d;
    if (q.y + q.x > 1.f) {
        d = Len(q - V{0.25f, 0.75f}) - 0.35355339f;
    } else {
        const V a = q - V{0.f, 1.f};
        const float m = 0.5f * std::max(q.x + q.y, 0.f);
        const V b = q - V{m, m};
        d = std::sqrt(std::min(Dot(a, a), Dot(b, b))) * (q.x - q.y < 0.f ? -1.f : 1.f);
    }
    return d * s;
}

// A stroke along a circle from startDeg counter-clockwise by sweepDeg, round caps, half-width w.
struct Arc {
    Arc(V centre, float radius, float startDeg, float sweepDeg, float halfWidth)
        : c(centre), r(radius), start(startDeg), sweep(sweepDeg), w(halfWidth),
          e0(centre + Rotate({radius, 0.f}, startDeg)),
          e1(centre + Rotate({radius, 0.f}, startDeg + sweepDeg)) {}

    float operator()(V p) const {
        const float qx = p.x - c.x, qy = p.y - c.y;
        float t = std::atan2(qy, qx) * (180.f / kPi) - start;
        while (t < 0.f)
            t += 360.f;
        while (t >= 360.f)
            t -= 360.f;
        if (t <= sweep) return std::abs(std::sqrt(qx * qx + qy * qy) - r) - w;
        const float a = Circle(p, e0, w), b = Circle(p, e1, w);
        return a < b ? a : b;
    }

    V c;
    float r, start, sweep, w;
    V e0, e1;
};

// An ellipse of half-axes ab turned by deg (a close estimate of the distance, not an exact one).
struct Ellipse {
    Ellipse(V centre, V ab, float deg)
        : c(centre), ia{1.f / ab.x, 1.f / ab.y}, cs(std::cos(deg * kPi / 180.f)),
          sn(std::sin(deg * kPi / 180.f)), inner(-std::min(ab.x, ab.y)) {}

    float operator()(V p) const {
        const float dx = p.x - c.x, dy = p.y - c.y;
        const float qx = cs * dx + sn * dy, qy = cs * dy - sn * dx;
        const float k0x = qx * ia.x, k0y = qy * ia.y, k1x = k0x * ia.x, k1y = k0y * ia.y;
        const float l0 = std::sqrt(k0x * k0x + k0y * k0y), l1 = std::sqrt(k1x * k1x + k1y * k1y);
        return l1 > 0.f ? l0 * (l0 - 1.f) / l1 : inner;
    }

    V c, ia;
    float cs, sn, inner;
};

float SmoothUnion(float a, float b, float k) {
    const float h = Clamp01(0.5f + 0.5f * (b - a) / k);
    return b + (a - b) * h - k * h * (1.f - h);
}

// Premultiplied layers are composed over each other in floating point, then written out as straight
// alpha. The renderer filters linearly and blends straight alpha, so the colour of clear texels shows
// at the edges: they take the colour of the shape's outline (white unless set).
// Signed-distance layers are walked in tiles: one distance at a tile's centre tells whether the whole
// tile is clear of the shape or deep inside it, so only tiles on an edge need a distance per texel.
class Raster {
public:
    explicit Raster(int size = kIcon, C clear = kWhite)
        : m_size(size), m_clear(clear),
          m_px(std::make_unique_for_overwrite<float[]>(static_cast<size_t>(size) * size * 4)) {
        std::memset(m_px.get(), 0, sizeof(float) * static_cast<size_t>(size) * size * 4);
    }

    float Texel() const { return 2.f / static_cast<float>(m_size); }
    // For shapes symmetric about the vertical axis: only the left half is drawn, the right mirrors it.
    void MirrorX() { m_mirror = true; }

    // Paints the colour weighted by coverage(p) at every texel, src-over (soft shapes that are no
    // distance field).
    template <class Coverage> void Layer(Coverage&& coverage, C colour) {
        Note(colour);
        const float t = Texel();
        for (int y = 0; y < m_size; ++y) {
            const float py = 1.f - (static_cast<float>(y) + 0.5f) * t;
            float* d = m_px.get() + static_cast<size_t>(y) * m_size * 4;
            for (int x = 0; x < Width(); ++x, d += 4) {
                const float cov = coverage(V{-1.f + (static_cast<float>(x) + 0.5f) * t, py});
                if (cov > 0.f) Over(d, colour, cov);
            }
        }
    }
    // Paints paint(p) inside the shape.
    template <class Sdf, class Paint> void Fill(Sdf&& sdf, Paint&& paint) {
        m_coloured = true;
        auto op = [&](float* d, V p, float cov) { Over(d, paint(p), cov); };
        Tiles(sdf, op);
    }
    template <class Sdf> void Fill(Sdf&& sdf, C colour) {
        Note(colour);
        auto op = [&](float* d, V, float cov) {
            const float a = colour.a * cov, k = 1.f - a;
            d[0] = colour.r * a + d[0] * k, d[1] = colour.g * a + d[1] * k, d[2] = colour.b * a + d[2] * k;
            d[3] = a + d[3] * k;
        };
        Tiles(sdf, op);
    }
    // Clears what the shape covers (holes, cut-out letters).
    template <class Sdf> void Cut(Sdf&& sdf) {
        auto op = [](float* d, V, float cov) {
            const float keep = 1.f - cov;
            d[0] *= keep, d[1] *= keep, d[2] *= keep, d[3] *= keep;
        };
        Tiles(sdf, op);
    }

    engine::Image ToImage() const {
        engine::Image img;
        img.width = img.height = m_size;
        img.rgba.resize(static_cast<size_t>(m_size) * m_size * 4);
        auto byte = [](float v) {
            return static_cast<uint8_t>((v < 0.f ? 0.f : (v > 1.f ? 1.f : v)) * 255.f + 0.5f);
        };
        const uint8_t clear[3] = {byte(m_clear.r), byte(m_clear.g), byte(m_clear.b)};
        const float* px = m_px.get();
        uint8_t* out = img.rgba.data();
        const bool white = !m_coloured && clear[0] == 255 && clear[1] == 255 && clear[2] == 255;
        for (int y = 0; y < m_size; ++y) {
            const float* row = px + static_cast<size_t>(y) * m_size * 4;
            for (int x = 0; x < m_size; ++x, out += 4) {
                const float* src = row + (m_mirror && x >= m_size / 2 ? m_size - 1 - x : x) * 4;
                const float a = src[3];
                if (a <= 0.f) {
                    out[0] = clear[0], out[1] = clear[1], out[2] = clear[2], out[3] = 0;
                    continue;
                }
                if (white) {
                    out[0] = out[1] = out[2] = 255;
                } else {
                    const float k = 1.f / a;
                    out[0] = byte(src[0] * k), out[1] = byte(src[1] * k), out[2] = byte(src[2] * k);
                }
                out[3] = byte(a);
            }
        }
        return img;
    }

private:
    static constexpr int kTile = 16, kLeaf = 4;

    static void Over(float* d, C c, float cov) {
        const float a = c.a * cov, k = 1.f - a;
        d[0] = c.r * a + d[0] * k;
        d[1] = c.g * a + d[1] * k;
        d[2] = c.b * a + d[2] * k;
        d[3] = a + d[3] * k;
    }

    int Width() const { return m_mirror ? m_size / 2 : m_size; }
    void Note(C c) { m_coloured = m_coloured || c.r < 1.f || c.g < 1.f || c.b < 1.f; }

    // Calls op(texel, point, coverage) wherever the shape has coverage.
    template <class Sdf, class Op> void Tiles(Sdf& sdf, Op& op) {
        for (int y = 0; y < m_size; y += kTile)
            for (int x = 0; x < Width(); x += kTile)
                Block(sdf, op, x, y, kTile);
    }

    // A square of n texels a side: skipped when clear of the shape, filled when deep inside it, split
    // while on an edge. Some fields (smooth unions, ellipses) only approximate a distance: hence the
    // wide margin.
    template <class Sdf, class Op> void Block(Sdf& sdf, Op& op, int x0, int y0, int n) {
        const float t = Texel();
        const int x1 = std::min(x0 + n, Width()), y1 = std::min(y0 + n, m_size);
        const V mid{-1.f + 0.5f * static_cast<float>(x0 + x1) * t,
                    1.f - 0.5f * static_cast<float>(y0 + y1) * t};
        const float reach = (1.5f * 0.7072f * static_cast<float>(n) + 1.f) * t;
        const float dm = sdf(mid);
        if (dm > reach) return;
        const bool inside = dm < -reach;
        if (!inside && n > kLeaf) {
            const int h = n / 2;
            Block(sdf, op, x0, y0, h);
            Block(sdf, op, x0 + h, y0, h);
            Block(sdf, op, x0, y0 + h, h);
            Block(sdf, op, x0 + h, y0 + h, h);
            return;
        }
        const float aa = 1.f / (t * 1.15f);
        for (int y = y0; y < y1; ++y) {
            const float py = 1.f - (static_cast<float>(y) + 0.5f) * t;
            float* d = m_px.get() + (static_cast<size_t>(y) * m_size + x0) * 4;
            for (int x = x0; x < x1; ++x, d += 4) {
                const V p{-1.f + (static_cast<float>(x) + 0.5f) * t, py};
                float cov = 1.f;
                if (!inside) {
                    cov = 0.5f - sdf(p) * aa;
                    cov = cov > 1.f ? 1.f : cov;
                }
                if (cov > 0.f) op(d, p, cov);
            }
        }
    }

    int m_size;
    C m_clear;
    bool m_mirror = false;
    bool m_coloured = false; // anything painted in other than white
    std::unique_ptr<float[]> m_px;
};

// A vertical gradient from `top` at y0 to `bottom` at y1.
auto Vertical(C top, C bottom, float y0, float y1) {
    return [=](V p) { return Lerp(top, bottom, Clamp01((y0 - p.y) / (y0 - y1))); };
}

constexpr C kGoldRim{0.90f, 0.52f, 0.08f, 1.f};
constexpr C kGoldLight{1.f, 0.90f, 0.42f, 1.f};
constexpr C kGoldDeep{1.f, 0.68f, 0.14f, 1.f};

float StarShape(V p, float radius) {
    return Star5(p, {0.f, -0.07f}, radius - 0.07f, 0.5f) - 0.07f;
}

engine::Image IconStar() {
    Raster r(kIcon, kGoldRim);
    r.MirrorX();
    r.Fill([](V p) { return StarShape(p, 0.98f); }, kGoldRim);
    r.Fill([](V p) { return StarShape(p, 0.98f) + 0.07f; }, Vertical(kGoldLight, kGoldDeep, 0.8f, -0.7f));
    // The lit upper half of each arm catches the light.
    r.Fill([](V p) { return StarShape(p, 0.98f) + 0.14f; },
           [](V p) { return WithAlpha(kWhite, 0.4f * Clamp01((p.y + 0.1f) / 0.7f)); });
    return r.ToImage();
}

engine::Image IconStarEmpty() {
    Raster r;
    r.MirrorX();
    r.Fill([](V p) { return StarShape(p, 0.98f) + 0.05f; }, WithAlpha(kWhite, 0.22f));
    r.Fill([](V p) { return std::abs(StarShape(p, 0.98f) + 0.055f) - 0.055f; }, kWhite);
    return r.ToImage();
}

engine::Image IconCoin() {
    Raster r(kIcon, kGoldRim);
    r.Fill([](V p) { return Circle(p, {0.f, 0.f}, 0.92f); }, Vertical(kGoldDeep, kGoldRim, 0.9f, -0.9f));
    r.Fill([](V p) { return Circle(p, {0.f, 0.f}, 0.76f); }, Vertical(kGoldLight, kGoldDeep, 0.7f, -0.7f));
    r.Fill([](V p) { return std::abs(Circle(p, {0.f, 0.f}, 0.66f)) - 0.022f; }, WithAlpha(kGoldRim, 0.55f));
    // The embossed star: a light lip below, the pressed face above it.
    r.Fill([](V p) { return Star5(p, {0.f, -0.07f}, 0.38f, 0.5f) - 0.03f; }, WithAlpha(kGoldLight, 0.9f));
    r.Fill(
        [](V p) {
            return Star5(p, {0.f, -0.03f}, 0.38f, 0.5f) - 0.03f;
        },
        Vertical(kGoldRim, kGoldDeep, 0.4f, -0.4f));
    // A soft shine across the upper left of the face.
    r.Fill(
        [](V p) {
            return std::max(Circle(p, {0.f, 0.f}, 0.76f), std::abs(p.x + p.y - 0.55f) * 0.7071f - 0.12f);
        },
        WithAlpha(kWhite, 0.22f));
    return r.ToImage();
}

engine::Image IconDiamond() {
    const V t0{-0.5f, 0.56f}, t1{0.f, 0.56f}, t2{0.5f, 0.56f};
    const V g0{-0.92f, 0.14f}, g1{-0.32f, 0.14f}, g2{0.32f, 0.14f}, g3{0.92f, 0.14f};
    const V b{0.f, -0.86f};
    const V outline[] = {b, g3, t2, t0, g0};
    struct Facet {
        V a, b, c;
        C colour;
    };
    const C light{0.62f, 0.98f, 1.f, 1.f}, bright{0.36f, 0.90f, 0.98f, 1.f};
    const C mid{0.16f, 0.74f, 0.93f, 1.f}, deep{0.07f, 0.52f, 0.84f, 1.f};
    const Facet facets[] = {
        {g0, t0, g1, bright}, {t0, t1, g1, light}, {g1, t1, g2, bright}, {t1, t2, g2, light},
        {g2, t2, g3, mid},    {g0, g1, b, mid},    {g1, g2, b, bright},  {g2, g3, b, deep},
    };
    const C kDiamondEdge{0.80f, 1.f, 1.f, 1.f};
    Raster r(kIcon, kDiamondEdge);
    r.Fill([&](V p) { return Polygon(p, outline, 5) - 0.02f; }, kDiamondEdge);
    for (const Facet& f : facets) {
        const V tri[] = {f.a, f.b, f.c};
        r.Fill([&](V p) { return Polygon(p, tri, 3) + 0.014f; }, f.colour);
    }
    // A glint on the upper left facet.
    r.Fill(
        [](V p) {
            const V q{std::abs(p.x + 0.52f), std::abs(p.y - 0.3f)};
            return std::pow(std::pow(q.x, 0.6f) + std::pow(q.y, 0.6f), 1.f / 0.6f) - 0.16f;
        },
        kWhite);
    return r.ToImage();
}

engine::Image IconPlay() {
    Raster r;
    r.Fill(RoundTriangle({-0.5f, 0.76f}, {-0.5f, -0.76f}, {0.84f, 0.f}, 0.14f), kWhite);
    return r.ToImage();
}

engine::Image IconPause() {
    Raster r;
    r.MirrorX();
    r.Fill(
        [](V p) {
            return std::min(Box(p, {-0.33f, 0.f}, {0.18f, 0.74f}, 0.1f),
                            Box(p, {0.33f, 0.f}, {0.18f, 0.74f}, 0.1f));
        },
        kWhite);
    return r.ToImage();
}

engine::Image IconBack() {
    Raster r;
    r.Fill([](V p) { return Polyline(p, {{0.26f, 0.66f}, {-0.36f, 0.f}, {0.26f, -0.66f}}, 0.14f); }, kWhite);
    return r.ToImage();
}

engine::Image IconNext() {
    Raster r;
    r.Fill(
        [](V p) {
            return std::min(Polyline(p, {{-0.52f, 0.6f}, {-0.02f, 0.f}, {-0.52f, -0.6f}}, 0.13f),
                            Polyline(p, {{0.04f, 0.6f}, {0.54f, 0.f}, {0.04f, -0.6f}}, 0.13f));
        },
        kWhite);
    return r.ToImage();
}

engine::Image IconReplay() {
    Raster r;
    const V c{0.04f, -0.06f};
    const float radius = 0.6f;
    const Arc arc(c, radius, 155.f, 295.f, 0.12f);
    // The head at the top, pointing left along the way round.
    const V e = c + V{0.f, radius};
    const RoundTriangle head(e + V{-0.36f, 0.f}, e + V{0.04f, 0.32f}, e + V{0.04f, -0.32f}, 0.05f);
    r.Fill([&](V p) { return std::min(arc(p), head(p)); }, kWhite);
    return r.ToImage();
}

engine::Image IconLock() {
    Raster r;
    r.MirrorX();
    const Arc arc({0.f, 0.26f}, 0.38f, 0.f, 180.f, 0.11f);
    r.Fill(
        [&](V p) {
            const float body = Box(p, {0.f, -0.32f}, {0.64f, 0.5f}, 0.16f);
            const float shackle = std::min(arc(p), std::min(Capsule(p, {-0.38f, 0.26f}, {-0.38f, 0.f}, 0.11f),
                                                            Capsule(p, {0.38f, 0.26f}, {0.38f, 0.f}, 0.11f)));
            return std::min(body, shackle);
        },
        kWhite);
    r.Cut([](V p) {
        return std::min(Circle(p, {0.f, -0.22f}, 0.13f), Capsule(p, {0.f, -0.25f}, {0.f, -0.54f}, 0.06f));
    });
    return r.ToImage();
}

float HeartShape(V p) {
    return Heart(p, {0.f, -0.8f}, 1.6f);
}

engine::Image IconHeart() {
    Raster r;
    r.MirrorX();
    r.Fill(HeartShape, kWhite);
    return r.ToImage();
}

engine::Image IconHeartEmpty() {
    Raster r;
    r.MirrorX();
    r.Fill([](V p) { return std::abs(HeartShape(p) + 0.08f) - 0.08f; }, kWhite);
    return r.ToImage();
}

// "AD" in strokes of half-width w, centred on c, letters h tall.
struct AdLetters {
    AdLetters(V centre, float height, float halfWidth)
        : c(centre), h(height), w(halfWidth / height), bowl({0.585f, 0.f}, 0.5f, -90.f, 180.f, w) {}

    float operator()(V p) const {
        const V q = (p - c) * (1.f / h);
        const float a = std::min(Polyline(q, {{-1.025f, -0.5f}, {-0.545f, 0.5f}, {-0.065f, -0.5f}}, w),
                                 Capsule(q, {-0.87f, -0.18f}, {-0.22f, -0.18f}, w));
        const float d = std::min(
            Polyline(q, {{0.585f, 0.5f}, {0.315f, 0.5f}, {0.315f, -0.5f}, {0.585f, -0.5f}}, w), bowl(q));
        return std::min(a, d) * h;
    }

    V c;
    float h, w;
    Arc bowl;
};

engine::Image IconAd() {
    Raster r;
    const V disc{0.6f, 0.48f};
    r.Fill([](V p) { return Box(p, {-0.1f, -0.16f}, {0.8f, 0.52f}, 0.22f); }, kWhite);
    r.Cut(AdLetters({-0.14f, -0.16f}, 0.5f, 0.06f));
    // A play button sitting on the badge's corner, parted from it by a clear ring.
    r.Cut([&](V p) { return Circle(p, disc, 0.4f); });
    r.Fill([&](V p) { return Circle(p, disc, 0.32f); }, kWhite);
    r.Cut(RoundTriangle(disc + V{-0.1f, 0.16f}, disc + V{-0.1f, -0.16f}, disc + V{0.18f, 0.f}, 0.03f));
    return r.ToImage();
}

engine::Image IconDownload() {
    Raster r;
    r.MirrorX();
    r.Fill(
        [](V p) {
            const float shaft = Capsule(p, {0.f, 0.8f}, {0.f, -0.26f}, 0.11f);
            const float head = Polyline(p, {{-0.38f, 0.1f}, {0.f, -0.28f}, {0.38f, 0.1f}}, 0.11f);
            const float tray =
                Polyline(p, {{-0.74f, -0.26f}, {-0.74f, -0.72f}, {0.74f, -0.72f}, {0.74f, -0.26f}}, 0.11f);
            return std::min(std::min(shaft, head), tray);
        },
        kWhite);
    return r.ToImage();
}

engine::Image IconHeadphones() {
    Raster r;
    r.MirrorX();
    const Arc arc({0.f, -0.04f}, 0.66f, -8.f, 196.f, 0.1f);
    r.Fill(
        [&](V p) {
            const float band = arc(p);
            // Each ear: the shell outside, the taller cushion inside, parted by a slim gap.
            const V e{std::abs(p.x), p.y};
            const float shell = Box(e, {0.7f, -0.34f}, {0.14f, 0.26f}, 0.13f);
            const float cushion = Box(e, {0.44f, -0.34f}, {0.085f, 0.36f}, 0.085f);
            return std::min(band, std::min(shell, cushion));
        },
        kWhite);
    return r.ToImage();
}

engine::Image IconMusic() {
    Raster r;
    const Ellipse left({-0.42f, -0.54f}, {0.27f, 0.19f}, 22.f), right({0.48f, -0.38f}, {0.27f, 0.19f}, 22.f);
    r.Fill(
        [&](V p) {
            const float heads = std::min(left(p), right(p));
            const float stems = std::min(Box(p, {-0.22f, 0.07f}, {0.06f, 0.55f}, 0.02f),
                                         Box(p, {0.69f, 0.23f}, {0.06f, 0.55f}, 0.02f));
            const V beam[] = {{-0.28f, 0.38f}, {0.75f, 0.56f}, {0.75f, 0.82f}, {-0.28f, 0.64f}};
            return std::min(std::min(heads, stems), Polygon(p, beam, 4) - 0.015f);
        },
        kWhite);
    return r.ToImage();
}

float CrownShape(V p) {
    const V body[] = {{-0.7f, -0.4f}, {0.7f, -0.4f},  {0.82f, 0.38f}, {0.4f, 0.04f},
                      {0.f, 0.58f},   {-0.4f, 0.04f}, {-0.82f, 0.38f}};
    const float crown = Polygon(p, body, 7) - 0.04f;
    const float band = Box(p, {0.f, -0.54f}, {0.74f, 0.18f}, 0.08f);
    const float tips = std::min(std::min(Circle(p, {-0.84f, 0.44f}, 0.12f), Circle(p, {0.84f, 0.44f}, 0.12f)),
                                Circle(p, {0.f, 0.66f}, 0.13f));
    return std::min(std::min(crown, band), tips);
}

engine::Image IconCrown() {
    Raster r(kIcon, kGoldRim);
    r.MirrorX();
    r.Fill(CrownShape, kGoldRim);
    r.Fill([](V p) { return CrownShape(p) + 0.065f; }, Vertical(kGoldLight, kGoldDeep, 0.7f, -0.7f));
    // The band, a shade deeper, set with a pink stone between two cyan ones.
    r.Fill(
        [](V p) {
            return Box(p, {0.f, -0.54f}, {0.74f, 0.18f}, 0.08f) + 0.065f;
        },
        Vertical(kGoldDeep, C{0.95f, 0.6f, 0.1f, 1.f}, -0.4f, -0.7f));
    r.Fill(Ellipse({0.f, -0.54f}, {0.13f, 0.1f}, 0.f), C{0.98f, 0.30f, 0.55f, 1.f});
    r.Fill(
        [](V p) {
            return std::min(Circle(p, {-0.42f, -0.54f}, 0.07f), Circle(p, {0.42f, -0.54f}, 0.07f));
        },
        C{0.2f, 0.86f, 0.86f, 1.f});
    r.Fill(
        [](V p) {
            return std::min(Circle(p, {-0.84f, 0.48f}, 0.045f), Circle(p, {0.f, 0.7f}, 0.05f));
        },
        WithAlpha(kWhite, 0.8f));
    return r.ToImage();
}

engine::Image IconCheck() {
    Raster r;
    r.Fill(
        [](V p) {
            return Polyline(p, {{-0.6f, 0.04f}, {-0.18f, -0.42f}, {0.62f, 0.44f}}, 0.13f);
        },
        kWhite);
    return r.ToImage();
}

engine::Image IconClose() {
    Raster r;
    r.Fill(
        [](V p) {
            return std::min(Capsule(p, {-0.45f, -0.45f}, {0.45f, 0.45f}, 0.12f),
                            Capsule(p, {-0.45f, 0.45f}, {0.45f, -0.45f}, 0.12f));
        },
        kWhite);
    return r.ToImage();
}

engine::Image IconGear() {
    Raster r;
    r.Fill(
        [](V p) {
            // Eight teeth as boxes turned round the centre, on a ring with a round hole.
            float d = Circle(p, {0.f, 0.f}, 0.6f);
            for (int i = 0; i < 8; ++i) {
                const float a = static_cast<float>(i) * 0.785398f;
                const float c = std::cos(a), sn = std::sin(a);
                const V q{c * p.x + sn * p.y, -sn * p.x + c * p.y};
                d = std::min(d, Box(q, {0.68f, 0.f}, {0.2f, 0.13f}, 0.05f));
            }
            return std::max(d, -Circle(p, {0.f, 0.f}, 0.26f));
        },
        kWhite);
    return r.ToImage();
}

engine::Image IconHand() {
    Raster r;
    const V o{-0.1f, 0.f}, tip = o + V{-0.12f, 0.36f};
    r.Fill(
        [&](V p) {
            const V q = p - o;
            // The index finger up, the other three folded, parted by slim gaps above the palm.
            const float fingers = std::min(std::min(Capsule(q, {-0.12f, 0.36f}, {-0.12f, -0.5f}, 0.13f),
                                                    Capsule(q, {0.155f, -0.12f}, {0.155f, -0.5f}, 0.115f)),
                                           std::min(Capsule(q, {0.41f, -0.2f}, {0.41f, -0.5f}, 0.105f),
                                                    Capsule(q, {0.63f, -0.3f}, {0.63f, -0.5f}, 0.09f)));
            const float palm = Box(q, {0.23f, -0.62f}, {0.5f, 0.3f}, 0.24f);
            const float thumb = Capsule(q, {-0.2f, -0.64f}, {-0.46f, -0.36f}, 0.11f);
            return SmoothUnion(fingers, SmoothUnion(palm, thumb, 0.06f), 0.03f);
        },
        kWhite);
    // Tap ripples above the fingertip.
    r.Fill(Arc(tip, 0.3f, 32.f, 116.f, 0.045f), kWhite);
    r.Fill(Arc(tip, 0.48f, 44.f, 92.f, 0.04f), WithAlpha(kWhite, 0.6f));
    return r.ToImage();
}

engine::Image Glow() {
    Raster r;
    r.MirrorX();
    const float floor = std::exp(-4.5f);
    r.Layer(
        [&](V p) {
            const float rr = Dot(p, p);
            return rr >= 1.f ? 0.f : (std::exp(-4.5f * rr) - floor) / (1.f - floor);
        },
        kWhite);
    return r.ToImage();
}

engine::Image Spark() {
    Raster r;
    r.MirrorX();
    // A soft halo, then the four points: a square with a circle bitten out at each corner, which leaves
    // concave sides meeting in sharp tips.
    r.Layer([](V p) { return 0.45f * std::exp(-9.f * Dot(p, p)); }, kWhite);
    r.Fill(
        [](V p) {
            const float R = 0.92f;
            const V q{std::abs(p.x), std::abs(p.y)};
            return std::max(R - Circle(q, {R, R}, 0.f), std::max(q.x, q.y) - R);
        },
        kWhite);
    return r.ToImage();
}

constexpr int kShadowSize = 160;
constexpr float kShadowBorder = 68.f;

engine::Image ShadowRound() {
    Raster r(kShadowSize, kBlack);
    r.MirrorX();
    // In texels: the edge 28 in from the side, corner radius 36, fading over 28 each way.
    const float unit = r.Texel();
    const float inset = 28.f * unit, radius = 36.f * unit, fade = 28.f * unit;
    r.Layer(
        [&](V p) {
            const float d = Box(p, {0.f, 0.f}, {1.f - inset, 1.f - inset}, radius);
            const float t = Clamp01((d + fade) / (2.f * fade));
            return 0.6f * (1.f - t * t * (3.f - 2.f * t));
        },
        kBlack);
    return r.ToImage();
}

struct Entry {
    const char* name;
    engine::Image (*draw)();
    float border;
};

constexpr Entry kSprites[] = {
    {"icon_star", IconStar, 0.f},
    {"icon_star_empty", IconStarEmpty, 0.f},
    {"icon_coin", IconCoin, 0.f},
    {"icon_diamond", IconDiamond, 0.f},
    {"icon_play", IconPlay, 0.f},
    {"icon_pause", IconPause, 0.f},
    {"icon_back", IconBack, 0.f},
    {"icon_replay", IconReplay, 0.f},
    {"icon_next", IconNext, 0.f},
    {"icon_lock", IconLock, 0.f},
    {"icon_heart", IconHeart, 0.f},
    {"icon_heart_empty", IconHeartEmpty, 0.f},
    {"icon_ad", IconAd, 0.f},
    {"icon_download", IconDownload, 0.f},
    {"icon_headphones", IconHeadphones, 0.f},
    {"icon_music", IconMusic, 0.f},
    {"icon_crown", IconCrown, 0.f},
    {"icon_check", IconCheck, 0.f},
    {"icon_close", IconClose, 0.f},
    {"icon_hand", IconHand, 0.f},
    {"icon_gear", IconGear, 0.f},
    {"glow", Glow, 0.f},
    {"spark", Spark, 0.f},
    {"shadow_round", ShadowRound, kShadowBorder},
};

constexpr auto kNames = [] {
    std::array<const char*, std::size(kSprites)> names{};
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = kSprites[i].name;
    return names;
}();

} // namespace

void GameSprites::RegisterAll() {
    for (const Entry& e : kSprites)
        engine::ui::SpriteLibrary::RegisterLazy(e.name, e.draw, glm::vec4(e.border));
}

std::span<const char* const> GameSprites::Names() {
    return kNames;
}

} // namespace TernGames
