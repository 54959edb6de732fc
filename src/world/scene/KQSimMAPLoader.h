// KQSimMAPLoader: the simulation's side of loading a map, made on the stack for one load.
// While the renderer reads the map it answers the renderer's room callback (one simulation
// room per room name) and passes placed objects and progress on; afterwards it copies the
// map's collision chunks into the scene and its planning data into the navigation mesh.
#pragma once

#include <cstdint>
#include <memory>

#include "core/text/KQString.h"
#include "world/scene/KQSimMapData.h"

class Actor;
class IPortalRenderer;
class KQSimRendererMap;
class NavigationMesh;
class Room;
class SimScene;

// Stance heights of the cylinders the loader makes (the simulation's defaults).
struct KQSimStanceHeights {
    float upright = 1.8f;
    float crouched = 1.0f;
    float prone = 0.1f;
};

class KQSimMAPLoader {
public:
    using ObjectCallback = void (*)(Actor* actor, std::int32_t kind);
    using ProgressCallback = void (*)();

    // Registers the progress, object and room callbacks on the renderer (when there is
    // one); the destructor clears all three.
    explicit KQSimMAPLoader(IPortalRenderer* renderer);
    // A map held elsewhere (built in code, or read by a tool): no renderer, no callbacks.
    explicit KQSimMAPLoader(const IKQSimMapSource& map);
    ~KQSimMAPLoader();
    KQSimMAPLoader(const KQSimMAPLoader&) = delete;
    KQSimMAPLoader& operator=(const KQSimMAPLoader&) = delete;

    // Where placed objects and progress go (the simulation manager's); null: nowhere.
    static void SetObjectCallback(ObjectCallback callback);
    static void SetProgressCallback(ProgressCallback callback);

    // Starts the rooms' ids from 0 and has the renderer load the file; when it fails, the
    // scene is destroyed and the answer is false.
    bool LoadMap(const KQString& path);

    // The loaded map: the one given, or what the renderer holds (taken at the first call
    // after a load).
    const IKQSimMapSource& GetMap();
    IPortalRenderer* GetRenderer() const { return mRenderer; }
    // The map's chunks and planning data into the scene and its navigation mesh.
    void CopyMapInto(SimScene& scene);

    // The room callback: the simulation room of a renderer room's name, made and added to
    // the scene the first time; answers its index (-1 without a scene or room).
    static std::int32_t RoomCallback(Room* room);
    static std::int32_t FindOrAddRoom(SimScene& scene, const KQString& name, Room* sceneRoom);

    // The map's chunks, each transformed, into the scene.
    static bool CopyCollisionChunks(const IKQSimMapSource& map, SimScene& scene);
    // The planning chunk into the mesh. Data beyond the mesh's 16-bit counts, indices not in
    // threes, a tag count other than the triangle count or stance lists of unequal length are
    // refused whole, with a line: the map then has no planning data. Always true.
    static bool LoadPlanningData(const KQSimPlanningChunk* planning, NavigationMesh& mesh,
                                 const KQSimStanceHeights& heights = KQSimStanceHeights());

private:
    IPortalRenderer* mRenderer = nullptr;
    const IKQSimMapSource* mMap = nullptr;
    std::unique_ptr<KQSimRendererMap> mRendererMap;
};
