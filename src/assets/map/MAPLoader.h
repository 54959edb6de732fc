// MAPLoader: reads a level file (extension "map", version 8.0 and above) into the portal
// scene: its materials, geometries and models, room "1" with the static instances and their
// stored lighting, occluders, lights, placed objects (actors and foliage), the collision
// section and the planning data (here or in a nav-mesh file) for the scene's planning chunk.
// Every count, index and length is checked before use; a failed load destroys the scene.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "assets/model/KQQOBLoader.h"
#include "render/KQComPtr.h"
#include "render/resources/KQPhysicsChunk.h"
#include "scene/portal/IKQMapLoaders.h"

class KQModel;
class KQModelEdit;
class KQNode;
class KQPlanningChunk;
class KQTriListMesh;
class POBLoader;
class Scene;

// Chunk types of the level file's own sections.
enum KQMapChunkType : std::uint32_t {
    kMapChunk_Light = 1,
    kMapChunk_PortalList = 9,
    kMapChunk_RoomList = 11,
    kMapChunk_LightList = 13,
    kMapChunk_OccluderList = 40,
    kMapChunk_ConvexOccluder = 41,
    kMapChunk_CylinderOccluder = 42,
    kMapChunk_ConeOccluder = 44,
    kMapChunk_FogList = 55,
    kMapChunk_Fog = 56,
    kMapChunk_NavMeshList = 57,
    kMapChunk_Collision = 58,
};

class MAPLoader final : public KQQOBLoader, public IKQTextMapLoader {
public:
    // Lights of this stored version carry their own stream form.
    static constexpr std::uint32_t kLightVersion = 10;
    static constexpr std::uint32_t kMaxOldLightingWarnings = 20;

    MAPLoader();
    ~MAPLoader() override;

    // The maker PortalRenderer::SetMapLoaders takes.
    static IKQTextMapLoader* Make();

    // Through the mod file system, read whole into memory; null when missing or invalid.
    Scene* LoadMap(const char* path, std::uint32_t memoryBlock);
    Scene* LoadMap(const char* path, std::istream& in, std::uint32_t memoryBlock);
    Scene* ReadMap(std::istream& in, std::uint32_t memoryBlock);

    // --- IKQTextMapLoader ------------------------------------------------------------
    bool Load(const KQString& path, std::int32_t loadArgument) override;
    bool LoadFromStream(std::istream& in, const KQString& path, std::int32_t loadArgument) override;
    std::uint32_t GetFileCount() const override { return static_cast<std::uint32_t>(mFileNames.size()); }
    const KQString& GetFileName(std::uint32_t index) const override;
    const KQMapGuid& GetFileGuid(std::uint32_t index) const override;
    std::uint32_t GetCollisionInstanceCount() const override { return static_cast<std::uint32_t>(mCollisionParts.size()); }
    KQCollisionHandle GetCollisionInstance(std::uint32_t index) const override;
    const KQTransform& GetCollisionInstanceTransform(std::uint32_t index) const override;

    // The identity lists take the name and id unless either is there already (only while
    // a load runs).
    void RecordFileIdentity(const std::string& name, const KQTokenGuid& guid);
    float GetMapVersion() const { return mMapVersion; }
    const KQTokenGuid& GetMapGuid() const { return mMapGuid; }
    // The models of the last model section (empty after a load ends).
    std::size_t GetLoadedModelCount() const { return mModelList.size(); }

    // The placement of a stored 4x3 matrix: translation, the X axis's length as the scale
    // and the re-orthonormalised rotation; false for a matrix that is not finite or has a
    // zero axis.
    static bool InstanceTransform(const KQTokenMatrix& matrix, KQTransform& out);

private:
    class ObjectLoader;

    bool ReadHeader(KQTokenReader& in);
    bool SkipStoredLighting(KQTokenReader& in);
    // The model the instance draws with one reference for the caller; null (with the
    // reader failed or a line written) when the stored data disagree with the model.
    KQModelEdit* ApplyModelLighting(KQTokenReader& in, KQModelEdit* model, bool lightOverride, std::int32_t lightValue,
                                    bool lightingInfoStored, std::uint32_t memoryBlock);
    bool ReadStoredMeshes(KQTokenReader& in, KQModelEdit& model, bool lod);
    bool ReadMeshLighting(KQTokenReader& in, KQTriListMesh& mesh, std::uint32_t format, std::uint32_t vertices);
    bool ApplyDarkMap(KQTokenReader& in, KQTriListMesh& mesh, std::int32_t index);
    bool NeedsStoredLighting(const KQModelEdit& model, bool lightOverride, std::int32_t lightValue) const;
    bool OldLightingWarning(std::uint32_t& counter);
    void ReleaseLoadedModels();

    bool LoadModels(KQTokenReader& in, std::uint32_t memoryBlock);
    bool LoadRooms(KQTokenReader& in, Scene& scene, std::uint32_t memoryBlock);
    bool LoadPortals(KQTokenReader& in);
    bool LoadOccluders(KQTokenReader& in, Scene& scene);
    bool LoadOccluder(KQTokenReader& in, Scene& scene);
    bool LoadLights(KQTokenReader& in, Scene& scene);
    bool LoadLight(KQTokenReader& in, Scene& scene);
    bool LoadVolumetricFog(KQTokenReader& in);
    bool LoadObjects(KQTokenReader& in, Scene& scene, std::uint32_t memoryBlock);
    bool LoadObject(KQTokenReader& in, Scene& scene, std::uint32_t memoryBlock);
    bool ApplyObjectLighting(KQTokenReader& in, KQNode& node, bool external, const KQTokenGuid& pobGuid,
                             bool lightOverride, std::int32_t lightValue, bool lightingInfoStored,
                             std::uint32_t memoryBlock);
    bool PlaceFoliage(KQNode* root, Scene& scene, bool collisionOverride);
    bool LoadCollision(KQTokenReader& in);
    bool LoadPlanning(KQTokenReader& in, Scene& scene);
    bool LoadNavMesh(KQTokenReader& in, Scene& scene);
    void AddModelCollision(KQModel& model, const KQTransform& transform, Scene& scene);
    static KQPlanningChunk* Planning(Scene& scene);

    std::unique_ptr<POBLoader> mPOBLoader;
    std::vector<KQComPtr<KQPhysicsChunk>> mCollisionParts;
    std::vector<KQTransform> mCollisionTransforms;
    std::vector<KQModel*> mModelList;

    std::string mMapPath;
    // The model file whose load stopped the last map's, empty when none did.
    std::string mFailedModel;
    float mMapVersion = 0.0f;
    KQTokenGuid mMapGuid{};
    bool mRecording = false;
    std::vector<KQString> mFileNames;
    std::vector<KQMapGuid> mFileGuids;
    std::uint32_t mRoomWarnings = 0;
    std::uint32_t mObjectWarnings = 0;
};
