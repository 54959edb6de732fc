#include "KqbConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SurfacePatterns.h"

namespace kqbconvert {
namespace {

void Bits(Format format, std::uint32_t bits[4]) {
    static const std::uint32_t table[][4] = {{8, 8, 8, 8}, {8, 8, 8, 0}, {5, 6, 5, 0}, {4, 4, 4, 4}, {5, 5, 5, 1}};
    std::memcpy(bits, table[static_cast<int>(format)], sizeof(table[0]));
}

// One pixel of the format from RGBA bytes.
void Store(Format format, const std::uint8_t* p, std::uint8_t* out) {
    const std::uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
    std::uint16_t word = 0;
    switch (format) {
        case Format::A8R8G8B8:
            out[0] = p[3];
            out[1] = p[0];
            out[2] = p[1];
            out[3] = p[2];
            return;
        case Format::R8G8B8:
            std::memcpy(out, p, 3);
            return;
        case Format::R5G6B5: word = static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); break;
        case Format::A4R4G4B4:
            word = static_cast<std::uint16_t>((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
            break;
        case Format::A1R5G5B5:
            word = static_cast<std::uint16_t>((a >= 128 ? 1u : 0u) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
            break;
    }
    std::memcpy(out, &word, 2);
}

void StoreLevel(Format format, const std::vector<std::uint8_t>& rgba, std::uint32_t bytesPerPixel, std::uint8_t* out) {
    for (std::size_t i = 0; i * 4 < rgba.size(); ++i) Store(format, &rgba[i * 4], out + i * bytesPerPixel);
}

std::vector<std::uint8_t> Halve(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t w = width / 2, h = height / 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            for (std::uint32_t c = 0; c < 4; ++c) {
                auto at = [&](std::uint32_t sx, std::uint32_t sy) {
                    return static_cast<std::uint32_t>(rgba[(static_cast<std::size_t>(sy) * width + sx) * 4 + c]);
                };
                const std::uint32_t sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                          at(2 * x + 1, 2 * y + 1);
                out[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

}  // namespace

bool Convert(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height, Format format,
             bool mipMaps, KQB& image) {
    std::uint32_t bits[4];
    Bits(format, bits);
    if (rgba.size() != static_cast<std::size_t>(width) * height * 4) return false;
    if (!image.Create(width, height, bits[0], bits[1], bits[2], bits[3])) return false;
    const std::uint32_t bytesPerPixel = image.GetPixelDataSize(1, 1);
    StoreLevel(format, rgba, bytesPerPixel, image.GetPixels());
    image.GetAttributes().mMipMapCount = 0;
    image.GetAttributes().SetMipMapsEnabled(mipMaps);
    if (!mipMaps) return true;
    const std::uint32_t levels = image.AllocateMipMaps();
    std::vector<std::uint8_t> level = rgba;
    std::uint32_t w = width, h = height;
    for (std::uint32_t n = 0; n < levels; ++n) {
        level = Halve(level, w, h);
        w /= 2;
        h /= 2;
        StoreLevel(format, level, bytesPerPixel, image.GetMipMapPixels(n));
    }
    return true;
}

std::vector<std::uint8_t> MapShots(const std::vector<Picture>& shots) {
    if (shots.size() != 4) return {};
    for (const Picture& shot : shots)
        if (shot.width == 0 || shot.height == 0 || shot.rgba.size() != static_cast<std::size_t>(shot.width) * shot.height * 4)
            return {};
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(kMapShotsWidth) * kMapShotsHeight * 4, 0);
    for (std::uint32_t i = 3; i < atlas.size(); i += 4) atlas[i] = 255;
    for (std::uint32_t k = 0; k < 4; ++k) {
        const Picture& shot = shots[k];
        const std::uint32_t left = 174 * (k % 2), top = 114 * (k / 2);
        for (std::uint32_t y = 0; y < kMapShotHeight; ++y) {
            // The source rows and columns this pixel covers: at least one.
            const std::uint32_t y0 = y * shot.height / kMapShotHeight;
            const std::uint32_t y1 = std::max(y0 + 1, (y + 1) * shot.height / kMapShotHeight);
            for (std::uint32_t x = 0; x < kMapShotWidth; ++x) {
                const std::uint32_t x0 = x * shot.width / kMapShotWidth;
                const std::uint32_t x1 = std::max(x0 + 1, (x + 1) * shot.width / kMapShotWidth);
                std::uint64_t sum[3] = {};
                for (std::uint32_t sy = y0; sy < y1; ++sy)
                    for (std::uint32_t sx = x0; sx < x1; ++sx)
                        for (std::uint32_t c = 0; c < 3; ++c) sum[c] += shot.rgba[(static_cast<std::size_t>(sy) * shot.width + sx) * 4 + c];
                const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
                std::uint8_t* out = &atlas[(static_cast<std::size_t>(top + y) * kMapShotsWidth + left + x) * 4];
                for (std::uint32_t c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
            }
        }
    }
    return atlas;
}

namespace {

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround((v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v)) * 255.0f)); }

// The sky's textures: "clouds" tiles (sums of whole-period waves), pale with the cover in
// alpha; "cloudmask" lets the clouds fade out towards the dome's rim; "sun" is a soft disc
// and "flare" a halo ring, their shape in colour and alpha alike (they are drawn adding
// their colour).
void SkyTexel(const std::string& name, std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    const float tau = 6.28318530718f;
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(side);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(side);
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;  // 0 at the centre, 1 at the edge's middle
    if (name == "clouds") {
        float n = 0.0f;
        n += 0.50f * std::sin(tau * (1.0f * u + 2.0f * v) + 0.3f);
        n += 0.35f * std::sin(tau * (3.0f * u - 1.0f * v) + 1.7f);
        n += 0.25f * std::sin(tau * (2.0f * u + 5.0f * v) + 4.1f);
        n += 0.15f * std::sin(tau * (7.0f * u + 3.0f * v) + 2.2f);
        const float cover = (n + 0.2f) * 0.9f;
        p[0] = Byte(0.82f + 0.1f * n);
        p[1] = Byte(0.85f + 0.1f * n);
        p[2] = Byte(0.92f + 0.05f * n);
        p[3] = Byte(cover);
    } else if (name == "cloudmask") {
        p[0] = p[1] = p[2] = 0xFF;
        p[3] = Byte(1.0f - (r - 0.6f) / 0.4f);
    } else if (name == "sun") {
        p[0] = p[1] = p[2] = p[3] = Byte(r < 0.7f ? 1.0f : 1.0f - (r - 0.7f) / 0.3f);
    } else {
        const float ring = 1.0f - std::fabs(r - 0.6f) / 0.25f;
        const float core = 1.0f - r / 0.3f;
        p[0] = p[1] = p[2] = p[3] = Byte(ring > core ? ring * 0.6f : core);
    }
}

// A scorch mark for decals: soot, darkest at the centre, its alpha fading out raggedly
// well inside the edge, so that clamped coordinates outside the mark stay transparent.
void ScorchTexel(std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(side);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(side);
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
    const float angle = std::atan2(dy, dx);
    const float rim = 0.72f + 0.08f * std::sin(7.0f * angle) + 0.05f * std::sin(13.0f * angle + 1.3f);
    const float cover = r < rim ? 1.0f - std::pow(r / rim, 3.0f) : 0.0f;
    const float soot = 0.06f + 0.18f * (r / rim);
    p[0] = Byte(soot * 1.25f);
    p[1] = Byte(soot * 1.05f);
    p[2] = Byte(soot * 0.85f);
    p[3] = Byte(0.95f * cover);
}

// The colour-remap table: a row per grade, each column the grade of the input value
// column / (width - 1) for red, green and blue. 0 keeps the picture, 1 night vision (green,
// brightened), 2 wounded (red, darker), 3 cold and pale, 4 warm dusk, 5 dim, 6 hard
// contrast, 7 the bloom's bright pass (nothing below 0.7, then up to full).
void RemapTexel(std::uint32_t x, std::uint32_t row, std::uint32_t width, std::uint8_t* p) {
    const float v = width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 0.0f;
    float r = v, g = v, b = v;
    switch (row) {
        case 1: r = 0.15f * v; g = std::min(1.0f, 0.1f + 1.4f * v); b = 0.2f * v; break;
        case 2: r = std::min(1.0f, 0.25f + 0.9f * v); g = 0.45f * v; b = 0.4f * v; break;
        case 3: r = 0.2f + 0.6f * v; g = 0.25f + 0.65f * v; b = 0.3f + 0.7f * v; break;
        case 4: r = std::min(1.0f, 1.1f * v); g = 0.85f * v; b = 0.6f * v; break;
        case 5: r = g = b = 0.5f * v; break;
        case 6: r = g = b = std::clamp((v - 0.5f) * 1.8f + 0.5f, 0.0f, 1.0f); break;
        case 7: r = g = b = v < 0.7f ? 0.0f : (v - 0.7f) / 0.3f; break;
        default: break;
    }
    p[0] = Byte(r);
    p[1] = Byte(g);
    p[2] = Byte(b);
    p[3] = 0xFF;
}

// The zoom blur's two textures: the tint, near white with a cool cast that darkens toward
// the rim, and the mask, whose alpha lets the blur in away from the centre.
void ZoomTexel(const std::string& name, std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    const float half = 0.5f * static_cast<float>(side);
    const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
    const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / 1.4142f);
    if (name == "zoomtint") {
        const float shade = 1.0f - 0.35f * r * r;
        p[0] = Byte(0.9f * shade);
        p[1] = Byte(0.95f * shade);
        p[2] = Byte(shade);
        p[3] = 0xFF;
    } else {
        p[0] = p[1] = p[2] = 0xFF;
        p[3] = Byte(std::clamp((r - 0.15f) / 0.6f, 0.0f, 1.0f));
    }
}

// The spot lights' attenuation map: full light on the cone's axis, smoothly down to none at
// the cone's edge (the picture's inscribed circle) and beyond.
void SpotTexel(std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    const float half = 0.5f * static_cast<float>(side);
    const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
    const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
    p[0] = p[1] = p[2] = Byte(t * t * (3.0f - 2.0f * t));
    p[3] = 0xFF;
}

// A night sky for sky boxes: deep blue, lighter towards the bottom edge (the horizon), with
// a sparse scatter of stars placed by a hash of the texel.
void NightSkyTexel(std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(side);
    std::uint32_t h = (x * 73856093u) ^ (y * 19349663u);
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    h ^= h >> 15;
    const float star = (h % 97u) == 0 ? 0.5f + static_cast<float>((h >> 8) % 50u) / 100.0f : 0.0f;
    p[0] = Byte(0.03f + 0.05f * v + star);
    p[1] = Byte(0.05f + 0.07f * v + star);
    p[2] = Byte(0.12f + 0.12f * v + star);
    p[3] = 0xFF;
}

// A clear day for sky boxes: deep blue overhead (the top edge), paling to a hazy white-blue
// at the horizon (the bottom edge).
void DaySkyTexel(std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(side);
    const float haze = v * v;
    const float grain = static_cast<float>(((x * 7u + y * 13u) % 5u)) / 400.0f;
    p[0] = Byte(0.30f + 0.45f * haze + grain);
    p[1] = Byte(0.48f + 0.35f * haze + grain);
    p[2] = Byte(0.78f + 0.15f * haze + grain);
    p[3] = 0xFF;
}

// The shell's pictures: "splash" the start-up picture (a dark field with the game's ring
// emblem and a bar beneath it), and the dashboard's "dash_dossier" (a folder), "dash_quick-
// mission" (a chevron), "dash_campaign" (a five-pointed star) and "dash_kv-logo" (the ring),
// each a light emblem on a dark olive field with a thin frame.
void ShellTexel(const std::string& name, std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(side);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(side);
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    bool emblem = false;
    if (name == "splash" || name == "dash_kv-logo") {
        emblem = (r > 0.22f && r < 0.3f) || (std::fabs(dx) < 0.03f && std::fabs(dy) < 0.2f) ||
                 (name == "splash" && v > 0.82f && v < 0.86f && std::fabs(dx) < 0.3f);
    } else if (name == "dash_dossier") {
        const bool body = std::fabs(dx) < 0.3f && dy > -0.18f && dy < 0.22f;
        const bool tab = dx > -0.3f && dx < -0.05f && dy > -0.25f && dy <= -0.18f;
        emblem = body || tab;
    } else if (name == "dash_quick-mission") {
        const float t = std::fabs(dy);
        emblem = dx > -0.25f + t && dx < -0.05f + t && t < 0.25f;
    } else if (name == "dash_campaign") {
        const float angle = std::atan2(dy, dx);
        const float spike = std::cos(5.0f * (angle + 1.5707964f));
        emblem = r < 0.12f + 0.16f * std::max(spike, 0.0f);
    }
    const bool frame = u < 0.03f || u > 0.97f || v < 0.03f || v > 0.97f;
    const float shade = 0.16f + 0.06f * (1.0f - v);
    p[0] = Byte(emblem || frame ? 0.85f : shade);
    p[1] = Byte(emblem || frame ? 0.82f : shade + 0.04f);
    p[2] = Byte(emblem || frame ? 0.62f : shade * 0.6f);
    p[3] = 0xFF;
}

// The reticule's pictures, white in alpha (the reticule colours them). "reticle_misc" (256):
// the rifle's centre ring at texels (0, 0)-(16, 16) and its pip, a bar at (16, 0)-(24, 2), the
// outlined frames of the items without a gun reticule at their fixed rectangles, and the action
// panel's ring quarters and icons; "reticle_
// friend" (16): a diamond in the 12 x 14 texels of its corner; "reticle_at4" (64): the
// launcher's two sight pictures, a cross with a gap, in u 0.5-0.75 and 0.75-1 of the top half.
void ReticleTexel(const std::string& name, std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    p[0] = p[1] = p[2] = 0xFF;
    bool on = false;
    const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
    if (name == "reticle_misc") {
        const float r = std::sqrt((fx - 8.0f) * (fx - 8.0f) + (fy - 8.0f) * (fy - 8.0f));
        if (x < 16 && y < 16) on = (r >= 5.0f && r <= 6.5f) || r <= 1.2f;
        else if (x >= 16 && x < 24 && y < 2) on = true;
        // Left, top, right, bottom (exclusive) of the fixed pictures: placing, thrown, the
        // hand-held kinds 0, 1 and 2.
        const std::uint32_t frames[5][4] = {{0, 76, 30, 94}, {84, 93, 98, 107}, {31, 76, 61, 94}, {0, 57, 30, 75},
                                            {31, 57, 61, 75}};
        for (const auto& f : frames) {
            const bool inside = x >= f[0] && x < f[2] && y >= f[1] && y < f[3];
            const bool edge = x == f[0] || x + 1 == f[2] || y == f[1] || y + 1 == f[3];
            if (inside && edge) on = true;
        }
        // The action panel's ring: a top-left quarter of a ring (its centre at the picture's
        // bottom-right corner) for fill levels 0 to 4, filled clockwise from nine o'clock, the
        // rest a faint track; 54 x 54 texels each.
        const std::uint32_t levels[5][2] = {{0, 190}, {56, 190}, {112, 190}, {124, 130}, {180, 130}};
        for (std::uint32_t level = 0; level < 5; ++level) {
            const std::uint32_t lx = levels[level][0], ly = levels[level][1];
            if (x < lx || x >= lx + 54 || y < ly || y >= ly + 54) continue;
            const float dx = static_cast<float>(lx + 54) - fx, dy = static_cast<float>(ly + 54) - fy;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r < 38.0f || r > 52.0f) continue;
            const float turned = std::atan2(dy, dx) / 1.5707964f;
            p[3] = turned <= static_cast<float>(level) / 4.0f && level > 0 ? 0xFF : 0x50;
            return;
        }
        // The action icons, 60 x 36 texels (the last of kind 10's 60 x 60): a frame round a bar
        // for each kind's number, modulo four, or a cross for the supply point (kind 13), where
        // no reticule picture lies.
        const std::uint32_t icons[14][2] = {{0, 38},   {0, 76},   {0, 114},  {62, 38},  {62, 76}, {62, 114}, {62, 152},
                                            {62, 0},   {124, 38}, {124, 76}, {0, 0},    {186, 0}, {186, 38}, {186, 76}};
        for (std::uint32_t kind = 0; kind < 14 && !on; ++kind) {
            const std::uint32_t ix = icons[kind][0], iy = icons[kind][1], ih = kind == 10 ? 60 : 36;
            if (x < ix || x >= ix + 60 || y < iy || y >= iy + ih || (x < 64 && y < 18) || (x < 64 && y >= 57 && y < 94) ||
                (x >= 84 && x < 98 && y >= 93 && y < 107))
                continue;
            const std::uint32_t u = x - ix, v = y - iy;
            const bool frame = (u == 4 || u == 55) && v >= 4 && v < ih - 4 ? true : (v == 4 || v == ih - 5) && u >= 4 && u < 56;
            bool mark = false;
            if (kind == 13) mark = (u >= 27 && u < 33 && v >= 8 && v < ih - 8) || (v >= ih / 2 - 3 && v < ih / 2 + 3 && u >= 14 && u < 46);
            else mark = v >= 10 && v < ih - 10 && u >= 12 && (u - 12) % 10 < 5 && (u - 12) / 10 <= kind % 4;
            on = frame || mark;
        }
    } else if (name == "reticle_friend") {
        const float d = std::fabs(fx - 6.0f) / 6.0f + std::fabs(fy - 7.0f) / 7.0f;
        on = x < 12 && y < 14 && d >= 0.75f && d <= 1.0f;
    } else {
        const float u = fx / static_cast<float>(side), v = fy / static_cast<float>(side);
        if (v < 0.5f && u >= 0.5f) {
            const float cu = u < 0.75f ? 0.625f : 0.875f;
            const float du = std::fabs(u - cu) * static_cast<float>(side), dv = std::fabs(v - 0.25f) * static_cast<float>(side);
            on = (du < 1.0f && dv > 2.0f && dv < 12.0f) || (dv < 1.0f && du > 2.0f && du < 7.0f);
        }
    }
    p[3] = on ? 0xFF : 0;
}

// The HUD's pictures (256), white or tinted in colour and shaped in alpha; the panels tint
// them by their colour ids. "hud2": the radar's disc (0, 0)-(49, 49), its ring with range
// circle and cross (49, 0)-(98, 49), the ripple's ring (0, 49)-(49, 98), the pulse's soft
// disc (49, 49)-(98, 98) (each drawn twice its size), three noise frames (100, 0)-(132, 32),
// (50, 152)-(82, 184) and (50, 186)-(82, 218), the north mark (100, 34)-(108, 42), a solid
// block for the squad box's bar (109, 34)-(115, 42), the
// objective's diamond (70, 131)-(78, 139), the medic's cross (80, 131)-(88, 139), the own
// marker (90, 131)-(98, 139), the contact's dot (70, 141)-(76, 147), the vehicle's square
// (80, 141)-(88, 149), the mate's arrow (90, 141)-(96, 150), the friend marker (49, 131)-(69,
// 151), the objective bracket (232, 0)-(256, 24), the observer's three icons 48 x 34 at
// (0, 131), (0, 166), (0, 201) and the action menu's right wedge in two halves, (136, 46)-
// (184, 86) above the middle line and (188, 46)-(236, 86) below it, and the weapon panel's
// face, side, base, digits, bullets and health light and the manipulation icons (the
// rectangles of their branches). "threat": the threat mark, a soft-edged bar in (0, 0)-(192, 144).
float TexelNoise(std::uint32_t x, std::uint32_t y, std::uint32_t seed);

// Whether texel (u, v) of a w x h cell lies on one of the lit segments of a digit (10 the
// dash, the middle segment alone): top, upper right, lower right, bottom, lower left, upper
// left, middle.
bool SegmentTexel(std::int32_t digit, std::uint32_t u, std::uint32_t v, std::uint32_t w, std::uint32_t h) {
    static constexpr std::uint8_t kSegments[11] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x40};
    if (digit < 0 || digit > 10) return false;
    const std::uint32_t m = 2, t = w > 16 ? 3 : 2;
    const std::uint32_t left = m, right = w - m, top = m, bottom = h - m, middle = h / 2;
    const bool inX = u >= left + t && u < right - t, inUpper = v >= top && v < middle, inLower = v >= middle && v < bottom;
    const bool lit[7] = {inX && v >= top && v < top + t,
                         u >= right - t && u < right && inUpper,
                         u >= right - t && u < right && inLower,
                         inX && v >= bottom - t && v < bottom,
                         u >= left && u < left + t && inLower,
                         u >= left && u < left + t && inUpper,
                         inX && v + t / 2 >= middle && v < middle + (t + 1) / 2};
    for (std::uint32_t s = 0; s < 7; ++s)
        if (lit[s] && (kSegments[digit] >> s & 1u)) return true;
    return false;
}

void HudTexel(const std::string& name, std::uint32_t x, std::uint32_t y, std::uint8_t* p) {
    p[0] = p[1] = p[2] = 0xFF;
    float alpha = 0.0f;
    const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
    auto in = [&](std::uint32_t l, std::uint32_t t, std::uint32_t r, std::uint32_t b) {
        return x >= l && x < r && y >= t && y < b;
    };
    auto radius = [&](float cx, float cy) { return std::sqrt((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy)); };
    if (name == "threat") {
        if (in(0, 0, 192, 144)) {
            const float u = fx / 192.0f, v = fy / 144.0f;
            const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
            alpha = std::clamp(edge * 8.0f, 0.0f, 1.0f);
        }
        p[3] = Byte(alpha);
        return;
    }
    if (in(0, 0, 49, 49)) {
        const float r = radius(24.5f, 24.5f);
        p[0] = Byte(0.1f), p[1] = Byte(0.16f), p[2] = Byte(0.12f);
        alpha = r <= 24.5f ? 0.6f : 0.0f;
    } else if (in(49, 0, 98, 49)) {
        const float r = radius(73.5f, 24.5f);
        p[0] = Byte(0.6f), p[1] = Byte(0.8f), p[2] = Byte(0.6f);
        if (r >= 23.0f && r <= 24.5f) alpha = 1.0f;
        else if (std::fabs(r - 12.0f) < 0.6f) alpha = 0.45f;
        else if (r < 23.0f && (std::fabs(fx - 73.5f) < 0.5f || std::fabs(fy - 24.5f) < 0.5f)) alpha = 0.3f;
    } else if (in(0, 49, 49, 98)) {
        const float r = radius(24.5f, 73.5f);
        alpha = r >= 21.5f && r <= 24.5f ? 0.8f : 0.0f;
    } else if (in(49, 49, 98, 98)) {
        const float r = radius(73.5f, 73.5f);
        alpha = std::clamp(1.0f - r / 24.5f, 0.0f, 1.0f) * 0.7f;
    } else if (in(100, 0, 132, 32) || in(50, 152, 82, 184) || in(50, 186, 82, 218)) {
        alpha = TexelNoise(x, y, 7u) > 0.93f ? 0.35f : 0.0f;
    } else if (in(109, 34, 115, 42)) {
        alpha = 1.0f;
    } else if (in(100, 34, 108, 42)) {
        // A wedge pointing up.
        const float dx = std::fabs(fx - 104.0f), row = fy - 34.0f;
        alpha = dx <= row * 0.5f ? 1.0f : 0.0f;
    } else if (in(70, 131, 78, 139)) {
        alpha = std::fabs(fx - 74.0f) + std::fabs(fy - 135.0f) <= 4.0f ? 1.0f : 0.0f;
    } else if (in(80, 131, 88, 139)) {
        alpha = std::fabs(fx - 84.0f) < 1.5f || std::fabs(fy - 135.0f) < 1.5f ? 1.0f : 0.0f;
    } else if (in(90, 131, 98, 139)) {
        alpha = radius(94.0f, 135.0f) <= 4.0f ? 1.0f : 0.0f;
    } else if (in(70, 141, 76, 147)) {
        alpha = radius(73.0f, 144.0f) <= 3.0f ? 1.0f : 0.0f;
    } else if (in(80, 141, 88, 149)) {
        alpha = x == 80 || x == 87 || y == 141 || y == 148 ? 1.0f : 0.0f;
    } else if (in(90, 141, 96, 150)) {
        // An arrow pointing up: the wedge over the shaft.
        const float dx = std::fabs(fx - 93.0f), row = fy - 141.0f;
        alpha = (row < 5.0f && dx <= row * 0.6f + 0.5f) || (row >= 5.0f && dx < 1.0f) ? 1.0f : 0.0f;
    } else if (in(49, 131, 69, 151)) {
        // The friend marker: a wedge pointing left, which its quads' exchanged corners turn
        // to point down.
        const float dy = std::fabs(fy - 141.0f), column = fx - 49.0f;
        alpha = dy <= column * 0.5f ? 1.0f : 0.0f;
    } else if (in(232, 0, 256, 24)) {
        alpha = (x < 235 || y < 3) ? 1.0f : 0.0f;
    } else if (in(136, 46, 184, 86) || in(188, 46, 236, 86)) {
        // The action menu's right wedge, its upper and its lower half: u from the menu's
        // centre outwards, v from the middle line; a lighter rim round a see-through fill.
        const bool upper = x < 184;
        const float u = fx - (upper ? 136.0f : 188.0f), v = upper ? 86.0f - fy : fy - 46.0f;
        const float reach = (u - 6.0f) * 0.8f;
        if (u >= 6.0f && v <= reach) alpha = v > reach - 1.5f || u > 46.0f || u < 7.5f ? 1.0f : 0.55f;
    } else if (in(140, 212, 256, 254)) {
        // The weapon panel's face (140, 212)-(211, 238), side (211, 212)-(255, 239) and base
        // (140, 239)-(255, 254): a dark fill inside a lighter rim (the side's light, behind
        // the spare rounds' black digits); its flat fills sample the face's inside.
        const bool face = x < 211 && y < 238, side = x >= 211 && y < 239;
        bool rim = false;
        if (face) rim = x == 140 || x == 210 || y == 212 || y == 237;
        else if (side) rim = x == 211 || x == 254 || y == 212 || y == 238;
        else rim = y >= 239 && (x == 140 || x == 254 || y == 239 || y == 253);
        if (face || side || y >= 239) {
            if (rim) p[0] = Byte(0.6f), p[1] = Byte(0.8f), p[2] = Byte(0.6f);
            else if (side) p[0] = Byte(0.55f), p[1] = Byte(0.7f), p[2] = Byte(0.55f);
            else p[0] = Byte(0.1f), p[1] = Byte(0.16f), p[2] = Byte(0.12f);
            alpha = rim ? 1.0f : side ? 0.85f : 0.7f;
        }
    } else if (in(137, 100, 256, 145) || in(116, 45, 130, 174) || in(101, 162, 115, 174)) {
        // The weapon panel's digits, white segments the panel tints: large ones 23 x 22 (1 to
        // 5 along y 100, 6 to 9 and 0 along y 123), small ones 14 x 12 down x 116 (1 to 9 from
        // y 45, 0 at y 162) and the dash (101, 162).
        std::int32_t digit = -1;
        std::uint32_t u = 0, v = 0, w = 23, h = 22;
        if (x >= 137) {
            const std::uint32_t column = (x - 137) / 24, row = (y - 100) / 23;
            u = (x - 137) % 24, v = (y - 100) % 23;
            if (column < 5 && row < 2 && u < 23 && v < 22) digit = row == 0 ? static_cast<std::int32_t>(column) + 1 : column == 4 ? 0 : static_cast<std::int32_t>(column) + 6;
        } else {
            w = 14, h = 12;
            u = x >= 116 ? x - 116 : x - 101;
            if (x < 116) {
                v = y - 162, digit = 10;
            } else if (y >= 162) {
                v = y - 162, digit = 0;
            } else if ((y - 45) % 13 < 12) {
                v = (y - 45) % 13, digit = static_cast<std::int32_t>((y - 45) / 13) + 1;
            }
        }
        alpha = digit >= 0 && SegmentTexel(digit, u, v, w, h) ? 1.0f : 0.0f;
    } else if (in(0, 100, 100, 120)) {
        // The manipulation icons, 20 x 20 along y 100: a ring (any handling), the ledge's
        // arrow up, the swap's two arrows, a sight's cross hairs (a gun to man) and the
        // medic's cross.
        const std::uint32_t icon = x / 20;
        const float u = fx - static_cast<float>(icon * 20) - 10.0f, v = fy - 110.0f;
        const float r = std::sqrt(u * u + v * v);
        bool on = false;
        if (icon == 0) on = r >= 6.0f && r <= 8.5f;
        else if (icon == 1) on = (v < 0.0f && v > -8.0f && std::fabs(u) <= (v + 8.0f) * 0.9f + 0.5f) || (v >= 0.0f && v < 8.0f && std::fabs(u) < 2.0f);
        else if (icon == 2) on = (std::fabs(v + 4.0f) < 1.5f && std::fabs(u) < 7.0f) || (std::fabs(v - 4.0f) < 1.5f && std::fabs(u) < 7.0f) || (u > 3.0f && std::fabs(v + 4.0f) <= 8.0f - u && u < 8.0f) || (u < -3.0f && std::fabs(v - 4.0f) <= 8.0f + u && u > -8.0f);
        else if (icon == 3) on = (r >= 6.0f && r <= 7.5f) || (std::fabs(u) < 1.0f && std::fabs(v) < 9.0f) || (std::fabs(v) < 1.0f && std::fabs(u) < 9.0f);
        else on = (std::fabs(u) < 2.5f && std::fabs(v) < 8.0f) || (std::fabs(v) < 2.5f && std::fabs(u) < 8.0f);
        alpha = on ? 1.0f : 0.0f;
    } else if (in(1, 124, 10, 130) || in(14, 124, 23, 130)) {
        // The fire-mode bullet, empty (an outline) and full, its tip to the right.
        const std::uint32_t u = x < 14 ? x - 1 : x - 14, v = y - 124;
        const bool tip = u >= 6 && (v == 0 || v == 5);
        const bool outline = !tip && (u == 0 || u == 8 || v == 0 || v == 5);
        alpha = x < 14 ? (outline ? 1.0f : 0.0f) : (tip ? 0.0f : 1.0f);
    } else if (in(97, 240, 136, 254) || in(114, 231, 135, 239)) {
        // The health light, white for the panel's colour of the soldier's state.
        const bool large = y >= 240;
        const std::uint32_t l = large ? 97 : 114, t = large ? 240 : 231, r = large ? 135 : 134, b = large ? 253 : 238;
        alpha = x > l && x < r && y > t && y < b ? 1.0f : 0.5f;
    } else if (x < 48 && y >= 131 && y < 235 && (y - 131) % 35 < 34) {
        // The observer icons: a frame with one, two or three bars.
        const std::uint32_t icon = (y - 131) / 35, iy = (y - 131) % 35;
        const bool frame = x == 0 || x == 47 || iy == 0 || iy == 33;
        const bool bar = iy >= 8 && iy < 26 && x >= 8 && (x - 8) % 12 < 6 && (x - 8) / 12 <= icon;
        alpha = frame || bar ? 1.0f : 0.0f;
    }
    p[3] = Byte(alpha);
}

// The effects' textures, their shape in alpha: "flash" a hot star of four rays round a bright
// core (muzzle flashes), "streak" a tracer's glow, bright along the middle row and fading to
// either side and towards the tail (u = 1), both near white (the effects key the colour by
// multiplying); "puff" a soft round blot with a ragged edge (smoke and dust), black, since
// the particles' program adds the particle's colour to the texture's.
void EffectTexel(const std::string& name, std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(side);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(side);
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
    float alpha = 0.0f;
    if (name == "flash") {
        const float core = std::clamp(1.0f - r / 0.45f, 0.0f, 1.0f);
        const float rays = std::clamp(1.0f - std::min(std::fabs(dx), std::fabs(dy)) * 14.0f, 0.0f, 1.0f) *
                           std::clamp(1.0f - r, 0.0f, 1.0f);
        alpha = std::max(core * core * (3.0f - 2.0f * core), rays);
        p[0] = 0xFF;
        p[1] = Byte(0.85f + 0.15f * core);
        p[2] = Byte(0.55f + 0.45f * core);
    } else if (name == "puff") {
        const float angle = std::atan2(dy, dx);
        const float rim = 0.85f + 0.06f * std::sin(5.0f * angle) + 0.04f * std::sin(11.0f * angle + 0.7f);
        const float t = std::clamp(1.0f - r / rim, 0.0f, 1.0f);
        alpha = t * t * (3.0f - 2.0f * t);
        p[0] = p[1] = p[2] = 0;
    } else {
        const float across = std::clamp(1.0f - std::fabs(dy) * 2.0f, 0.0f, 1.0f);
        const float along = std::clamp(1.2f - u, 0.0f, 1.0f);
        alpha = across * across * along;
        p[0] = p[1] = 0xFF;
        p[2] = Byte(0.7f + 0.3f * across);
    }
    p[3] = Byte(alpha);
}

// A texel's own pseudo-random value in [0, 1), from a hash of its place and a seed.
float TexelNoise(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u);
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFu) / 65536.0f;
}

// The bullet holes' atlas, four images in a 2 x 2 grid: white round a dark hole (the holes
// multiply the frame, so white leaves it as it was); top left rock (a ragged chipped rim),
// top right wood (splinters along the grain), bottom left metal (a clean hole, a bright
// dented rim), bottom right glass (cracks running out).
void BulletholeTexel(std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    const std::uint32_t half = side / 2 ? side / 2 : 1;
    const std::uint32_t image = (y >= half ? 2u : 0u) + (x >= half ? 1u : 0u);
    const float u = (static_cast<float>(x % half) + 0.5f) / static_cast<float>(half);
    const float v = (static_cast<float>(y % half) + 0.5f) / static_cast<float>(half);
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
    const float angle = std::atan2(dy, dx);
    float shade = 1.0f;
    switch (image) {
        case 0: {
            const float rim = 0.55f + 0.12f * std::sin(5.0f * angle) + 0.08f * std::sin(9.0f * angle + 1.1f);
            shade = r < 0.22f ? 0.05f : (r < rim ? 0.45f + 0.35f * TexelNoise(x, y, 1) : 1.0f);
            break;
        }
        case 1: {
            const bool splinter = std::fabs(dx) < 0.06f + 0.05f * TexelNoise(x / 2, 0, 2) && std::fabs(dy) < 0.42f;
            shade = r < 0.2f ? 0.05f : (splinter || r < 0.32f ? 0.5f : 1.0f);
            break;
        }
        case 2: shade = r < 0.18f ? 0.02f : (r < 0.3f ? 1.0f - 0.4f * (0.3f - r) / 0.12f : 1.0f); break;
        default: {
            const bool crack = std::fabs(std::sin(6.0f * angle + 0.4f)) < 0.06f && r < 0.95f;
            shade = r < 0.15f ? 0.1f : (crack || r < 0.24f ? 0.4f : 1.0f);
            break;
        }
    }
    p[0] = p[1] = p[2] = Byte(shade);
    p[3] = 0xFF;
}

// The weather's and night vision's textures: "nvnoise" light grey grain, every texel its own
// value (the noise multiplies the frame), "snow" a soft white flake, "rain" a pale streak, brightest along the middle column
// (the streak's quads run along the texture's v).
void WeatherTexel(const std::string& name, std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(side);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(side);
    if (name == "nvnoise") {
        const float n = TexelNoise(x, y, 3);
        p[0] = p[1] = p[2] = Byte(0.62f + 0.38f * n);
        p[3] = 0xFF;
        return;
    }
    if (name == "snow") {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) * 2.0f, 0.0f, 1.0f);
        p[0] = p[1] = p[2] = 0xFF;
        p[3] = Byte(t * t * (3.0f - 2.0f * t));
        return;
    }
    const float across = std::clamp(1.0f - std::fabs(u - 0.5f) * 2.0f, 0.0f, 1.0f);
    const float along = std::clamp(std::sin(3.14159265f * v), 0.0f, 1.0f);
    p[0] = Byte(0.75f);
    p[1] = Byte(0.8f);
    p[2] = Byte(0.9f);
    p[3] = Byte(0.8f * across * across * along);
}

// "headshot": a soldier's head and shoulders in a helmet on a dark backdrop, the command
// map's picture of a teammate (the box tints it with his health's colour).
void HeadShotTexel(std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(side);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(side);
    const auto inside = [&](float cx, float cy, float rx, float ry) {
        const float dx = (u - cx) / rx, dy = (v - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    float r = 0.16f, g = 0.18f, b = 0.16f;
    const auto paint = [&](float pr, float pg, float pb) { r = pr, g = pg, b = pb; };
    if (inside(0.5f, 1.05f, 0.48f, 0.3f)) paint(0.26f, 0.34f, 0.2f);
    if (v > 0.6f && v < 0.84f && std::fabs(u - 0.5f) < 0.11f) paint(0.72f, 0.55f, 0.42f);
    if (inside(0.5f, 0.5f, 0.21f, 0.26f)) paint(0.86f, 0.66f, 0.5f);
    if (inside(0.42f, 0.52f, 0.035f, 0.03f) || inside(0.58f, 0.52f, 0.035f, 0.03f)) paint(0.1f, 0.08f, 0.06f);
    if (v < 0.43f && inside(0.5f, 0.4f, 0.28f, 0.25f)) paint(0.3f, 0.38f, 0.22f);
    p[0] = Byte(r);
    p[1] = Byte(g);
    p[2] = Byte(b);
    p[3] = 0xFF;
}

// "rankicons": the team roster's rank marks, white in alpha (the row tints them): a five-pointed
// star, the General's, in the top-left 16 x 16 texels, two chevrons, a Captain's, in the 16 x 16
// beside it; the rest clear.
void RankIconTexel(std::uint32_t x, std::uint32_t y, std::uint8_t* p) {
    p[0] = p[1] = p[2] = 0xFF;
    p[3] = 0;
    if (y >= 16 || x >= 32) return;
    const float fx = static_cast<float>(x % 16) + 0.5f, fy = static_cast<float>(y) + 0.5f;
    bool on = false;
    if (x < 16) {
        // The star's ten corners round the centre, the first at the top; inside by the crossings.
        float vx[10], vy[10];
        for (int i = 0; i < 10; ++i) {
            const float a = static_cast<float>(i) * 0.6283185f - 1.5707964f;
            const float r = i % 2 ? 3.0f : 7.5f;
            vx[i] = 8.0f + r * std::cos(a);
            vy[i] = 8.5f + r * std::sin(a);
        }
        for (int i = 0, j = 9; i < 10; j = i++)
            if ((vy[i] > fy) != (vy[j] > fy) && fx < (vx[j] - vx[i]) * (fy - vy[i]) / (vy[j] - vy[i]) + vx[i]) on = !on;
    } else {
        // Two chevrons pointing up, three texels thick.
        for (float top : {2.0f, 8.0f}) {
            const float d = fy - top - std::fabs(fx - 8.0f) * 0.75f;
            if (d >= 0.0f && d < 3.0f && std::fabs(fx - 8.0f) < 7.0f) on = true;
        }
    }
    if (on) p[3] = 0xFF;
}

}  // namespace

std::uint32_t PatternHeight(const std::string& name, std::uint32_t side) { return name == "colorremap" ? 8 : side; }

std::vector<std::uint8_t> Pattern(const std::string& name, std::uint32_t side) {
    const std::uint32_t height = PatternHeight(name, side);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            if (name == "white") {
                std::memset(p, 0xFF, 4);
            } else if (name == "checker") {
                const std::uint8_t v = ((x / 8 + y / 8) % 2) ? 0xFF : 0x80;
                p[0] = p[1] = p[2] = v;
                p[3] = 0xFF;
            } else if (name == "fontpage") {
                // A 16 x 16 grid of cells, each with a hollow box standing in for a glyph.
                const std::uint32_t cell = side / 16 ? side / 16 : 1;
                const std::uint32_t cx = x % cell, cy = y % cell;
                const bool edge = cell >= 4 && (cx == 1 || cx == cell - 2 || cy == 1 || cy == cell - 2) &&
                                  cx >= 1 && cx <= cell - 2 && cy >= 1 && cy <= cell - 2;
                p[0] = p[1] = p[2] = 0xFF;
                p[3] = edge ? 0xFF : 0;
            } else if (name == "clouds" || name == "cloudmask" || name == "sun" || name == "flare") {
                SkyTexel(name, x, y, side, p);
            } else if (name == "scorch") {
                ScorchTexel(x, y, side, p);
            } else if (name == "spotatten") {
                SpotTexel(x, y, side, p);
            } else if (name == "colorremap") {
                RemapTexel(x, y, side, p);
            } else if (name == "zoomtint" || name == "zoommask") {
                ZoomTexel(name, x, y, side, p);
            } else if (name == "nightsky") {
                NightSkyTexel(x, y, side, p);
            } else if (name == "daysky") {
                DaySkyTexel(x, y, side, p);
            } else if (IsSurfacePattern(name)) {
                SurfaceTexel(name, x, y, side, p);
            } else if (name == "bulletholes") {
                BulletholeTexel(x, y, side, p);
            } else if (name == "nvnoise" || name == "snow" || name == "rain") {
                WeatherTexel(name, x, y, side, p);
            } else if (name == "reticle_misc" || name == "reticle_friend" || name == "reticle_at4") {
                ReticleTexel(name, x, y, side, p);
            } else if (name == "hud2" || name == "threat") {
                HudTexel(name, x, y, p);
            } else if (name == "headshot") {
                HeadShotTexel(x, y, side, p);
            } else if (name == "rankicons") {
                RankIconTexel(x, y, p);
            } else if (name == "flash" || name == "puff" || name == "streak") {
                EffectTexel(name, x, y, side, p);
            } else if (name == "splash" || name == "dash_dossier" || name == "dash_quick-mission" ||
                       name == "dash_campaign" || name == "dash_kv-logo") {
                ShellTexel(name, x, y, side, p);
            } else {
                return {};
            }
        }
    }
    return rgba;
}

}  // namespace kqbconvert
