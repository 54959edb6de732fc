// Room: one cell of the map. It owns its static, foliage and near-field nodes, its
// occluders, its ambient and sun lights; it lists (without owning) its map, shadow-mapped
// and dynamic lights and the actors standing in it. Render draws the parts the flags pick
// and must not be re-entered for another room; rooms are deleted only with their scene.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/KQArray.h"
#include "core/containers/KQList.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "render/KQColor.h"

class Actor;
class KQCamera;
class KQLight;
class KQNearFieldNode;
class KQOccluder;
class KQStaticFoliageNode;
class KQStaticNode;
class Scene;
struct KQMemoryStats;

// What a converted level keeps alive for the packed nodes of a room (its memory block);
// released when the room goes.
class IKQLoaderMemoryHandle {
public:
    virtual ~IKQLoaderMemoryHandle() = default;
};

// Flags of Room::Render.
enum KQRoomRenderFlags : std::uint32_t {
    kRoomRender_Lights = 0x1,          // the room's lights around the static nodes
    kRoomRender_Actors = 0x2,
    kRoomRender_NearField = 0x4,
    kRoomRender_Shadows = 0x8,         // projected shadows
    kRoomRender_StaticGeometry = 0x10, // static and foliage nodes
    kRoomRender_EndAccumulating = 0x20, // draw what the camera accumulated (else discard it)
    kRoomRender_All = 0x7fffffff,
};

class Room {
public:
    // Makes the ambient light ("Ambient", white) and the sun ("Directional", black, (0,0,-1)).
    Room();
    // Deletes the nodes, occluders and its two lights; the actors listed leave the room.
    virtual ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // The room being rendered (null outside Render); the shaders take its ambient colour.
    static Room* GetCurrentRoom();

    void SetName(const KQString& name) { mName = name; }
    const KQString& GetName() const { return mName; }
    void SetScene(Scene* scene) { mScene = scene; }
    Scene* GetScene() const { return mScene; }
    void SetIndex(std::uint32_t index) { mIndex = index; }
    std::uint32_t GetIndex() const { return mIndex; }
    void SetUserValue(std::int32_t value) { mUserValue = value; }
    std::int32_t GetUserValue() const { return mUserValue; }

    // --- owned nodes and occluders ------------------------------------------------
    void AddStaticNode(KQStaticNode* node);
    void AddFoliageNode(KQStaticFoliageNode* node);
    void AddNearFieldNode(KQNearFieldNode* node);
    virtual void AddOccluder(KQOccluder* occluder);
    std::uint32_t GetStaticNodeCount() const;
    KQStaticNode* GetStaticNode(std::uint32_t index);
    std::uint32_t GetFoliageNodeCount() const;
    KQStaticFoliageNode* GetFoliageNode(std::uint32_t index);
    std::uint32_t GetNearFieldNodeCount() const { return mNearFieldNodes.Size(); }
    KQNearFieldNode* const* GetNearFieldNodes() const { return mNearFieldNodes.Ptr(); }
    std::uint32_t GetOccluderCount() const { return mOccluders.Size(); }
    KQOccluder* GetOccluder(std::uint32_t index) const { return mOccluders[index]; }
    // A converted level's nodes, held by value; from then on they replace the lists.
    void SetPackedNodes(std::vector<KQStaticNode>&& statics, std::vector<KQStaticFoliageNode>&& foliage,
                        std::unique_ptr<IKQLoaderMemoryHandle> memory);
    bool HasPackedNodes() const { return mHasPackedNodes; }

    // --- actors (only Actor::SetRoom calls these) ----------------------------------
    void AddActor(Actor* actor);
    void RemoveActor(Actor* actor);
    const KQList<Actor*>& GetActors() const { return mActors; }

    // --- lights ----------------------------------------------------------------------
    // Appended; with setOwner the light's owner room becomes this room.
    void AddMapLight(KQLight* light, bool setOwner);
    void AddShadowLight(KQLight* light, bool setOwner);
    void AddDynamicLight(KQLight* light, bool setOwner);
    void RemoveDynamicLight(KQLight* light);
    const KQArray<KQLight*>& GetMapLights() const { return mMapLights; }
    const KQArray<KQLight*>& GetShadowLights() const { return mShadowLights; }
    const KQArray<KQLight*>& GetDynamicLights() const { return mDynamicLights; }
    // Deletes the current light, takes the new one (may be null) and owns it.
    void SetAmbientLight(KQLight* light);
    void SetSunLight(KQLight* light);
    KQLight* GetAmbientLight() const { return mAmbientLight; }
    KQLight* GetSunLight() const { return mSunLight; }
    // The lightning flashes' colour, which brightens the near-field nodes.
    void SetExtraAmbient(const KQColor& color) { mExtraAmbient = color; }
    const KQColor& GetExtraAmbient() const { return mExtraAmbient; }

    // --- the frame -------------------------------------------------------------------
    // Chooses and renders the shadow maps of the nearest shadow-mapped lights.
    void UpdateRoom(KQCamera* camera);
    // Draws the parts the flags (KQRoomRenderFlags) pick; the cull camera decides what
    // the models draw, the draw camera takes the occluders and the accumulation.
    void Render(KQCamera* cullCamera, KQCamera* drawCamera, std::uint32_t flags);
    void Draw(KQCamera* camera, std::uint32_t flags) { Render(camera, camera, flags); }
    void DrawActors(KQCamera* camera) { Render(camera, camera, kRoomRender_Actors); }
    // Marks the actors whose node is shown and in the camera's view as visible.
    void DetermineVisibility(KQCamera* camera);
    void DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes, bool cylinders);
    // Grass levels 0 to 3 of height and density at the position.
    void GetNearFieldCover(const KQVector3& position, std::int32_t& heightLevel, std::int32_t& densityLevel) const;
    bool IsVisible() const;
    // stats holds one record per bucket (kMemoryStatsBuckets).
    void AddMemoryUsage(KQMemoryStats* stats) const;

    // The occluders Render would choose for the camera: at most six, largest solid angle
    // first, none hidden by another chosen one; the count written to out.
    std::uint32_t ChooseOccluders(KQCamera* camera, KQOccluder* out[6]);
    // The level (0 to 3) of a cover value.
    static std::int32_t CoverLevel(float value);

private:
    static constexpr std::uint32_t kNodeStep = 256;

    void DrawStaticGeometry(KQCamera* cullCamera, KQCamera* drawCamera, std::uint32_t flags);
    void DrawActorList(KQCamera* drawCamera);
    void DrawNearField(KQCamera* drawCamera);

    KQString mName;
    Scene* mScene = nullptr;
    std::uint32_t mIndex = 0;
    // A map's room holds every placed instance of its models, often thousands: the node
    // lists grow in large steps so that loading them stays linear.
    KQArray<KQStaticNode*> mStaticNodes{kNodeStep};
    KQArray<KQStaticFoliageNode*> mFoliageNodes{kNodeStep};
    KQList<Actor*> mActors;
    KQArray<KQNearFieldNode*> mNearFieldNodes{kNodeStep};
    KQColor mExtraAmbient{0.0f, 0.0f, 0.0f, 1.0f};
    KQArray<KQOccluder*> mOccluders{4};
    KQLight* mAmbientLight = nullptr;
    KQLight* mSunLight = nullptr;
    KQArray<KQLight*> mMapLights{4};
    KQArray<KQLight*> mShadowLights{4};
    KQArray<KQLight*> mDynamicLights{4};
    std::int32_t mVisibleStamp = -1;
    std::int32_t mUserValue = 0;
    std::unique_ptr<IKQLoaderMemoryHandle> mLoaderMemory;
    bool mHasPackedNodes = false;
    std::vector<KQStaticNode> mPackedStaticNodes;
    std::vector<KQStaticFoliageNode> mPackedFoliageNodes;
};
