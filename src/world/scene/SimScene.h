// SimScene: the static world of the loaded map as the simulation sees it, a singleton: the
// rooms (room 0 the outdoors), the collision chunks, the navigation mesh and the physics
// world; it answers the ray casts and the ground, camera and placement queries.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQLine3.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"
#include "world/ISimScene.h"
#include "render/resources/KQCollisionChunk.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/TerrainAnalysisBody.h"

class CoverPointMgr;
class IKQSimMapSource;
class ISimBodyOwner;
class ISimCameraEye;
class ISimDuePose;
class KQSimMAPLoader;
class KQSimPortal;
class KQSimRoom;
class NavigationMesh;
class VokSimController;

// What a ray hit. The constructor clears the controller, owner, room and surface; the other
// fields are written by a hit.
struct SimCastRayResult {
    KQVector3 mNormal;
    KQVector3 mPoint;
    float mDistance;
    VokSimController* mController = nullptr;
    ISimBodyOwner* mOwner = nullptr;  // the body's owner, null for the static world
    std::int32_t mSurfaceProperty = 0;
    KQSimRoom* mRoom = nullptr;
    std::uint32_t mFilterInfo;
    std::int32_t mHitLocation = 0;
};

class SimScene : public KQServiceSlot<SimScene>, public ISimScene {
public:
    static constexpr int kMaxRoomNames = 300;
    static constexpr int kMaxSurfaceProperty = 107;
    // Every cast leaves out the bodies of this filter bit.
    static constexpr std::uint32_t kAlwaysExcluded = 0x10000;
    static constexpr std::uint32_t kGroundMask = 0x25FF8 & ~0x100u;
    static constexpr std::uint32_t kGroundMaskExtra = 0x25FA8 & ~0x100u;
    static constexpr std::uint32_t kCameraMask = 0x21000;
    // The collision cache file: the version written, the one more accepted, the build type.
    static constexpr float kSHTVersion = 3.7f;
    static constexpr float kSHTAcceptedVersion = 3.7f;
    static constexpr float kSHTBuildType = 1.0f;

    // Shape kinds: the user value of a simulated object's shape.
    enum ShapeKind : std::uint32_t {
        kShape_Other = 0,
        kShape_Vehicle = 1,
        kShape_DynamicObject = 2,
        kShape_Tread = 3,
        kShape_WheelSphere = 4,
        kTrainCarShape = 5,
    };

    // The singleton: Create makes it when there is none, Destroy deletes it, Get answers it
    // (null when there is none). Install puts a scene made elsewhere in its place (the
    // tests' own) and answers the previous one, which is not deleted.
    static SimScene* Create();
    static void Destroy();
    static SimScene* Install(SimScene* scene);

    SimScene();
    ~SimScene() override;
    SimScene(const SimScene&) = delete;
    SimScene& operator=(const SimScene&) = delete;

    // ISimScene.
    KQSimRoom* GetRoom(int index) const override;
    KQSimRoom* FindRoomByName(const KQString& name) const override;
    KQSimRoom* GetRoomByID(short id) const override;
    KQSimPortal* GetPortal(int index) const override;
    KQSimPortal* FindPortalByName(const KQString& name) const override;
    int GetRoomCount() const override { return static_cast<int>(mRooms.Size()); }
    int GetPortalCount() const override { return 0; }
    bool FindRoomAt(const KQVector3& point, KQSimRoom** room, float* height, int* surfaceProperty, KQVector3* normal,
                    bool includeExtraGround) const override;
    KQSimRoom* GetOutdoorRoom() const override { return GetRoom(0); }
    bool FindHeight(const KQVector3& point, float* height, bool includeExtraGround) const override;
    bool FindRoomAtShort(const KQVector3& point, KQVector3* normal, bool includeExtraGround) const override;
    bool TestCameraPosition(const KQVector3& target, const ISimBodyOwner* ignore) const override;
    bool PlaceOnGround(KQVector3& pos, float heightOffset, float floorHeight) const override;
    bool SnapToNavigationMesh(KQVector3& pos) const override;
    std::uint32_t GetMemoryUsage() const override;

    // Rooms: AddRoom gives the room the next index and takes it over; EnterRoomName files
    // it under its name (false, with a line, when the 300 names are taken or the name is).
    void AddRoom(KQSimRoom* room);
    bool EnterRoomName(const KQString& name, KQSimRoom* room);

    // Collision-chunk building, in this order. A call naming a chunk, group, triangle or
    // vertex that is not there is refused (asserted, nothing stored).
    void SetNumCollisionChunks(std::uint32_t n);
    void SetCollisionChunkVertexCount(std::uint32_t chunkIndex, const KQString& name, std::uint32_t vertexCount,
                                      bool isForestChunk);
    void SetCollisionChunkVertex(std::uint32_t chunkIndex, std::uint32_t vertexIndex, const KQVector3& position);
    void SetCollisionChunkGroupCount(std::uint32_t chunkIndex, std::uint32_t groupCount);
    void SetCollisionGroup(std::uint32_t chunkIndex, std::uint32_t groupIndex, std::uint32_t mapFlags,
                           std::int32_t surfaceProperty, std::uint32_t numIndices);
    void SetCollisionTriangle(std::uint32_t chunkIndex, std::uint32_t groupIndex, std::uint32_t triangleIndex,
                              std::uint32_t v0Index, std::uint32_t v1Index, std::uint32_t v2Index);
    std::uint32_t GetNumCollisionChunks() const { return static_cast<std::uint32_t>(mCollisionChunks.size()); }
    const KQCollisionChunk& GetCollisionChunk(std::uint32_t index) const { return mCollisionChunks[index]; }

    // The shape group of a map group: map flags 0x08/0x10/0x20/0x40 give bits 0/1/2/6, the
    // surface's kind 2 or 8 bits 3 or 4, a forest chunk bit 5.
    static std::uint32_t ComputeShapeGroup(std::uint32_t mapFlags, std::int32_t surfaceProperty, bool forest);
    static std::uint16_t PackSurfaceInfo(std::uint32_t propType, std::uint32_t roomIndex);
    // The indices of a scene group's triangles, without the packed surface word after them.
    static std::uint32_t TriangleIndexCount(const KQCollisionGroup& group);
    static void UnpackSurfaceInfo(std::uint32_t word, std::uint32_t* propType, std::uint32_t* roomIndex);

    // --- Loading a map's static world (after the map loader made the rooms).
    // The collision cache: false when it is out of date or does not hold together (the
    // scene then keeps no chunks, no world, no mesh and no cover points; nothing is fatal).
    bool ReadSHT(KQSimMAPLoader& loader, std::istream& in);
    // Everything from the map, then the cache beside it (mapPath with the extension "sht")
    // and the load's end; false when no cache could be written (a map without resource
    // identifiers, or a file that cannot be made): the scene is built all the same.
    bool Build(KQSimMAPLoader& loader, const KQString& mapPath);
    bool WriteSHT(const KQString& path, const IKQSimMapSource& map) const;
    void WriteSHT(std::ostream& out, const IKQSimMapSource& map) const;
    // The cache when it is current; else a build from the map when allowed (a map read from
    // a file), or a refusal with a line (a map in a glob, whose cache is never rebuilt).
    bool LoadStaticWorld(KQSimMAPLoader& loader, const KQString& mapPath, std::istream* cache, bool mayRebuild);
    // Drops what a load made: chunks, physics world, navigation mesh and cover points.
    void ClearStaticWorld();
    // The version of the cache file the scene read (0 without a scene or before a read).
    static float GetSHTVersion();
    float GetReadSHTVersion() const { return mSHTVersionRead; }
    CoverPointMgr* GetCoverPointMgr() const { return mCoverPointMgr; }
    TerrainAnalysisBody& GetTerrainAnalysis() { return mTerrainAnalysis; }

    // The scene box from the rooms' boxes; then the physics world over the chunks.
    void ComputeBounds();
    const KQBoundbox& GetBounds() const { return mBounds; }
    bool InitializeHavokWorld(std::istream* sht);
    // The common end of loading: the trees are let go, the mesh's absence is reported.
    void Load();
    // One physics step of dt seconds.
    void Step(float dt);
    std::uint32_t GetStepCount() const { return mStepCount; }
    // The physics world of the static scene; SetPhysics puts one made elsewhere in its place
    // (owned from then on; null: a fresh one).
    SimScenePhysics* GetPhysics() const { return mPhysics; }
    void SetPhysics(SimScenePhysics* physics);
    plat::phys::World* GetHavokWorld() const { return mPhysics->GetHavokWorld(); }
    NavigationMesh* GetNavigationMesh() const { return mNavigationMesh; }
    bool IsOutdoors(const KQVector3&) const { return true; }
    // Whether static ground stands straight above the point within reach (a roof): rain and
    // snow fall only where the sky is seen.
    bool IsUnderRoof(const KQVector3& point, float reach) const;

    // The nearest hit along line (unit direction) within length, leaving out bodies whose
    // filter word shares a bit with excludeMask (and bit 16 always) and those of ignore.
    virtual bool CastRay(const KQLine3& line, SimCastRayResult& result, float length, const ISimBodyOwner* ignore,
                         std::uint32_t excludeMask, bool resolveHitLocation) const;
    // The room of the ground below the point; the outdoors when there is none.
    KQSimRoom* FindRoomAt(const KQVector3& point) const;
    using ISimScene::FindRoomAt;
    std::uint32_t GetRayCastCount() const { return mRayCastCount; }
    // Phantoms due a pose, posed before a ray that may meet them (not owned; each is added
    // once and removes itself when it goes before the scene). filterWord: their phantoms'
    // filter word, so that a ray that leaves them out passes them by without asking.
    void AddDuePose(ISimDuePose* pose, std::uint32_t filterWord);
    void RemoveDuePose(ISimDuePose* pose);
    std::size_t GetDuePoseCount() const { return mDuePoses.size(); }

    // Moves a point to a valid standing place; false when there is none.
    bool FixupLocation(KQVector3& pos, bool castToGround);
    bool FixupLocationFromAbove(KQVector3& pos, bool castToGround);
    bool FixupLocationInRegion(KQVector3& pos, std::uint8_t region);

    // The current player's camera (not owned; null: the camera test sees nothing).
    void SetCameraEye(const ISimCameraEye* eye) { mCameraEye = eye; }

    void LogMemoryStats() const;

private:
    struct RoomName {
        KQString mName;
        KQSimRoom* mRoom = nullptr;
    };

    bool CheckChunk(std::uint32_t chunkIndex) const;
    bool ReadCollisionChunks(std::istream& in);
    void WriteCollisionChunks(std::ostream& out) const;
    void EnsureOutdoorRoom();
    bool CheckGroup(std::uint32_t chunkIndex, std::uint32_t groupIndex) const;
    void ResolveHit(const plat::phys::RayHit& hit, SimCastRayResult& result, bool resolveHitLocation) const;

    RoomName mRoomNames[kMaxRoomNames];
    int mNumRoomNames = 0;
    KQArray<KQSimRoom*> mRooms{16};
    KQBoundbox mBounds;
    std::vector<KQCollisionChunk> mCollisionChunks;
    SimScenePhysics* mPhysics;
    std::uint32_t mStepCount = 0;
    NavigationMesh* mNavigationMesh;
    CoverPointMgr* mCoverPointMgr;
    TerrainAnalysisBody mTerrainAnalysis;
    float mSHTVersionRead = 0.0f;
    const ISimCameraEye* mCameraEye = nullptr;
    mutable std::uint32_t mRayCastCount = 0;
    // Posing them changes the physics world's phantoms, not the scene's answers.
    struct DuePose {
        ISimDuePose* pose;
        std::uint32_t filterWord;
    };
    mutable std::vector<DuePose> mDuePoses;
};
