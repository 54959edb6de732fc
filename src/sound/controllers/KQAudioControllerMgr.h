// KQAudioControllerMgr: owns every audio controller of the game: for each of the eight kinds a
// pool and a list of the controllers in use. The sound manager hands it the objects' attach and
// detach requests and asks it for event controllers (a bullet's impact); it runs them each frame
// while objects update, pauses them, and turns the enable and disable messages into calls.
#pragma once

#include <cstdint>
#include <memory>

#include "core/containers/KQMemoryPool.h"
#include "sound/controllers/AudioControllerList.h"
#include "sound/controllers/GunshotHitController.h"
#include "sound/controllers/PeriodicCombatController.h"
#include "sound/controllers/KQAudioController.h"
#include "sound/controllers/SimGunAudioController.h"
#include "sound/controllers/SimHelicopterAudioController.h"
#include "sound/controllers/SimHumanAudioController.h"
#include "sound/controllers/SimJetAudioController.h"
#include "sound/controllers/SimVehicleAudioController.h"

class IVokSimController;
class KQGameMessage;

class KQAudioControllerMgr {
public:
    static constexpr std::int32_t kNoKind = -1;

    // The pools and the lists (closed).
    KQAudioControllerMgr();
    // Every controller still in a list goes back to its pool (an assertion for an object's: its
    // object never detached it).
    ~KQAudioControllerMgr();
    KQAudioControllerMgr(const KQAudioControllerMgr&) = delete;
    KQAudioControllerMgr& operator=(const KQAudioControllerMgr&) = delete;

    // The enable and disable handlers. Once.
    void Initialize();
    bool IsInitialized() const { return mInitialized; }
    // A new controller of the object's kind bound to it; the one it has when it attached
    // before (an assertion). Null for a null object (an assertion) and for an object of no
    // kind.
    KQAudioController* Attach(IVokSimController* object);
    // The object's controller shut down and back to its pool; nothing when it has none or its
    // list is closed (a null object is an assertion). Found by the pointer alone: an object
    // detaches from its destructor, where its type queries may no longer answer.
    void Detach(IVokSimController* object);
    // A controller of an object kind (2-7) from its pool, reset; null (an assertion) for another.
    KQAudioController* CreateController(std::int32_t kind);
    // An impact's controller from its pool, entered in its list and reset; null (an assertion)
    // when none can be had.
    GunshotHitController* CreateGunshotHitController();
    // A distant-combat controller from its pool, entered in its list and reset; null (an
    // assertion) when none can be had.
    PeriodicCombatController* CreatePeriodicCombatController();
    // Back to its kind's pool (after its Shutdown); null ignored.
    void ReleaseController(KQAudioController* controller, std::int32_t kind);
    // The controller of the object of that id: of the kind, or with -1 of the object's own.
    KQAudioController* FindController(std::int32_t gameObjectID, std::int32_t kind) const;
    KQAudioController* FindByObject(const IVokSimController* object) const;
    // The controller index of the object's kind: a mounted gun 2, a soldier 3, then a vehicle
    // by its class (6 a jet 4, 5 a helicopter 5, 0 and 1 wheeled 6, any other tracked 7);
    // kNoKind else.
    static std::int32_t ClassifyObject(const IVokSimController* object);
    // Controllers in the lists, of one kind and of all.
    std::uint32_t GetCount(std::int32_t kind) const;
    std::uint32_t GetCount() const;
    const AudioControllerList* GetList(std::int32_t kind) const;
    // Every controller shut down and back to its pool; every list closed.
    void RemoveAll();
    // The event controllers (impacts, battle ambience) shut down and back to their pools: they
    // hold emitters and targets of the sound manager, which gives them back before it ends.
    void RemoveEventControllers();
    // Once a frame, while objects update: each kind's controllers run the frame and the done
    // ones go back.
    void Update();
    void RefreshSpatial();
    // Passed to the controllers only when it changes.
    void SetPaused(bool pause);
    bool IsPaused() const { return mPaused != 0; }
    // The object's controller speaks the emitter's line; false when it has none.
    bool Speak(IVokSimController* object, Emitter* emitter, float delay);

private:
    void HandleEnableController(KQGameMessage* msg);
    void HandleDisableController(KQGameMessage* msg);
    KQAudioController* FindForMessage(KQGameMessage* msg, float& fadeTime, const char* who) const;

    std::uint8_t mPaused = 0;
    bool mInitialized = false;
    std::unique_ptr<AudioControllerList> mLists[KQAudioController::kNumKinds];
    std::unique_ptr<KQMemoryPool<GunshotHitController>> mBulletHitPool;
    std::unique_ptr<KQMemoryPool<PeriodicCombatController>> mCombatPool;
    std::unique_ptr<KQMemoryPool<SimGunAudioController>> mGunPool;
    std::unique_ptr<KQMemoryPool<SimHumanAudioController>> mHumanPool;
    std::unique_ptr<KQMemoryPool<SimJetAudioController>> mJetPool;
    std::unique_ptr<KQMemoryPool<SimHelicopterAudioController>> mHelicopterPool;
    std::unique_ptr<KQMemoryPool<SimWhVehicleAudioController>> mWheeledPool;
    std::unique_ptr<KQMemoryPool<SimTrVehicleAudioController>> mTrackedPool;
};
