// kqbconvert: converts a PNG or TGA picture into the engine's .kqb bitmap, or writes one of
// our own small pattern textures.
//   kqbconvert [--format argb8888|rgb888|rgb565|argb4444|argb1555] [--mipmaps] <in.png|in.tga> <out.kqb>
//   kqbconvert [--format ...] --mapshots <shot0> <shot1> <shot2> <shot3> <out.kqb>   (a map's 512 x 256 atlas)
//   kqbconvert [--format ...] [--mipmaps] --pattern white|checker|fontpage|clouds|cloudmask|sun|flare|scorch|nightsky|daysky|spotatten|colorremap|zoomtint|zoommask|flash|puff|streak|reticle_misc|reticle_friend|reticle_at4|hud2|threat|bulletholes|nvnoise|snow|rain|ground|gravel|rock|stone|planks|roof|crate|barrel|bark|needles|truck|gunmetal|headshot|rankicons|splash|dash_dossier|dash_quick-mission|dash_campaign|dash_kv-logo <side> <out.kqb>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "KqbConvert.h"
#include "platform/gfx/ImageDecode.h"

namespace {

// Reads a PNG or TGA picture; false with a line when it cannot.
bool ReadPicture(const char* path, kqbconvert::Picture& picture) {
    // The iterators read the buffer directly and leave the stream's state alone, so the test below
    // catches a file that did not open. An empty file passes it and reaches the decoder with a
    // size of zero.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "kqbconvert: cannot read %s\n", path);
        return false;
    }
    if (!plat::DecodeImage(bytes.data(), bytes.size(), picture.width, picture.height, picture.rgba)) {
        std::fprintf(stderr, "kqbconvert: %s is not a picture this tool reads (PNG, TGA), or too large\n", path);
        return false;
    }
    return true;
}

// Gives back 2 so that main can return it as the exit code; 1 stands for a picture that could not
// be read, converted or written.
int Usage() {
    std::fprintf(stderr,
                 "usage: kqbconvert [--format argb8888|rgb888|rgb565|argb4444|argb1555] [--mipmaps] "
                 "<in.png|in.tga> <out.kqb>\n"
                 "       kqbconvert [--format ...] --mapshots <shot0> <shot1> <shot2> <shot3> <out.kqb>\n"
                 "       kqbconvert [--format ...] [--mipmaps] --pattern white|checker|fontpage|clouds|cloudmask|sun|flare|scorch|nightsky|daysky|spotatten|colorremap|zoomtint|zoommask|flash|puff|streak|reticle_misc|reticle_friend|reticle_at4|hud2|threat|bulletholes|nvnoise|snow|rain|ground|gravel|rock|stone|planks|roof|crate|barrel|bark|needles|truck|gunmetal|headshot|rankicons|splash|dash_dossier|dash_quick-mission|dash_campaign|dash_kv-logo <side> <out.kqb>\n");
    return 2;
}

}  // namespace

// Gathers options and positional arguments in one pass, so options may stand between the file
// names, then fills rgba, width and height in one of three ways. All three meet at the same
// Convert and Save.
int main(int argc, char** argv) {
    kqbconvert::Format format = kqbconvert::Format::A8R8G8B8;
    bool mipMaps = false;
    bool pattern = false;
    bool mapShots = false;
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mipmaps") == 0) {
            mipMaps = true;
        } else if (std::strcmp(argv[i], "--pattern") == 0) {
            pattern = true;
        } else if (std::strcmp(argv[i], "--mapshots") == 0) {
            mapShots = true;
        } else if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
            // The value is taken here by moving i on, so the loop does not see it as a file name.
            // A --format that ends the command line fails the test above and gets the usage text
            // from the branch for unknown options.
            const std::string name = argv[++i];
            if (name == "argb8888") format = kqbconvert::Format::A8R8G8B8;
            else if (name == "rgb888") format = kqbconvert::Format::R8G8B8;
            else if (name == "rgb565") format = kqbconvert::Format::R5G6B5;
            else if (name == "argb4444") format = kqbconvert::Format::A4R4G4B4;
            else if (name == "argb1555") format = kqbconvert::Format::A1R5G5B5;
            else return Usage();
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            // Two dashes mark an option: -a.png, or a lone dash, is kept as a positional argument.
            return Usage();
        } else {
            positional.push_back(argv[i]);
        }
    }

    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0, height = 0;
    if (pattern && mapShots) return Usage();
    if (pattern) {
        if (positional.size() != 3) return Usage();
        // strtol gives 0 for text that does not start with a number, which the range test turns
        // away. The test runs on the long, before the cast to unsigned could turn -1 into a huge
        // width.
        const long side = std::strtol(positional[1], nullptr, 10);
        if (side < 1 || side > 4096) return Usage();
        width = static_cast<std::uint32_t>(side);
        height = kqbconvert::PatternHeight(positional[0], width);
        rgba = kqbconvert::Pattern(positional[0], width);
        // An empty buffer ends here with exit code 2, so Convert never gets one from this branch.
        if (rgba.empty()) return Usage();
    } else if (mapShots) {
        if (positional.size() != 5 || mipMaps) return Usage();
        std::vector<kqbconvert::Picture> shots(4);
        for (std::size_t k = 0; k < 4; ++k)
            if (!ReadPicture(positional[k], shots[k])) return 1;
        rgba = kqbconvert::MapShots(shots);
        width = kqbconvert::kMapShotsWidth;
        height = kqbconvert::kMapShotsHeight;
    } else {
        if (positional.size() != 2) return Usage();
        kqbconvert::Picture picture;
        if (!ReadPicture(positional[0], picture)) return 1;
        // Only the pixels are moved out; width and height stay readable in picture.
        rgba = std::move(picture.rgba);
        width = picture.width;
        height = picture.height;
    }

    KQB image;
    if (!kqbconvert::Convert(rgba, width, height, format, mipMaps, image)) {
        std::fprintf(stderr, "kqbconvert: cannot convert a %ux%u picture\n", width, height);
        return 1;
    }
    // Each branch has checked its exact argument count, so back() exists and is the output path.
    image.SetName(positional.back());
    if (!image.Save()) {
        std::fprintf(stderr, "kqbconvert: cannot write %s\n", positional.back());
        return 1;
    }
    return 0;
}
