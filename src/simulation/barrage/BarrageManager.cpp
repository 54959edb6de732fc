/*
 * Owns the barrages of a mission in two lists and drives them on the master console. Barrages
 * enter either from the mission's setup or from a saved stream, both by way of MakeBarrage and
 * AddBarrage, and leave through ClearBarrages. Script messages look up their barrage by script id
 * and are checked before they change it, while Update advances both lists. The ally list is shared
 * state: clearing the barrages empties it too, and an empty list is the sign for Update to collect
 * it again.
 */
#include "simulation/barrage/BarrageManager.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "data/mission/SetupFileData.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/barrage/BarrageEffect.h"
#include "simulation/barrage/BarrageKinds.h"
#include "simulation/barrage/ProximityBarrage.h"

namespace {

// Steps shorter than this are skipped and not added up for a later frame.
constexpr float kSmallestStep = 0.001f;
constexpr const char* kReader = "BarrageManager::Read";
// An activation of a duration strictly between these is refused: 0.01 or less has no time
// limit, and a limited one lasts at least five seconds.
constexpr float kNoLimitDuration = 0.01f;
// So a duration of 0 passes as unlimited, 3 is refused and 5 passes as a limited one.
constexpr float kShortestLimitedDuration = 5.0f;

using Handler = KQGameMessageHandler<BarrageManager>;
// An entry that names no rights accepts its message from the local console only.
struct OwnMessage {
    std::uint16_t mID;
    Handler::Method mMethod;
    KQSenderRights mRights = KQSenderRights::LocalOnly();
};
// Registration and unregistration both walk this table, so a message added here is covered by
// both.
constexpr OwnMessage kBarrageMessages[] = {
    {kMsgID_ActivateBarrage, &BarrageManager::OnActivateBarrage},
    {kMsgID_DeactivateBarrage, &BarrageManager::OnDeactivateBarrage},
    // The script ends the game on the master, which tells every console.
    {kMsgID_EndGameAll, &BarrageManager::OnEndGameAll, KQSenderRights::Host()},
    {kMsgID_WalkBarrage, &BarrageManager::OnWalkBarrage},
    {kMsgID_MoveBarrage, &BarrageManager::OnMoveBarrage},
};

}  // namespace

BarrageManager::BarrageManager() { RegisterMessageHandlers(); }

// The handlers were registered with this object's address, so they have to be gone before the
// object is.
BarrageManager::~BarrageManager() {
    ClearBarrages();
    UnregisterMessageHandlers();
}

void BarrageManager::RegisterMessageHandlers() {
    for (const OwnMessage& own : kBarrageMessages) Handler::Register(this, own.mID, own.mMethod, own.mRights, 0);
}

void BarrageManager::UnregisterMessageHandlers() {
    // With no message manager there is nothing to unregister from, and the destructor still
    // completes.
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get())
        for (const OwnMessage& own : kBarrageMessages) messages->UnregisterProcessor(own.mID, this);
}

void BarrageManager::OnEndGameAll(KQGameMessage* msg) {
    // The master's own end of the game; another console's may not clear its barrages.
    if (mIsMaster) ClearBarrages();
}

BarrageEffect* BarrageManager::FindMessageBarrage(KQGameMessage* msg, std::uint16_t argumentClass, const char* who,
                                                  bool* proximity) {
    // The assertion reports the misuse; the test after it keeps the message from having an effect
    // where execution goes on past an assertion.
    KQASSERT_TEXT(mIsMaster, "mIsMaster");
    if (!mIsMaster) return nullptr;
    // The mission scripts run on the master and send these to it alone (the registrations
    // take them from this console only).
    if (!KQHasPayloads(msg, {kClassID_KQInt, argumentClass}, who)) return nullptr;
    std::int32_t scriptID = 0;
    msg->GetPayload(0, scriptID);
    BarrageEffect* found = nullptr;
    bool foundProximity = false;
    // The search does not stop at a match. If a plain and a proximity barrage share script id 7,
    // the proximity one is returned and the flag is true.
    for (const bool isProximity : {false, true}) {
        const KQArray<BarrageEffect*>& list = isProximity ? mProximityBarrages : mBarrages;
        for (std::uint32_t i = 0; i < list.Size(); ++i) {
            if (list[i] && list[i]->GetScriptID() == scriptID) {
                found = list[i];
                foundProximity = isProximity;
            }
        }
    }
    // An unknown id asserts and comes back as null, with the proximity flag false; each handler
    // then returns without reading its second payload.
    KQASSERT_TEXT(found != nullptr, "valid");
    if (proximity) *proximity = foundProximity;
    return found;
}

void BarrageManager::OnActivateBarrage(KQGameMessage* msg) {
    BarrageEffect* barrage = FindMessageBarrage(msg, kClassID_KQFloat, "BarrageManager::OnActivateBarrage");
    if (!barrage) return;
    // The test below is the negation of the accepted ranges, so a NaN, which fails both
    // comparisons, is refused.
    float duration = 0.0f;
    msg->GetPayload(1, duration);
    // Not finite, or a limit shorter than the shortest one: refused.
    const bool refused = !(duration <= kNoLimitDuration || duration >= kShortestLimitedDuration);
    KQASSERT_TEXT(!refused, "false");
    if (!refused) barrage->Activate(duration);
}

void BarrageManager::OnDeactivateBarrage(KQGameMessage* msg) {
    BarrageEffect* barrage = FindMessageBarrage(msg, kClassID_KQBool, "BarrageManager::OnDeactivateBarrage");
    if (!barrage) return;
    bool immediately = false;
    msg->GetPayload(1, immediately);
    barrage->Deactivate(immediately);
}

void BarrageManager::OnWalkBarrage(KQGameMessage* msg) {
    bool proximity = false;
    BarrageEffect* barrage = FindMessageBarrage(msg, kClassID_KQFloat, "BarrageManager::OnWalkBarrage", &proximity);
    if (!barrage) return;
    float duration = 0.0f;
    msg->GetPayload(1, duration);
    // Only an active plain barrage walks, over a finite time.
    const bool refused = proximity || !barrage->IsActive() || !std::isfinite(duration);
    KQASSERT_TEXT(!refused, "false");
    if (!refused) barrage->Walk(duration);
}

void BarrageManager::OnMoveBarrage(KQGameMessage* msg) {
    BarrageEffect* barrage = FindMessageBarrage(msg, kClassID_KQFloat3, "BarrageManager::OnMoveBarrage");
    if (!barrage) return;
    KQVector3 centre;
    msg->GetPayload(1, centre);
    // Moving is the reverse case of walking: the barrage must be inactive. Either kind may be
    // moved, and one bad coordinate refuses the whole move.
    const bool refused = barrage->IsActive() || !std::isfinite(centre.x) || !std::isfinite(centre.y) ||
                         !std::isfinite(centre.z);
    KQASSERT_TEXT(!refused, "false");
    if (!refused) barrage->MoveTo(centre);
}

// Null is dropped here, which is why Update and Write can use the list elements without a test.
void BarrageManager::AddBarrage(BarrageEffect* barrage, bool proximity) {
    if (!barrage) return;
    barrage->SetPlayerAllies(mPlayerAllies);
    (proximity ? mProximityBarrages : mBarrages).Add(barrage);
}

// The arrays hold plain pointers, so the objects are deleted first and the arrays emptied after,
// leaving no dangling entries for a second call to delete again.
void BarrageManager::ClearBarrages() {
    for (std::uint32_t i = 0; i < mBarrages.Size(); ++i) delete mBarrages[i];
    for (std::uint32_t i = 0; i < mProximityBarrages.Size(); ++i) delete mProximityBarrages[i];
    mBarrages.RemoveAll();
    mProximityBarrages.RemoveAll();
    mPlayerAllies.RemoveAll();
}

// The list is emptied before collecting, so a repeated call does not pile up the same ids.
void BarrageManager::RebuildPlayerAllies() {
    mPlayerAllies.RemoveAll();
    KQASSERT_TEXT(mAllySource != nullptr, "ism");
    if (mAllySource) mAllySource->CollectPlayerAllies(mPlayerAllies);
}

void BarrageManager::Update(float dt) {
    if (!mIsMaster || dt < kSmallestStep) return;
    // Remembered before the rebuild, because the size afterwards no longer tells whether the
    // barrages hold an outdated list. While the source yields nobody, this is true on every frame.
    const bool alliesRebuilt = mPlayerAllies.Size() == 0;
    if (alliesRebuilt) RebuildPlayerAllies();
    for (KQArray<BarrageEffect*>* list : {&mBarrages, &mProximityBarrages}) {
        for (std::uint32_t i = 0; i < list->Size(); ++i) {
            BarrageEffect* barrage = (*list)[i];
            if (alliesRebuilt) barrage->SetPlayerAllies(mPlayerAllies);
            barrage->Update(dt);
        }
    }
}

// The caller owns the result. The index is kept by the barrage as its setup index, which Write
// saves so that Read can find the same entry again.
BarrageEffect* BarrageManager::MakeBarrage(const SetupFileData& setup, std::uint32_t index, bool setUp) {
    const BarrageEntry& entry = setup.GetBarrage(index);
    const BarrageKindInfo* ordnance = GetBarrageKind(entry.mType);
    // Intensity indexes the three-element arrays of the ordnance row, hence the range 0 to 2. The
    // check comes before the allocation, so a refusal leaves nothing to free.
    if (!KQVERIFY_TEXT(ordnance != nullptr && entry.mIntensity >= 0 && entry.mIntensity <= 2, "false")) return nullptr;
    // Either trigger makes it a proximity barrage. LoadMission and Read repeat this test to choose
    // or check the list, so the three must stay the same.
    const bool proximity = entry.mSquadProximityTriggered || entry.mEnemyProximityTriggered;
    BarrageEffect* barrage = proximity ? new ProximityBarrage(static_cast<std::int32_t>(index), mWorld)
                                       : new BarrageEffect(static_cast<std::int32_t>(index), mWorld);
    barrage->Initialize(&entry, ordnance, mPlayerAllies, setUp);
    return barrage;
}

void BarrageManager::LoadMission(const SetupFileData* setup, bool master) {
    mIsMaster = master;
    ClearBarrages();
    if (!mIsMaster || !setup) return;
    // Must follow ClearBarrages, which empties the ally list, and precede MakeBarrage, which
    // passes that list to each new barrage.
    RebuildPlayerAllies();
    for (std::uint32_t i = 0; i < setup->GetNumBarrages(); ++i) {
        const BarrageEntry& entry = setup->GetBarrage(i);
        BarrageEffect* barrage = MakeBarrage(*setup, i, true);
        if (barrage) AddBarrage(barrage, entry.mSquadProximityTriggered || entry.mEnemyProximityTriggered);
    }
}

// Both lists are written even when empty, as a count of 0, because Read expects two counts in this
// order.
void BarrageManager::Write(std::ostream& out) const {
    for (const KQArray<BarrageEffect*>* list : {&mBarrages, &mProximityBarrages}) {
        VokPut<std::uint32_t>(out, list->Size());
        for (std::uint32_t i = 0; i < list->Size(); ++i) {
            VokPut<std::uint32_t>(out, static_cast<std::uint32_t>((*list)[i]->GetSetupIndex()));
            (*list)[i]->Write(out);
        }
    }
}

// Everything is built in local lists first, and the current barrages are touched only after the
// whole stream has been read.
bool BarrageManager::Read(std::istream& in, const SetupFileData* setup, bool apply) {
    VokStreamReader r(in, kReader);
    const std::uint32_t entries = setup ? setup->GetNumBarrages() : 0;
    KQArray<BarrageEffect*> read[2];
    for (const bool proximity : {false, true}) {
        // Each barrage is at least its index and the tubes' forms.
        const std::uint32_t count =
            r.Count<std::uint32_t>(4 + BarrageEffect::kMaxTubes * BarrageTube::kStreamBytes, entries, "barrage count");
        for (std::uint32_t i = 0; i < count && r.Ok(); ++i) {
            const std::uint32_t index = r.Get<std::uint32_t>();
            // After a failed read the index means nothing, so it is not looked up.
            if (!r.Ok()) break;
            // Without a setup the number of entries is 0, so every index stops here and the null
            // setup is not dereferenced below.
            if (index >= entries) {
                r.Fail("setup index", index);
                break;
            }
            const BarrageEntry& entry = setup->GetBarrage(index);
            // MakeBarrage picks the class from the entry, not from the stream, so an index in the
            // wrong list would put a barrage of one class among those of the other.
            if ((entry.mSquadProximityTriggered || entry.mEnemyProximityTriggered) != proximity) {
                r.Fail("setup index of the other kind", index);
                break;
            }
            BarrageEffect* barrage = MakeBarrage(*setup, index, false);
            if (!barrage) {
                r.Fail("refused setup index", index);
                break;
            }
            // Added before its own state is read, so that the cleanup below also deletes a barrage
            // whose read fails halfway.
            read[proximity ? 1 : 0].Add(barrage);
            if (!barrage->Read(r)) break;
        }
    }
    // A failed read and a check without applying end the same way: the new barrages are deleted
    // and the current ones stay.
    if (!r.Ok() || !apply) {
        for (KQArray<BarrageEffect*>& list : read)
            for (std::uint32_t i = 0; i < list.Size(); ++i) delete list[i];
        return r.Ok();
    }
    // ClearBarrages would lose the ally list, so it is copied and put back before AddBarrage hands
    // it to the restored barrages.
    const KQArray<std::int32_t> allies = mPlayerAllies;
    ClearBarrages();
    mPlayerAllies = allies;
    for (const bool proximity : {false, true}) {
        KQArray<BarrageEffect*>& list = read[proximity ? 1 : 0];
        for (std::uint32_t i = 0; i < list.Size(); ++i) AddBarrage(list[i], proximity);
    }
    return true;
}
