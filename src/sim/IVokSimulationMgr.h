// IVokSimulationMgr: the simulation manager as the rest of the game reaches it: the list of
// simulated objects, their lookup by name, the rooms, rays and heights of the world, the
// views, the explosions, the mission points, the render update and the memory report. Get
// answers null until VokSimulationMgr::Create has made it.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/math/KQBoundbox.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"

class ExplosionData;
class ISimHuman;
class Inventory;
class IVokSimController;
class KQManager;
class KQSimRoom;
struct SoundPropagationParms;
class VokSimController;

class IVokSimulationMgr : public KQServiceSlot<IVokSimulationMgr> {
public:
    virtual ~IVokSimulationMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
    // The game-object manager broadcasts object states (the mission runs).
    virtual bool AreObjectUpdatesActive() const { return false; }
    // A frame has been stepped with the map loaded since the mission (re)started.
    virtual bool IsSimulationRunning() const { return false; }
    // The render update of the split-screen views, once a frame after the frame has begun,
    // and their after-draw step, once the scene has been drawn through them.
    virtual void CameraDraw() {}
    virtual void CameraPostDraw() {}
    // The list of simulated objects: walk from the head's next to the end, which are
    // sentinels and no objects.
    virtual IVokSimController* GetControllerListHead() { return nullptr; }
    virtual IVokSimController* GetControllerListEnd() { return nullptr; }
    // The listed object of that name; null when none.
    virtual IVokSimController* FindControllerInterfaceByName(const char* name) {
        (void)name;
        return nullptr;
    }
    // The scene and AI memory statistics on channel 0, each between its two marker lines.
    virtual void DumpMemoryStats() = 0;
    // The factor on the run speed of every player's soldier (1 by default).
    virtual void SetPlayerRunSpeed(float factor) = 0;
    // The mission scripts' vehicle view: the turrets of a vehicle a local player drives
    // follow his view rather than the vehicle's aim.
    virtual bool IsVehicleViewOn() const { return false; }
    // Every simulated soldier looks up its actor data again (after a saved game is
    // restored).
    virtual void RelinkActorData() {}
    // A squad order spoken by the local player: the speech grammar's word id; true when it
    // gave an order.
    virtual bool HandleVoiceCommand(std::int32_t word) { return (void)word, false; }
    // The simulated object that local controller 0-3 controls reports itself dead; false
    // when the controller controls none (also while nothing is simulated).
    virtual bool IsLocalControllerDead(std::uint32_t controller) const {
        (void)controller;
        return false;
    }

    // --- Rooms of the world (null, 0xFFFF or 0 when none)
    virtual const KQString* GetRoomName(std::int32_t index) const {
        (void)index;
        return nullptr;
    }
    virtual const KQString* GetRoomNameAt(const KQVector3& point) const {
        (void)point;
        return nullptr;
    }
    virtual std::uint16_t GetRoomIDAt(const KQVector3& point) const {
        (void)point;
        return 0xFFFF;
    }
    virtual std::int32_t GetRoomNumberAt(const KQVector3& point) const {
        (void)point;
        return 0;
    }
    // 1 when a live soldier or placed explosive of the team senses the object now (its
    // position now), 2 when one only remembers it (where it was), 0 when none knows of it.
    virtual std::int32_t FindSpottedThreat(const VokSimController* object, std::int32_t team, KQVector3& position,
                                           float& time) const {
        (void)object, (void)team, (void)position, (void)time;
        return 0;
    }

    // --- Views (local controller 0-3)
    // The soldier the view observes; null when none.
    virtual IVokSimController* GetObservedHuman(std::uint32_t view) const {
        (void)view;
        return nullptr;
    }
    virtual KQVector3 GetViewPosition(std::uint32_t view) const {
        (void)view;
        return KQVector3(0.0f, 0.0f, 0.0f);
    }
    virtual bool IsViewFirstPerson(std::uint32_t view) const {
        (void)view;
        return false;
    }
    virtual bool IsCameraModeZeroOrOne(std::uint32_t view) const {
        (void)view;
        return false;
    }
    virtual bool IsCameraModeZero(std::uint32_t view) const {
        (void)view;
        return false;
    }
    virtual bool IsCameraModeOne(std::uint32_t view) const {
        (void)view;
        return false;
    }
    virtual bool IsRequestedCameraModeZero(std::uint32_t view) const {
        (void)view;
        return false;
    }
    virtual bool IsRequestedCameraModeOne(std::uint32_t view) const {
        (void)view;
        return false;
    }
    virtual float GetCameraFieldOfView(std::uint32_t view) const {
        (void)view;
        return 0.0f;
    }
    // The point the view's camera aims at (the origin for a view without a camera) and its
    // aim flag (0 without a camera).
    virtual KQVector3 GetCameraTargetPoint(std::uint32_t view) const {
        (void)view;
        return KQVector3(0.0f, 0.0f, 0.0f);
    }
    virtual std::uint8_t GetCameraFlag(std::uint32_t view) const {
        (void)view;
        return 0;
    }
    virtual float GetSpottingDistance() const { return 100.0f; }
    // The awareness manager's sound propagation, when there is one: its two hooks, and one
    // sound's distance, culling, attenuation and reverb for the nearest local player.
    virtual void SoundPropagationHookA() {}
    virtual void SoundPropagationHookB() {}
    virtual void PropagateSound(SoundPropagationParms& sound) { (void)sound; }

    // --- The world's geometry
    // The collision scene's box; an empty box without one.
    virtual KQBoundbox GetWorldBounds() const { return KQBoundbox(); }
    // 1.0 when "useSunBlock" is on and something lies along the direction, else 0.0.
    virtual float GetSunBlockage(const KQVector3& point, const KQVector3& direction) const {
        (void)point, (void)direction;
        return 0.0f;
    }
    // What a line of fire met besides the object: its surface, hit location and filter word.
    struct LineOfFireHit {
        std::int32_t mSurfaceProperty = 0;
        std::int32_t mHitLocation = 0;
        std::uint32_t mFilterInfo = 0;
    };
    // Along the object's facing: the object hit within the spotting distance (null when
    // none), whether it is of the object's team, the distance (-1.0 with nothing hit, the
    // point then 500 m ahead) and the hit point.
    virtual IVokSimController* TestLineOfFire(const VokSimController* sc, bool& sameTeam, float& distance,
                                              KQVector3& hitPoint, LineOfFireHit& details) const {
        (void)sc, (void)sameTeam, (void)hitPoint, (void)details;
        distance = -1.0f;
        return nullptr;
    }
    virtual bool TestLineOfSight(const VokSimController* sc, KQVector3& point, float& distance) const {
        (void)sc, (void)point, (void)distance;
        return false;
    }
    // From one point to the other (false at once when they are equal), passing over the
    // object of that id (all bits set: none); the room id becomes the hit's room.
    virtual bool CastRayToObject(const KQSimRoom* room, std::uint32_t ignoreID, const KQVector3& from,
                                 const KQVector3& to, KQVector3& point, KQVector3& normal, float& distance,
                                 std::uint16_t& roomID) const {
        (void)room, (void)ignoreID, (void)from, (void)to, (void)point, (void)normal, (void)distance, (void)roomID;
        return false;
    }
    // The surface-property value of the ground at the point; false where there is no room.
    virtual bool GetSurfaceAt(const KQVector3& point, std::int32_t& surfaceValue) const {
        (void)point, (void)surfaceValue;
        return false;
    }
    // The ground straight below the point, when it lies in a room.
    virtual bool FindHeightAt(const KQVector3& point, float& height) const {
        (void)point, (void)height;
        return false;
    }
    // The query functions the renderer and the streams are handed: the camera occlusion of
    // a point (1.0 when something lies between the drawn view's camera and it), a ray
    // between two points, and a room reference read from and written to a stream.
    using CameraOcclusionFunction = float (*)(const KQVector3& point);
    using RayCastFunction = bool (*)(const KQVector3& from, const KQVector3& to, KQVector3& point, KQVector3& normal,
                                     float& distance);
    using RoomReadFunction = KQSimRoom* (*)(std::istream& in);
    using RoomWriteFunction = void (*)(std::ostream& out, const KQSimRoom* room);
    virtual CameraOcclusionFunction GetCameraOcclusionFunction() const { return nullptr; }
    virtual RayCastFunction GetRayCastFunction() const { return nullptr; }
    virtual RoomReadFunction GetRoomReadFunction() const { return nullptr; }
    virtual RoomWriteFunction GetRoomWriteFunction() const { return nullptr; }

    // --- Objects
    // The object's type name, ": " and, for a soldier with an AI, the AI's behaviors; ""
    // (logged) for an id without an object.
    virtual KQString GetAIBehaviorString(std::uint32_t id) const {
        (void)id;
        return KQString();
    }
    // The first listed soldier whose AI does not follow the mission script; null when none.
    virtual VokSimController* FindFirstUnscriptedHuman() const { return nullptr; }
    // A new empty soldier's inventory, the caller's to delete; null while no maker is known.
    virtual Inventory* CreateInventory() const { return nullptr; }
    // What the game object of the id is; false for an id without an object.
    virtual bool IsControllerAIControlled(std::uint32_t id) const {
        (void)id;
        return false;
    }
    virtual bool IsControllerPlayerControlled(std::uint32_t id) const {
        (void)id;
        return false;
    }
    virtual bool IsControllerLocalPlayerControlled(std::uint32_t id) const {
        (void)id;
        return false;
    }
    virtual bool IsControllerPlayerAlly(std::uint32_t id) const {
        (void)id;
        return false;
    }

    // --- Explosions and support fire
    // An explosion of the record at the position in the room of that id, with no source.
    virtual void DetonateExplosion(const ExplosionData* record, const KQVector3& position, std::uint16_t roomID) {
        (void)record, (void)position, (void)roomID;
    }
    // The projectile's explosion at the point with no attacker, as a barrage's round: a
    // directional one aimed straight down, with its back blast.
    virtual void ApplyExplosionAt(const ExplosionData* record, float x, float y, float z, std::uint16_t roomID) {
        (void)record, (void)x, (void)y, (void)z, (void)roomID;
    }
    // Queues the general explosion that the text "(index) (delay)" names; false when refused.
    virtual bool CreateGeneralExplosion(const char* text, KQSimRoom* room, const KQVector3& position) {
        (void)text, (void)room, (void)position;
        return false;
    }
    // The mission's support projectile dropped onto the point; its object id, or 0xFFFF.
    virtual std::uint32_t DropSupportProjectile(std::uint32_t owner, const KQVector3& target) {
        (void)owner, (void)target;
        return 0xFFFF;
    }

    // --- The mission's demolition and laze points
    virtual bool FindDemoPointNear(const KQVector3& position, float radius, KQVector3& point) const {
        (void)position, (void)radius, (void)point;
        return false;
    }
    virtual bool FindLazePointNear(const KQVector3& position, float radius, KQVector3& point) const {
        (void)position, (void)radius, (void)point;
        return false;
    }
    virtual bool FindDemoPointAlong(const KQVector3& eye, const KQVector3& target, float halfSize,
                                    KQVector3& point) const {
        (void)eye, (void)target, (void)halfSize, (void)point;
        return false;
    }
    virtual bool FindLazePointAlong(const KQVector3& eye, const KQVector3& target, float halfSize,
                                    KQVector3& point) const {
        (void)eye, (void)target, (void)halfSize, (void)point;
        return false;
    }
    virtual void DeleteLazePointNear(const KQVector3& position, float radius) { (void)position, (void)radius; }

    // --- Squad orders (the HUD's action menu and the voice commands)
    // The order that what the soldier's player aims at offers (0 for none). The point is
    // written in every case, the target id only where an object gives the order.
    virtual std::uint32_t GetContextOrder(std::uint32_t soldierID, KQVector3& point, std::uint32_t& targetID) {
        (void)soldierID, (void)point, (void)targetID;
        return 0;
    }
    // The soldier's platoon can carry out the order now; the target is the order's object.
    virtual bool IsOrderAllowed(std::uint32_t soldierID, const KQVector3& point, std::uint32_t order,
                                IVokSimController* target) {
        (void)soldierID, (void)point, (void)order, (void)target;
        return false;
    }
    // Sends the order's message, its payloads taken from the arguments its row names.
    virtual void SendOrder(std::uint32_t order, ISimHuman* soldier, std::uint32_t targetID, const KQVector3& point,
                           bool flag) {
        (void)order, (void)soldier, (void)targetID, (void)point, (void)flag;
    }
    // A voice command for the primary local player's soldier: true when it sent a squad
    // order or raised an item command.
    virtual bool IssueCommand(std::uint32_t command) {
        (void)command;
        return false;
    }
};
