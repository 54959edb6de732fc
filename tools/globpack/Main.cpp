// globpack: packs the files below a directory into one glob archive.
//   globpack [--stored | --bytepair | --smaller] [--flat] [--only PATTERN]... <directory> <output.glb>
// --smaller (the default) byte-pair codes an entry only where that makes it smaller.
// --only keeps the files whose path below the directory matches one of the patterns
// ("kits/kr_*.wsf": '*' within one directory level); --flat names entries by file name.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "GlobWriter.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: globpack [--stored | --bytepair | --smaller] [--flat] [--only PATTERN]... <directory> "
                 "<output.glb>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    globpack::Packing packing = globpack::Packing::Smaller;
    std::vector<const char*> positional;
    std::vector<std::string> patterns;
    bool flat = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--flat") == 0) flat = true;
        else if (std::strcmp(argv[i], "--only") == 0) {
            if (++i >= argc) return Usage();
            patterns.emplace_back(argv[i]);
        } else if (std::strcmp(argv[i], "--stored") == 0) packing = globpack::Packing::Stored;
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
    globpack::SelectFiles(files, patterns);
    if (flat && !globpack::FlattenNames(files, &error)) {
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
