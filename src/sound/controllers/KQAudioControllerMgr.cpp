/*
 * Keeps one pool and one list of live controllers for each kind, both reached by the kind's
 * number. Attach sorts a simulated object into a kind and hands it to that list, while bullet hits
 * and combat sounds have no object and enter through their own create methods. CreateController
 * and ReleaseController map a kind to its pool. Update, run while the simulation updates its
 * objects, advances every list and then removes the controllers that are done. Two messages,
 * registered by Initialize, enable or disable the controller of a game object.
 */
#include "sound/controllers/KQAudioControllerMgr.h"

#include "core/debug/KQAssert.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "sim/IVokObjectMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/ISimVehicle.h"
#include "sim/objects/IVokSimController.h"
#include "sim/objects/KQGameObject.h"

namespace {

using Handler = KQGameMessageHandler<KQAudioControllerMgr>;

// The vehicle classes that fly, and the wheeled ones; every other class runs on tracks.
constexpr std::int32_t kHelicopterClass = 5;
constexpr std::int32_t kJetClass = 6;
constexpr std::int32_t kLastWheeledClass = 1;

// Initial list capacities by kind.
constexpr std::uint32_t kListCapacity[KQAudioController::kNumKinds] = {50, 10, 5, 60, 5, 5, 10, 10};

// Guards each use of a caller's kind as an index into the lists: 0 to 7 pass, while negative
// numbers and 8 or more do not.
bool IsKind(std::int32_t kind) { return kind >= 0 && kind < static_cast<std::int32_t>(KQAudioController::kNumKinds); }

template <typename T>
std::unique_ptr<KQMemoryPool<T>> MakePool(std::int32_t perBlock, std::int32_t first, std::int32_t grow, const char* name) {
    return std::make_unique<KQMemoryPool<T>>(typename KQMemoryPool<T>::BuildOnFirstUse{}, perBlock, first, grow, name);
}

// Turns a pool's own type into the common base, so CreateController can treat the object kinds
// alike. A missing pool gives null, the same as a failed allocation.
template <typename T>
KQAudioController* Take(KQMemoryPool<T>* pool) {
    return pool ? pool->Allocate() : nullptr;
}

}  // namespace

KQAudioControllerMgr::KQAudioControllerMgr()
    : mBulletHitPool(MakePool<GunshotHitController>(48, 2, 12, "BulletHitAudio")),
      mCombatPool(MakePool<PeriodicCombatController>(4, 2, 1, "CombatConAudio")),
      mGunPool(MakePool<SimGunAudioController>(12, 4, 4, "SimGunAudio")),
      mHumanPool(MakePool<SimHumanAudioController>(60, 4, 4, "SimHumanAudio")),
      mJetPool(MakePool<SimJetAudioController>(5, 4, 4, "SimJetAudio")),
      mHelicopterPool(MakePool<SimHelicopterAudioController>(5, 2, 1, "SimHeloAudio")),
      mWheeledPool(MakePool<SimWhVehicleAudioController>(10, 2, 1, "SimWhVHAudio")),
      mTrackedPool(MakePool<SimTrVehicleAudioController>(10, 2, 1, "SimTRVHAudio")) {
    // The pools already exist when this body runs, so the lists, which get a pointer to this
    // manager, are built after them.
    for (std::int32_t kind = 0; kind < static_cast<std::int32_t>(KQAudioController::kNumKinds); ++kind) {
        mLists[kind] = std::make_unique<AudioControllerList>(this, kind, kListCapacity[kind]);
        mLists[kind]->RemoveAll();
    }
}

KQAudioControllerMgr::~KQAudioControllerMgr() {
    // The handlers exist only if Initialize ran, and the message manager may already be gone by
    // now.
    if (mInitialized) {
        if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) {
            messages->UnregisterProcessor(kMsgID_EnableController, this);
            messages->UnregisterProcessor(kMsgID_DisableController, this);
        }
    }
    // No object will ever detach these controllers, so they are removed before the loop asserts
    // that the lists are empty. The object kinds should have been detached by their owners; any
    // left over are still removed, while the pools, being members, still exist.
    RemoveEventControllers();
    for (std::unique_ptr<AudioControllerList>& list : mLists) {
        KQASSERT(list->GetCount() == 0 && "every controller detached");
        list->RemoveAll();
    }
}

// ClassifyObject never returns these two kinds, so Attach and Detach don't manage what these lists
// hold.
void KQAudioControllerMgr::RemoveEventControllers() {
    mLists[KQAudioController::kKind_BulletHit]->RemoveAll();
    mLists[KQAudioController::kKind_Combat]->RemoveAll();
}

void KQAudioControllerMgr::Initialize() {
    // A second call must not register the handlers again. The flag also tells the destructor that
    // there is something to unregister.
    if (mInitialized) return;
    mInitialized = true;
    // The scripts and the respawn show and hide objects from the simulation's master.
    Handler::Register(this, kMsgID_EnableController, &KQAudioControllerMgr::HandleEnableController,
                      KQSenderRights::Host());
    Handler::Register(this, kMsgID_DisableController, &KQAudioControllerMgr::HandleDisableController,
                      KQSenderRights::Host());
}

// Guns and soldiers are recognised before vehicles. An object that is none of these gets kNoKind
// without an assertion, as it simply has no controller; only a null object is an error.
std::int32_t KQAudioControllerMgr::ClassifyObject(const IVokSimController* object) {
    if (!object) {
        KQASSERT(false);
        return kNoKind;
    }
    if (object->IsSimGun()) return KQAudioController::kKind_SimGun;
    if (object->IsSimHuman()) return KQAudioController::kKind_SimHuman;
    if (!object->IsSimVehicle()) return kNoKind;
    const ISimVehicle* vehicle = object->GetSimVehicleInterfaceConst();
    if (!vehicle) return kNoKind;
    const std::int32_t type = vehicle->GetVehicleType();
    if (type == kJetClass) return KQAudioController::kKind_SimJet;
    if (type == kHelicopterClass) return KQAudioController::kKind_SimHelicopter;
    if (type >= 0 && type <= kLastWheeledClass) return KQAudioController::kKind_SimWhVehicle;
    // Everything not matched above counts as tracked, negative types included: type 1 is wheeled,
    // 2 is tracked, 5 a helicopter and 6 a jet.
    return KQAudioController::kKind_SimTrVehicle;
}

// Null is a normal answer for an object of no kind, so callers must expect it.
KQAudioController* KQAudioControllerMgr::Attach(IVokSimController* object) {
    if (!object) {
        KQASSERT(false);
        return nullptr;
    }
    const std::int32_t kind = ClassifyObject(object);
    if (!IsKind(kind)) return nullptr;
    return mLists[kind]->Attach(object);
}

// Looks for the object in the lists instead of classifying it again, so the result doesn't depend
// on what the object now reports about itself. The search stops at the first list that knows it,
// and an object without a controller is ignored.
void KQAudioControllerMgr::Detach(IVokSimController* object) {
    if (!object) {
        KQASSERT(false);
        return;
    }
    for (std::unique_ptr<AudioControllerList>& list : mLists) {
        if (list->FindByObject(object)) {
            list->Detach(object);
            return;
        }
    }
}

// Serves only the kinds bound to an object. The two event kinds reach the assertion, because they
// have their own create methods that also add them to their lists.
KQAudioController* KQAudioControllerMgr::CreateController(std::int32_t kind) {
    KQAudioController* controller = nullptr;
    switch (kind) {
        case KQAudioController::kKind_SimGun: controller = Take(mGunPool.get()); break;
        case KQAudioController::kKind_SimHuman: controller = Take(mHumanPool.get()); break;
        case KQAudioController::kKind_SimWhVehicle: controller = Take(mWheeledPool.get()); break;
        case KQAudioController::kKind_SimTrVehicle: controller = Take(mTrackedPool.get()); break;
        case KQAudioController::kKind_SimJet: controller = Take(mJetPool.get()); break;
        case KQAudioController::kKind_SimHelicopter: controller = Take(mHelicopterPool.get()); break;
        default: KQASSERT(false); return nullptr;
    }
    // A pooled controller may carry the state of its last use, so it is reset before anyone sees
    // it.
    if (controller) controller->Reset();
    return controller;
}

// The controller is listed at once but stays silent until the caller runs Start. It is not the
// caller's to free: when it is done, whether the sound ended or Start failed, the next active
// Update removes it, and the pointer must not be used after that.
GunshotHitController* KQAudioControllerMgr::CreateGunshotHitController() {
    GunshotHitController* controller = mBulletHitPool ? mBulletHitPool->Allocate() : nullptr;
    if (!controller) {
        KQASSERT(false);
        return nullptr;
    }
    mLists[KQAudioController::kKind_BulletHit]->Add(controller);
    controller->Reset();
    return controller;
}

// Listed and reset in the same way as a bullet hit, so it too is updated and removed through its
// list.
PeriodicCombatController* KQAudioControllerMgr::CreatePeriodicCombatController() {
    PeriodicCombatController* controller = mCombatPool ? mCombatPool->Allocate() : nullptr;
    if (!controller) {
        KQASSERT(false);
        return nullptr;
    }
    mLists[KQAudioController::kKind_Combat]->Add(controller);
    controller->Reset();
    return controller;
}

// The kind must be the one the controller was created with: the static_cast checks nothing, and a
// wrong kind would hand the object to another type's pool. Shutdown isn't called here, so emitters
// and targets must have been given back before.
void KQAudioControllerMgr::ReleaseController(KQAudioController* controller, std::int32_t kind) {
    if (!controller) return;
    switch (kind) {
        case KQAudioController::kKind_BulletHit:
            mBulletHitPool->Free(static_cast<GunshotHitController*>(controller));
            break;
        case KQAudioController::kKind_Combat:
            mCombatPool->Free(static_cast<PeriodicCombatController*>(controller));
            break;
        case KQAudioController::kKind_SimGun: mGunPool->Free(static_cast<SimGunAudioController*>(controller)); break;
        case KQAudioController::kKind_SimHuman:
            mHumanPool->Free(static_cast<SimHumanAudioController*>(controller));
            break;
        case KQAudioController::kKind_SimJet: mJetPool->Free(static_cast<SimJetAudioController*>(controller)); break;
        case KQAudioController::kKind_SimHelicopter:
            mHelicopterPool->Free(static_cast<SimHelicopterAudioController*>(controller));
            break;
        case KQAudioController::kKind_SimWhVehicle:
            mWheeledPool->Free(static_cast<SimWhVehicleAudioController*>(controller));
            break;
        case KQAudioController::kKind_SimTrVehicle:
            mTrackedPool->Free(static_cast<SimTrVehicleAudioController*>(controller));
            break;
        default: KQASSERT(false); break;
    }
}

// With kNoKind the kind is worked out from the object itself, which must therefore still be known
// to the object manager. With a given kind that list is searched directly.
KQAudioController* KQAudioControllerMgr::FindController(std::int32_t gameObjectID, std::int32_t kind) const {
    if (kind == kNoKind) {
        const IVokObjectMgr* objects = IVokObjectMgr::Get();
        // The sign is tested before the cast, since -1 would otherwise turn into the id
        // 4294967295.
        KQGameObject* object =
            objects && gameObjectID >= 0 ? objects->GetGameObject(static_cast<std::uint32_t>(gameObjectID)) : nullptr;
        const IVokSimController* controller = object ? object->GetSimControllerInterface() : nullptr;
        if (!controller) return nullptr;
        kind = ClassifyObject(controller);
    }
    if (!IsKind(kind)) return nullptr;
    return mLists[kind]->FindByID(gameObjectID);
}

// Searches the lists one after another, as no kind is given. Null in gives null out without an
// assertion, unlike Attach.
KQAudioController* KQAudioControllerMgr::FindByObject(const IVokSimController* object) const {
    if (!object) return nullptr;
    for (const std::unique_ptr<AudioControllerList>& list : mLists)
        if (KQAudioController* controller = list->FindByObject(object)) return controller;
    return nullptr;
}

std::uint32_t KQAudioControllerMgr::GetCount(std::int32_t kind) const {
    // An invalid kind counts as empty and never indexes the array.
    return IsKind(kind) ? mLists[kind]->GetCount() : 0u;
}

std::uint32_t KQAudioControllerMgr::GetCount() const {
    std::uint32_t n = 0;
    for (const std::unique_ptr<AudioControllerList>& list : mLists) n += list->GetCount();
    return n;
}

const AudioControllerList* KQAudioControllerMgr::GetList(std::int32_t kind) const {
    return IsKind(kind) ? mLists[kind].get() : nullptr;
}

void KQAudioControllerMgr::RemoveAll() {
    for (std::unique_ptr<AudioControllerList>& list : mLists) list->RemoveAll();
}

void KQAudioControllerMgr::Update() {
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    // While object updates are inactive no controller advances, and finished ones stay in their
    // lists until updates resume.
    if (sim && sim->AreObjectUpdatesActive()) {
        const KQClockMgr* clock = KQClockMgr::Get();
        // Without a clock the step is 0: times stand still, but the lists are still updated and
        // cleared of done controllers.
        const float dt = clock ? clock->GetFrameTime() : 0.0f;
        for (std::unique_ptr<AudioControllerList>& list : mLists) {
            list->UpdateAll(dt);
            // Runs after the update, so a controller that finishes in this frame also leaves its
            // list in this frame.
            list->RemoveDone();
        }
    }
}

// Not tied to the simulation's state, so positions are refreshed even while Update does nothing.
void KQAudioControllerMgr::RefreshSpatial() {
    for (std::unique_ptr<AudioControllerList>& list : mLists) list->RefreshAll();
}

void KQAudioControllerMgr::SetPaused(bool pause) {
    const std::uint8_t state = pause ? 1 : 0;
    // Only a change is passed on; repeating the current state doesn't reach the controllers.
    if (state == mPaused) return;
    mPaused = state;
    for (std::unique_ptr<AudioControllerList>& list : mLists) list->SetPausedAll(pause);
}

// True means only that a controller was found and given the request, not that anything is heard.
// An object without a controller gives false and no assertion.
bool KQAudioControllerMgr::Speak(IVokSimController* object, Emitter* emitter, float delay) {
    if (!object) {
        KQASSERT(false);
        return false;
    }
    KQAudioController* controller = FindByObject(object);
    if (!controller) return false;
    controller->Speak(emitter, delay);
    return true;
}

KQAudioController* KQAudioControllerMgr::FindForMessage(KQGameMessage* msg, float& fadeTime, const char* who) const {
    // The payload types are checked before either is read: the object's id first, then the fade
    // time.
    if (!msg || !KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQFloat}, who)) return nullptr;
    const std::uint32_t id = msg->GetPayloadUInt(0);
    fadeTime = msg->GetPayloadFloat(1);
    // Ids are signed from here on. A value such as 0x80000000 would turn negative, so it is
    // rejected before the cast.
    if (id > 0x7FFFFFFFu) return nullptr;
    return FindController(static_cast<std::int32_t>(id), kNoKind);
}

// A message for an object without a controller is dropped silently. The kind found must override
// Enable, since the base version only asserts.
void KQAudioControllerMgr::HandleEnableController(KQGameMessage* msg) {
    float fade = 0.0f;
    if (KQAudioController* controller = FindForMessage(msg, fade, "KQAudioControllerMgr::HandleEnableController"))
        controller->Enable(fade);
}

// Mirrors the enable handler, with the same lookup and the same need for an override, here of
// Disable.
void KQAudioControllerMgr::HandleDisableController(KQGameMessage* msg) {
    float fade = 0.0f;
    if (KQAudioController* controller = FindForMessage(msg, fade, "KQAudioControllerMgr::HandleDisableController"))
        controller->Disable(fade);
}
