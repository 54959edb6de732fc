// globpack: packs every file below a directory into one glob archive.
//   globpack [--stored | --bytepair | --smaller] <directory> <output.glb>
// --smaller (the default) byte-pair codes an entry only where that makes it smaller.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "GlobWriter.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: globpack [--stored | --bytepair | --smaller] <directory> <output.glb>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    globpack::Packing packing = globpack::Packing::Smaller;
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stored") == 0) packing = globpack::Packing::Stored;
        else if (std::strcmp(argv[i], "--bytepair") == 0) packing = globpack::Packing::BytePair;
        else if (std::strcmp(argv[i], "--smaller") == 0) packing = globpack::Packing::Smaller;
        else if (argv[i][0] == '-' && argv[i][1] == '-') return Usage();
        else positional.push_back(argv[i]);
    }
    if (positional.size() != 2) return Usage();

    std::vector<globpack::InputFile> files;
    std::string error;
    if (!globpack::ReadDirectory(positional[0], files, &error)) {
        std::fprintf(stderr, "globpack: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(positional[1], std::ios::binary | std::ios::trunc);
    if (!out || !globpack::WriteGlob(out, files, packing)) {
        std::fprintf(stderr, "globpack: cannot write %s\n", positional[1]);
        return 1;
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "globpack: cannot write %s\n", positional[1]);
        return 1;
    }
    std::printf("globpack: %zu files into %s\n", files.size(), positional[1]);
    return 0;
}
