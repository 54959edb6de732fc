// grassmake: writes the sample near-field grass of the Kessa Valley yard: the two blade
// textures, the density image, the dark map and the height file. The output is kept in
// data/ (textures in data/textures/, the grid files in data/maps/).
//   grassmake <textures directory> <maps directory>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The yard's grid: 10 x 13 cells of one unit from (8.4, -3.8); the crate stands on cells
// x 4-5, y 6-7 and grows nothing.
constexpr int kWidth = 10;
constexpr int kHeight = 13;

// A small fixed generator, so the files come out the same on every run.
struct Generator {
    std::uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

// An uncompressed Targa: 24 bits (blue, green, red) or 32 (with alpha), rows bottom-up.
// rgba holds rows top to bottom.
bool WriteTarga(const std::string& path, int width, int height, int bits, const std::vector<std::uint8_t>& rgba) {
    std::uint8_t header[18] = {};
    header[2] = 2;
    header[12] = static_cast<std::uint8_t>(width & 0xFF);
    header[13] = static_cast<std::uint8_t>(width >> 8);
    header[14] = static_cast<std::uint8_t>(height & 0xFF);
    header[15] = static_cast<std::uint8_t>(height >> 8);
    header[16] = static_cast<std::uint8_t>(bits);
    header[17] = bits == 32 ? 8 : 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    for (int y = height - 1; y >= 0 && ok; --y) {
        for (int x = 0; x < width && ok; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const std::uint8_t pixel[4] = {p[2], p[1], p[0], p[3]};
            ok = std::fwrite(pixel, 1, static_cast<std::size_t>(bits / 8), file) == static_cast<std::size_t>(bits / 8);
        }
    }
    return std::fclose(file) == 0 && ok;
}

// Blades standing on the bottom edge of a side x side picture, tapering to their tips and
// leaning a little; between them the picture is clear (alpha 0).
std::vector<std::uint8_t> Blades(int side, int count, float tallest, const float base[3], const float tip[3],
                                 std::uint32_t seed) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4, 0);
    Generator random{seed};
    for (int b = 0; b < count; ++b) {
        const float root = (0.08f + 0.84f * random.Next()) * static_cast<float>(side);
        const float height = (0.45f + 0.55f * random.Next()) * tallest * static_cast<float>(side);
        const float lean = (random.Next() - 0.5f) * 0.5f * static_cast<float>(side);
        const float width = (0.035f + 0.03f * random.Next()) * static_cast<float>(side);
        const float shade = 0.8f + 0.2f * random.Next();
        for (int y = 0; y < side; ++y) {
            const float up = static_cast<float>(side - 1 - y);
            if (up > height) continue;
            const float t = up / height;  // 0 at the root, 1 at the tip
            const float centre = root + lean * t * t;
            const float half = width * (1.0f - t) + 0.4f;
            for (int x = 0; x < side; ++x) {
                if (std::fabs(static_cast<float>(x) + 0.5f - centre) > half) continue;
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    p[c] = static_cast<std::uint8_t>(255.0f * shade * (base[c] + (tip[c] - base[c]) * t));
                }
                p[3] = 255;
            }
        }
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: grassmake <textures directory> <maps directory>\n");
        return 2;
    }
    const std::string textures = std::string(argv[1]) + "/";
    const std::string maps = std::string(argv[2]) + "/";

    const float bladeBase[3] = {0.18f, 0.34f, 0.10f}, bladeTip[3] = {0.62f, 0.78f, 0.30f};
    const float tuftBase[3] = {0.25f, 0.30f, 0.12f}, tuftTip[3] = {0.75f, 0.70f, 0.35f};
    bool ok = WriteTarga(textures + "kessa_grass_blades.tga", 64, 64, 32,
                         Blades(64, 14, 0.95f, bladeBase, bladeTip, 7u));
    ok = ok && WriteTarga(textures + "kessa_grass_tufts.tga", 64, 64, 32, Blades(64, 22, 0.6f, tuftBase, tuftTip, 11u));

    // Densities: blades (red, plane 0) thicken toward the yard's middle; tufts (green,
    // plane 1) grow in two patches; blue (plane 2) stays empty. The crate's cells are bare.
    std::vector<std::uint8_t> density(static_cast<std::size_t>(kWidth) * kHeight * 4, 255);
    std::vector<std::uint8_t> dark(density.size(), 255);
    Generator random{3u};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float dx = (static_cast<float>(x) - 4.5f) / 5.0f;
            const float dy = (static_cast<float>(y) - 6.0f) / 6.5f;
            const float middle = 1.0f - 0.6f * std::sqrt(dx * dx + dy * dy);
            float blades = 6.0f + 9.0f * middle * (0.7f + 0.3f * random.Next());
            const float patchA = std::exp(-((x - 2) * (x - 2) + (y - 3) * (y - 3)) / 4.0f);
            const float patchB = std::exp(-((x - 7) * (x - 7) + (y - 10) * (y - 10)) / 3.0f);
            float tufts = 15.0f * (patchA + patchB);
            if (x >= 4 && x <= 5 && y >= 6 && y <= 7) blades = tufts = 0.0f;
            // The image is stored with row y = 0 at the bottom: rgba row (H - 1 - y).
            std::uint8_t* p = &density[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::fmin(blades, 15.0f)) << 4;
            p[1] = static_cast<std::uint8_t>(std::fmin(tufts, 15.0f)) << 4;
            p[2] = 0;
            std::uint8_t* d = &dark[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4];
            const std::uint8_t grey = static_cast<std::uint8_t>(200.0f + 55.0f * random.Next());
            d[0] = d[1] = d[2] = grey;
        }
    }
    ok = ok && WriteTarga(maps + "kessa_yard_density.tga", kWidth, kHeight, 24, density);
    ok = ok && WriteTarga(textures + "kessa_yard_dm.tga", kWidth, kHeight, 24, dark);

    // Heights: the yard's floor is flat at 0.
    std::FILE* file = std::fopen((maps + "kessa_yard_ht.dat").c_str(), "wb");
    ok = ok && file;
    for (int i = 0; ok && i < kWidth * kHeight; ++i) {
        const float height = 0.0f;
        std::uint8_t bytes[4];
        std::memcpy(bytes, &height, 4);
        ok = std::fwrite(bytes, 1, 4, file) == 4;
    }
    if (file) ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "grassmake: could not write the files\n");
        return 1;
    }
    return 0;
}
