#include "sound/controllers/KQAudioControllerMgr.h"

#include "core/debug/KQAssert.h"
#include "sound/ISoundPropagation.h"
// The controller kind follows the object's type queries; the interface is the simulated
// objects' own, below every kind of them.
#include "sim/objects/ISimVehicle.h"

namespace {

// The vehicle types that fly, and the wheeled ones; every other type runs on tracks.
constexpr std::int32_t kHelicopterType = 5;
constexpr std::int32_t kJetType = 6;
constexpr std::int32_t kLastWheeledType = 1;

}  // namespace

KQAudioControllerMgr::KQAudioControllerMgr()
    : mGunPool(KQMemoryPool<SimGunAudioController>::BuildOnFirstUse{}, 12, 4, 4, "SimGunAudio"),
      mHumanPool(KQMemoryPool<SimHumanAudioController>::BuildOnFirstUse{}, 60, 4, 4, "SimHumanAudio"),
      mWheeledPool(KQMemoryPool<SimWhVehicleAudioController>::BuildOnFirstUse{}, 10, 2, 1, "SimWhVHAudio"),
      mTrackedPool(KQMemoryPool<SimTrVehicleAudioController>::BuildOnFirstUse{}, 10, 2, 1, "SimTRVHAudio") {
    mLists[KQAudioController::kKind_SimGun].SetCapacity(5);
    mLists[KQAudioController::kKind_SimHuman].SetCapacity(60);
    mLists[KQAudioController::kKind_SimWhVehicle].SetCapacity(10);
    mLists[KQAudioController::kKind_SimTrVehicle].SetCapacity(10);
}

KQAudioControllerMgr::~KQAudioControllerMgr() {
    KQASSERT(GetCount() == 0 && "every controller detached");
    RemoveAll();
}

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
    if (type == kJetType) return KQAudioController::kKind_SimJet;
    if (type == kHelicopterType) return KQAudioController::kKind_SimHelicopter;
    if (type >= 0 && type <= kLastWheeledType) return KQAudioController::kKind_SimWhVehicle;
    return KQAudioController::kKind_SimTrVehicle;
}

KQAudioController* KQAudioControllerMgr::Attach(IVokSimController* object) {
    const std::int32_t kind = ClassifyObject(object);
    if (kind == kNoKind) return nullptr;
    if (KQAudioController* existing = FindByObject(object)) {
        KQASSERT(false && "the object attached before");
        return existing;
    }
    KQAudioController* controller = CreateController(kind);
    if (!controller) return nullptr;
    controller->AttachTo(object);
    mLists[kind].Add(controller);
    return controller;
}

// Found by its pointer alone: an object detaches from its destructor, where its kind's
// queries may no longer answer.
void KQAudioControllerMgr::Detach(IVokSimController* object) {
    if (!object) {
        KQASSERT(false);
        return;
    }
    for (KQArray<KQAudioController*>& list : mLists) {
        for (std::uint32_t i = 0; i < list.Size(); ++i) {
            if (list[i]->GetAttachedObject() != object) continue;
            ReleaseController(list[i]);
            list.RemoveAt(i);
            return;
        }
    }
}

KQAudioController* KQAudioControllerMgr::FindByObject(const IVokSimController* object) const {
    if (!object) return nullptr;
    for (const KQArray<KQAudioController*>& list : mLists)
        for (KQAudioController* controller : list)
            if (controller->GetAttachedObject() == object) return controller;
    return nullptr;
}

std::uint32_t KQAudioControllerMgr::GetCount(std::int32_t kind) const {
    return kind >= 0 && kind < static_cast<std::int32_t>(KQAudioController::kNumKinds) ? mLists[kind].Size() : 0u;
}

std::uint32_t KQAudioControllerMgr::GetCount() const {
    std::uint32_t n = 0;
    for (const KQArray<KQAudioController*>& list : mLists) n += list.Size();
    return n;
}

void KQAudioControllerMgr::RemoveAll() {
    for (KQArray<KQAudioController*>& list : mLists) {
        for (KQAudioController* controller : list) ReleaseController(controller);
        list.RemoveAll();
    }
}

void KQAudioControllerMgr::Update() {
    const ISoundPropagation* world = ISoundPropagation::Get();
    if (!world) return;
    for (const KQArray<KQAudioController*>& list : mLists)
        for (KQAudioController* controller : list) controller->UpdatePropagation(*world);
}

KQAudioController* KQAudioControllerMgr::CreateController(std::int32_t kind) {
    switch (kind) {
        case KQAudioController::kKind_SimGun: return mGunPool.Allocate();
        case KQAudioController::kKind_SimHuman: return mHumanPool.Allocate();
        case KQAudioController::kKind_SimWhVehicle: return mWheeledPool.Allocate();
        case KQAudioController::kKind_SimTrVehicle: return mTrackedPool.Allocate();
        default: return nullptr;  // jets and helicopters have no controllers yet
    }
}

void KQAudioControllerMgr::ReleaseController(KQAudioController* controller) {
    const KQAudioController::Kind kind = controller->GetKind();
    controller->Reset();
    switch (kind) {
        case KQAudioController::kKind_SimGun: mGunPool.Free(static_cast<SimGunAudioController*>(controller)); break;
        case KQAudioController::kKind_SimHuman: mHumanPool.Free(static_cast<SimHumanAudioController*>(controller)); break;
        case KQAudioController::kKind_SimWhVehicle:
            mWheeledPool.Free(static_cast<SimWhVehicleAudioController*>(controller));
            break;
        case KQAudioController::kKind_SimTrVehicle:
            mTrackedPool.Free(static_cast<SimTrVehicleAudioController*>(controller));
            break;
        default: KQASSERT(false); break;
    }
}
