// ISimMapLoadSteps: the steps of a map load that reach the portal renderer and the collision
// scene: the scene environment, the map from a file or a glob member, the collision cache
// read or rebuilt, the sky and near field. The simulation manager drives them in order; a
// test installs its own.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>

#include "core/text/KQString.h"

class KQSimMAPLoader;
class PortalRenderer;

class ISimMapLoadSteps {
public:
    virtual ~ISimMapLoadSteps() = default;

    // A map load begins: the map the renderer shows until now (the start map's fixed view,
    // or the last mission's) goes, with the textures only it held, so that the new map's
    // scene is its own rather than drawn and lit together with the old one.
    virtual void BeginMapLoad() {}
    virtual void LoadSceneEnvironment(const KQString& path) = 0;
    // A texture member of the map's glob, kept until the mission ends (ReleaseTextures).
    virtual bool LoadTexture(const KQString& name, std::istream& in) = 0;
    virtual void ReleaseTextures() {}
    // The map through the renderer and the simulation's map reader, which builds the
    // collision scene (destroyed again on failure).
    virtual bool LoadMap(const KQString& path) = 0;
    virtual bool LoadMapFromStream(const KQString& path, std::istream& in) = 0;
    // The collision cache of the loaded map: read from a stream, or built from the map and
    // written to the path.
    virtual bool ReadCollisionCache(std::istream& in) = 0;
    virtual bool BuildCollisionCache(const KQString& path) = 0;
    // The map's part of the load is over (read or failed): what it held is let go.
    virtual void EndMapLoad() {}
    virtual void CreateSky() = 0;
    virtual void LoadNearField() = 0;
};

// The game's steps: the portal renderer, the simulation's map reader and the collision scene
// (its cache read, or its build from the map with the cache written beside the map).
class SimMapLoadSteps : public ISimMapLoadSteps {
public:
    SimMapLoadSteps();
    ~SimMapLoadSteps() override;
    void BeginMapLoad() override;
    void LoadSceneEnvironment(const KQString& path) override;
    // Read into the renderer's surfaces, where the map's materials find them by name; false,
    // with a log line, when there is no renderer or the texture does not load.
    bool LoadTexture(const KQString& name, std::istream& in) override;
    void ReleaseTextures() override;
    std::size_t GetTextureCount() const;
    bool LoadMap(const KQString& path) override;
    bool LoadMapFromStream(const KQString& path, std::istream& in) override;
    bool ReadCollisionCache(std::istream& in) override;
    bool BuildCollisionCache(const KQString& path) override;
    void EndMapLoad() override;
    void CreateSky() override;
    void LoadNearField() override;

private:
    static void UnloadHeldMap(PortalRenderer* portal);
    // The map reader of the load in progress, alive from the map to its cache.
    std::unique_ptr<KQSimMAPLoader> mLoader;
    KQString mMapPath;
    // The map glob's textures, held for the mission.
    struct Textures;
    std::unique_ptr<Textures> mTextures;
};
