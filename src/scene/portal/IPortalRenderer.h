// IPortalRenderer: the game's entry to the portal scene: the environment file, map load and
// unload, actors, and what the simulation asks about the loaded map. It draws nothing: the
// display manager draws through Scene::Draw.
#pragma once

#include <cstdint>
#include <istream>

#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "scene/portal/IKQMapLoaders.h"

class Actor;
class IKQPlanningChunk;
class IPortalRenderer;
class Room;
class SceneEnvFile;

// Deletable through this interface, since its destructor is public and virtual; IActor has a
// protected one and cannot be deleted that way.
class IPortalRenderer {
public:
    using MapLoadedCallback = std::int32_t (*)(IPortalRenderer* renderer);
    using ActorCallback = void (*)(Actor* actor, std::int32_t userValue);
    using RoomCallback = std::int32_t (*)(Room* room);

    virtual ~IPortalRenderer() = default;

    virtual SceneEnvFile& LoadEnvironment(const KQString& path) = 0;
    virtual SceneEnvFile& GetEnvironmentFile() = 0;
    virtual IPortalRenderer* CreateMapLoader() = 0;
    virtual IPortalRenderer* DestroyMapLoader() = 0;
    virtual std::uint32_t GetMapFileCount() const = 0;
    // Returned by value, as are the identifier and the collision transform below, while
    // IKQTextMapLoader answers references; a caller's copy thus does not depend on how long a
    // loader lives.
    virtual KQString GetMapFileName(std::uint32_t index) const = 0;
    virtual KQMapGuid GetMapFileGuid(std::uint32_t index) const = 0;
    virtual bool HasMapGuid(const KQMapGuid& guid) const = 0;
    virtual std::uint32_t GetCollisionInstanceCount() const = 0;
    virtual KQCollisionHandle GetCollisionInstance(std::uint32_t index) const = 0;
    virtual KQTransform GetCollisionInstanceTransform(std::uint32_t index) const = 0;
    virtual IKQPlanningChunk* GetPlanningChunk() const = 0;
    // All three callbacks are plain function pointers, so a lambda that captures state cannot be
    // passed.
    virtual IPortalRenderer* SetMapLoadedCallback(MapLoadedCallback callback) = 0;
    virtual IPortalRenderer* SetActorCallback(ActorCallback callback) = 0;
    virtual IPortalRenderer* SetRoomCallback(RoomCallback callback) = 0;
    // The path comes along with the open stream, as in both loader signatures of IKQMapLoaders.h.
    // The result is the one report of failure in the signature; a loader that fails destroys the
    // scene, so do not count on the previous map after false.
    virtual bool LoadMapFromStream(const KQString& path, std::istream& in, std::int32_t loadArgument) = 0;
    virtual bool LoadMap(const KQString& path, std::int32_t loadArgument) = 0;
    virtual void UnloadMap() = 0;
    virtual Actor* CreateActor() = 0;
    virtual std::int32_t DestroyActor(Actor* actor) = 0;
    virtual KQVector3 GetSunDirection() const = 0;
    virtual void CreateSky() = 0;
    virtual void LoadNearFieldDefinitions() = 0;
};
