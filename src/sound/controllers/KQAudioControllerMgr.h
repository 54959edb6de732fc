// KQAudioControllerMgr: owns the audio controllers of the game's simulated objects: one pool and
// one list of live controllers for each kind of object (mounted gun, soldier, wheeled and
// tracked ground vehicle). The sound manager hands it the attach and detach requests.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/containers/KQMemoryPool.h"
#include "sound/controllers/KQAudioController.h"
#include "sound/controllers/SimGunAudioController.h"
#include "sound/controllers/SimHumanAudioController.h"
#include "sound/controllers/SimVehicleAudioController.h"

class IVokSimController;

class KQAudioControllerMgr {
public:
    static constexpr std::int32_t kNoKind = -1;

    KQAudioControllerMgr();
    // Every controller still attached goes back to its pool (an assertion: its object never
    // detached it).
    ~KQAudioControllerMgr();
    KQAudioControllerMgr(const KQAudioControllerMgr&) = delete;
    KQAudioControllerMgr& operator=(const KQAudioControllerMgr&) = delete;

    // A new controller of the object's kind bound to it; the one it has when it attached
    // before (an assertion). Null for a null object (an assertion) and for an object of a kind
    // without controllers (jets, helicopters, anything but a gun, a soldier or a vehicle).
    KQAudioController* Attach(IVokSimController* object);
    // The object's controller goes back to its pool; nothing when it has none (a null object is
    // an assertion).
    void Detach(IVokSimController* object);
    // The object's controller, or null.
    KQAudioController* FindByObject(const IVokSimController* object) const;
    // The controller index of the object's kind: a mounted gun, a soldier, then a vehicle by
    // its type (6 a jet, 5 a helicopter, 0 and 1 wheeled, any other tracked); kNoKind else.
    static std::int32_t ClassifyObject(const IVokSimController* object);
    // Controllers attached now, of one kind and of all.
    std::uint32_t GetCount(std::int32_t kind) const;
    std::uint32_t GetCount() const;
    // Every controller goes back to its pool.
    void RemoveAll();
    // Once a frame: every controller's positioned sounds are told how they reach the nearest
    // local player, when the world can tell (ISoundPropagation).
    void Update();

private:
    KQAudioController* CreateController(std::int32_t kind);
    void ReleaseController(KQAudioController* controller);

    KQMemoryPool<SimGunAudioController> mGunPool;
    KQMemoryPool<SimHumanAudioController> mHumanPool;
    KQMemoryPool<SimWhVehicleAudioController> mWheeledPool;
    KQMemoryPool<SimTrVehicleAudioController> mTrackedPool;
    KQArray<KQAudioController*> mLists[KQAudioController::kNumKinds];
};
