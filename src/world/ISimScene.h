// ISimScene: the static collision scene as the world model's lower parts and the simulation
// see it: rooms and portals by index, name and id, and the ground queries. The navigation
// mesh's construction asks it for floor heights; SimScene implements it.
#pragma once

#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class ISimBodyOwner;
class KQSimPortal;
class KQSimRoom;

class ISimScene {
public:
    virtual ~ISimScene() = default;

    // Null for an index outside the rooms (portals).
    virtual KQSimRoom* GetRoom(int index) const = 0;
    virtual KQSimRoom* FindRoomByName(const KQString& name) const = 0;
    virtual KQSimRoom* GetRoomByID(short id) const = 0;
    virtual KQSimPortal* GetPortal(int index) const = 0;
    virtual KQSimPortal* FindPortalByName(const KQString& name) const = 0;
    virtual int GetRoomCount() const = 0;
    virtual int GetPortalCount() const = 0;
    // The first ground straight below the point: its room, height, surface and normal
    // (normal may be null); false (nothing written) when there is none. includeExtraGround:
    // also stop on the map's extra ground (its vehicle-only surfaces).
    virtual bool FindRoomAt(const KQVector3& point, KQSimRoom** room, float* height, int* surfaceProperty,
                            KQVector3* normal, bool includeExtraGround) const = 0;
    virtual KQSimRoom* GetOutdoorRoom() const = 0;
    virtual bool FindHeight(const KQVector3& point, float* height, bool includeExtraGround) const = 0;
    virtual bool FindRoomAtShort(const KQVector3& point, KQVector3* normal, bool includeExtraGround) const = 0;
    // True when the view from the current player's camera to target is blocked.
    virtual bool TestCameraPosition(const KQVector3& target, const ISimBodyOwner* ignore) const = 0;
    virtual bool PlaceOnGround(KQVector3& pos, float heightOffset, float floorHeight) const = 0;
    virtual bool SnapToNavigationMesh(KQVector3& pos) const = 0;
    virtual std::uint32_t GetMemoryUsage() const = 0;
};
