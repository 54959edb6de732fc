// shtmake: builds a map's static world as the game does for a loose map without a cache and
// writes its collision cache (.sht) beside it, then packs the map's glob (.glb): the map, the
// cache, its destructible objects and the textures it draws with.
// usage: shtmake <data directory> <map base name>      (data/maps/<name>.map -> .sht, .glb)
#include <cstdio>
#include <string>

#include "ShtMaker.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: shtmake <data directory> <map base name>\n");
        return 2;
    }
    const std::string data = argv[1];
    const std::string name = argv[2];
    const std::string maps = data + "/maps/" + name;
    {
        shtmake::MapWorld world(data);
        if (!world.LoadMap(name + ".map") || !world.Build(maps + ".sht")) {
            std::fprintf(stderr, "shtmake: %s\n", world.GetError().c_str());
            return 1;
        }
    }
    std::string error;
    if (!shtmake::WriteMapGlob(data, shtmake::SampleGlobFiles(name), maps + ".glb", &error)) {
        std::fprintf(stderr, "shtmake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
