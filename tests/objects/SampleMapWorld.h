// The sample map's static world for the objects' tests: kessa_valley with its models and
// textures from data/, its collision world read from the cache the map tools wrote.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "ShtMaker.h"
#include "support/TestEnvironment.h"

namespace objects_test {

inline std::string SampleDataDir() { return tavrin::test::SourceDir() + "/data"; }

// The world, or null with the reason in error.
inline std::unique_ptr<shtmake::MapWorld> LoadSampleMapWorld(std::string& error) {
    auto world = std::make_unique<shtmake::MapWorld>(SampleDataDir());
    std::ifstream cache(SampleDataDir() + "/maps/kessa_valley.sht", std::ios::binary);
    if (!world->LoadMap("kessa_valley.map") || !world->ReadCache(cache)) {
        error = world->GetError();
        return nullptr;
    }
    return world;
}

}  // namespace objects_test
