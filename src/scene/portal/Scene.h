// Scene: the loaded map as the renderer sees it: rooms in order, actors, scene-wide lights,
// the sky and the navigation data. At most one exists (Scene::Get); the map loaders create
// and fill it, the portal renderer destroys it. Draw renders the sky and then every room.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "render/KQRoomLights.h"

class Actor;
class KQCamera;
class KQLight;
class KQSky;
class Room;
struct KQMemoryStats;

// The map's navigation data, which the loaders hand to the scene: a debug view and its
// memory size.
class IKQPlanningChunk {
public:
    virtual ~IKQPlanningChunk() = default;
    virtual void Draw(KQCamera* camera) = 0;
    virtual std::uint32_t GetMemorySize() const = 0;
};

class Scene final : public KQRoomLights {
public:
    // Makes the scene unless one exists; the scene either way.
    static Scene* Create();
    // Deletes the scene (if any) with everything it owns.
    static void Destroy();
    static Scene* Get();

    // --- rooms ---------------------------------------------------------------------
    // Takes the room over; its index becomes the current count.
    void AddRoom(Room* room);
    // Asserts and answers null for an index at or past the count.
    Room* GetRoom(std::uint32_t index) const;
    std::uint32_t GetRoomCount() const { return mRooms.Size(); }

    // --- actors ----------------------------------------------------------------------
    Actor* CreateActor(std::int32_t userValue);
    void AddActor(Actor* actor);
    // Deletes the actor (the last entry takes its slot); -1 when it is not in the scene.
    std::int32_t DestroyActor(Actor* actor);
    std::uint32_t GetActorCount() const { return mActors.Size(); }
    Actor* GetActor(std::uint32_t index) const { return mActors[index]; }

    // --- lights, sky, navigation data --------------------------------------------------
    void AddLight(KQLight* light);
    std::uint32_t GetLightCount() const { return mLights.Size(); }
    // Takes the sky over (an earlier one is deleted).
    void SetSky(KQSky* sky);
    KQSky* GetSky() const { return mSky; }
    // Takes the navigation data over (earlier data is deleted); null until a loader sets it.
    void SetPlanningChunk(IKQPlanningChunk* chunk);
    IKQPlanningChunk* GetPlanningChunk() const { return mPlanningChunk; }

    std::uint32_t GetVisibleStamp() const { return mVisibleStamp; }
    bool IsVisibleStamp(std::uint32_t stamp) const { return stamp == mVisibleStamp; }

    // --- the frame -------------------------------------------------------------------
    // The sky, then every room (or the navigation or collision views the switches pick).
    // In the rooms' view the sky's pixels are drawn once the first room's static geometry
    // is (Room::Render calls DrawSkyBehindGeometry), behind it.
    void Draw(KQCamera* camera);
    // The sky's pixels behind what is drawn, when Draw left them to be drawn for this
    // camera; nothing otherwise (and for any other camera).
    void DrawSkyBehindGeometry(KQCamera* camera);
    // Each room marks the actors the camera sees.
    void DetermineVisibility(KQCamera* camera);
    // stats holds one record per bucket (kMemoryStatsBuckets).
    void AddMemoryUsage(KQMemoryStats* stats) const;

    // --- KQRoomLights: room 0's lights for the renderer's console commands -------------
    KQColor* GetAmbientColor() override;
    KQColor* GetSunColor() override;
    KQVector3* GetSunDirection() override;
    const KQColor* GetCurrentAmbientColor() override;

private:
    Scene();
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    KQArray<Room*> mRooms{4};
    KQArray<KQLight*> mLights{4};
    KQArray<Actor*> mActors{4};
    KQSky* mSky = nullptr;
    // The camera whose sky pixels are still to be drawn behind its first room's geometry.
    KQCamera* mSkyBehindCamera = nullptr;
    IKQPlanningChunk* mPlanningChunk = nullptr;
    std::uint32_t mVisibleStamp = 0;
    KQRoomLights* mPreviousRoomLights = nullptr;
};
