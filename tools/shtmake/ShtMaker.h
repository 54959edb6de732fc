// ShtMaker: the world build of a sample map, as the game does it for a loose map without a
// cache: the map loaded through the portal renderer (on the recording graphics backend, no
// GPU), the collision scene built from it and its collision cache written, or read back;
// and the map's glob packed from the map, its cache and companion files.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

class KQSimMAPLoader;
class SimScene;

namespace shtmake {

// A data directory's map in the portal renderer and the collision scene, for as long as it
// lives (one at a time: the renderer, the mod system and the scene exist once).
class MapWorld {
public:
    explicit MapWorld(const std::string& dataDirectory);
    ~MapWorld();
    MapWorld(const MapWorld&) = delete;
    MapWorld& operator=(const MapWorld&) = delete;

    // Loads maps/<mapName> (models and textures found below the data directory).
    bool LoadMap(const std::string& mapName);
    // The static world from the map, its cache written to shtPath: false when it cannot be.
    bool Build(const std::string& shtPath);
    // The static world from a cache of the loaded map.
    bool ReadCache(std::istream& in);
    SimScene* GetScene() const;
    const std::string& GetError() const { return mError; }

private:
    struct Parts;
    std::unique_ptr<Parts> mParts;
    std::string mError;
    // Drive d's root before the world took it, given back when the world ends: a test that
    // writes to d afterwards must not write into the data directory.
    std::string mPreviousDataRoot;
    bool mTookDataRoot = false;
};

// Packs the files (paths below dataDirectory) into a glob named by file name alone.
bool WriteMapGlob(const std::string& dataDirectory, const std::vector<std::string>& files, const std::string& globPath,
                  std::string* error);

// What a sample map's glob holds, in the order the game reads it: the textures its room
// models draw with, then the map, its cache and its destructible objects.
std::vector<std::string> SampleGlobFiles(const std::string& mapBaseName);

}  // namespace shtmake
