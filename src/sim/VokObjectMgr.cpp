/*
 * Keeps the table of game objects by id, creates and frees them on request, and passes a message
 * addressed to an object on to the handler registered for that message and id. It also replicates
 * object states: a record's set of receiving systems and its snapshot decide what Update sends. An
 * ordinary deletion only marks the record, and the next Update frees it. Initialize must size the
 * handler table before objects register handlers. Write and Read carry the registry through a
 * stream, which CheckStream tries out without filing any object.
 */
#include "sim/VokObjectMgr.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQFileException.h"
#include "core/object/KQPrimitives.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQPlayerID.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/ISimVehicle.h"
#include "sim/objects/IVokSimController.h"
#include "sim/objects/IVokTeamMember.h"
#include "sim/objects/KQGameObject.h"
#include "sim/objects/KQGameObjectState.h"

namespace {

using Handler = KQGameMessageHandler<VokObjectMgr>;

// Fields of the game state word that kMsgID_GameStateChanged carries: the phase in bits
// 24-31 (3 the front end, 6 a mission in play), the mode in bits 16-23 (1 single player).
constexpr std::uint8_t kPhase_Shell = 3;
constexpr std::uint8_t kPhase_Action = 6;
constexpr std::uint8_t kMode_SinglePlayer = 1;
// The phase sits in the top byte, so the shift alone isolates it: 0x06010000 gives 6, a mission in
// play.
std::uint8_t PhaseOf(std::uint32_t word) { return static_cast<std::uint8_t>(word >> 24); }
std::uint8_t ModeOf(std::uint32_t word) { return static_cast<std::uint8_t>(word >> 16); }

constexpr KQSenderRight kSimMaster = KQSenderRight::MasterOf(kSystemChannel_Sim);

// The registry's own messages and their processors.
struct OwnMessage {
    std::uint16_t mID;
    Handler::Method mMethod;
    KQSenderRights mRights = {};  // who besides this console may send it
};
// RegisterMessageHandlers and the destructor both walk this table, so a row added here is
// registered and unregistered alike. A row that names ProcessMessage also needs a case in that
// function's switch, whose default drops the message. Rows without rights admit only this console.
const OwnMessage kOwnMessages[] = {
    {kMsgID_GameStateRequest, &VokObjectMgr::OnGameStateRequest},
    {kMsgID_GameStateChanged, &VokObjectMgr::OnGameStateChanged},
    {kMsgID_Reset, &VokObjectMgr::OnReset},
    {kMsgID_CreateGameObject, &VokObjectMgr::HandleCreateGameObject, KQSenderRights::Host()},
    {kMsgID_DeleteGameObject, &VokObjectMgr::ProcessMessage, KQSenderRights::Host()},
    {kMsgID_SetGameObjectOwner, &VokObjectMgr::ProcessMessage, KQSenderRights::Host()},
    {kMsgID_ActivateUpdates, &VokObjectMgr::ProcessMessage, KQSenderRights::Host()},
    {kMsgID_MasterSyncObjects, &VokObjectMgr::ProcessMessage, KQSenderRights::Host()},
    {kMsgID_DeleteGameObjectNow, &VokObjectMgr::ProcessMessage, KQSenderRights::Host()},
    {kMsgID_LocalControlAvatar, &VokObjectMgr::HandleLocalControlAvatar, KQSenderRights::Host()},
    {kMsgID_AddLogicalSystem, &VokObjectMgr::HandleAddLogicalSystem,
        KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_All))},
    {kMsgID_RemoveLogicalSystem, &VokObjectMgr::HandleRemoveLogicalSystem,
        KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_All))},
    {kMsgID_SwapTeamMembers, &VokObjectMgr::HandleSwapTeamMembers, KQSenderRights::Host()},
    {kMsgID_HumanChangeTeams, &VokObjectMgr::HandleHumanChangeTeams, KQSenderRights::Host()},
    {kMsgID_HumanChangeFireTeamMemberIndex, &VokObjectMgr::HandleHumanChangeFireTeamMemberIndex,
        KQSenderRights::Host()},
    {kMsgID_HumanChangeTeamWithinCompany, &VokObjectMgr::HandleHumanChangeTeamWithinCompany, KQSenderRights::Host()},
};

// An unsigned 32-bit payload (either of the two 32-bit unsigned classes).
bool GetU32(const KQGameMessage* msg, std::uint32_t index, std::uint32_t& value) {
    if (const KQObject* load = msg->GetPayloadChecked(index, kClassID_KQUInt)) {
        value = load->GetUInt();
        return true;
    }
    if (const KQObject* load = msg->GetPayloadChecked(index, kClassID_KQULong)) {
        value = load->GetULong();
        return true;
    }
    return false;
}

// A byte payload, signed or not.
bool GetByte(const KQGameMessage* msg, std::uint32_t index, std::uint8_t& value) {
    if (const KQObject* load = msg->GetPayloadChecked(index, kClassID_KQUChar)) {
        value = load->GetUChar();
        return true;
    }
    if (const KQObject* load = msg->GetPayloadChecked(index, kClassID_KQChar)) {
        // A signed byte keeps its bits, so -1 becomes 255.
        value = static_cast<std::uint8_t>(load->GetChar());
        return true;
    }
    return false;
}

// The u32 payloads at the indices; false when one is missing or of another class.
template <std::size_t N>
bool GetU32s(const KQGameMessage* msg, const std::uint32_t (&indices)[N], std::uint32_t (&values)[N]) {
    // Stops at the first payload that does not fit, when the values before it are already written;
    // callers use the array only on true.
    for (std::size_t i = 0; i < N; ++i)
        if (!GetU32(msg, indices[i], values[i])) return false;
    return true;
}

bool IDInRange(std::uint32_t id, const char* processor) {
    if (id <= VokObjectMgr::kMaxGameObjectID) return true;
    KQChannelLine(0, processor, " - game object id ", id, " out of range, ignored");
    return false;
}

KQSystemIDValue LocalSystem() { return IKQSystemDirectory::Get()->GetLocalSystemID(); }
bool IsSimMaster() { return IKQSystemDirectory::Get()->IsMaster(kSystemChannel_Sim); }
KQSystemIDValue AsSystem(std::uint8_t owner) { return static_cast<KQSystemIDValue>(owner); }

IVokTeamMember* TeamMember(KQGameObject* object) { return dynamic_cast<IVokTeamMember*>(object); }

// Takes a streamable made by the class registry back.
void Discard(KQStreamable* made) {
    if (!made) return;
    // A KQObject is reference counted and has to go through Release; only a streamable of another
    // kind is deleted directly. Callers come here after a failed cast, with an object of the wrong
    // kind or null.
    if (auto* object = dynamic_cast<KQObject*>(made)) {
        object->Release();
    } else {
        delete made;
    }
}

}  // namespace

VokObjectMgr* VokObjectMgr::Create() {
    return IVokObjectMgr::Fill<VokObjectMgr>([] { return new VokObjectMgr(); });
}

VokObjectMgr::VokObjectMgr()
    : mRecPool(32, 4, 1, "VokObjectMgr::GameObjectRec"), mHandlerPool(256, 16, 1, "VokObjectMgr::HandlerRec") {}

VokObjectMgr::~VokObjectMgr() {
    // The bus comes first: once the processors are unregistered, it delivers nothing more to this
    // object while its tables are taken down. The bus may already be gone, and then there is
    // nothing to unregister.
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get()) {
        for (const OwnMessage& own : kOwnMessages) bus->UnregisterProcessor(own.mID, this);
        for (std::uint32_t id = 0; id < mBusRegistered.Size(); ++id)
            if (mBusRegistered[id]) bus->UnregisterProcessor(static_cast<std::uint16_t>(id), this);
    }
    mUpdatesActive = false;
    while (KQGameMessage* msg = mDeleteQueue.Pop()) msg->Release();
    // Objects go before the handler table, because each unregisters its own handlers on the way
    // out. What ClearGameObjectMessageHandlers still finds afterwards was left behind.
    ReleaseAllGameObjects();
    ClearGameObjectMessageHandlers();
    IVokObjectMgr::Vacate(this);
}

std::int32_t VokObjectMgr::Initialize() {
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    Reset();
    // Has to run before the table is resized and nulled below, or the handler arrays from an
    // earlier initialisation would be lost without being deleted.
    ClearGameObjectMessageHandlers();
    const IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    // One entry for each message id including the highest, so a maximum of 500 gives 501 entries,
    // indices 0 to 500. Without a bus there is a single entry, and a higher message id is refused
    // at registration.
    const std::uint32_t ids = (bus ? bus->GetMaxMessageID() : 0) + 1u;
    const std::uint32_t registered = mBusRegistered.Size();
    mHandlerTable.SetSize(ids);
    mBusRegistered.SetSize(ids);
    for (std::uint32_t id = 0; id < ids; ++id) mHandlerTable[id] = nullptr;
    // A second initialisation keeps the bus registrations already made.
    for (std::uint32_t id = registered; id < ids; ++id) mBusRegistered[id] = 0;
    return 0;
}

std::int32_t VokObjectMgr::RegisterMessageHandlers() {
    for (const OwnMessage& own : kOwnMessages) Handler::Register(this, own.mID, own.mMethod, own.mRights, 0);
    return 0;
}

// --- Lookups

KQGameObject* VokObjectMgr::GetGameObject(std::uint32_t id) const {
    const GameObjectRec* rec = GetRec(id);
    return rec ? rec->mGameObject : nullptr;
}

std::uint16_t VokObjectMgr::GetGameObjectClassID(std::uint32_t id) const {
    if (const KQGameObject* obj = GetGameObject(id)) return obj->GetClassID();
    KQChannelLine(0, "VokObjectMgr::GetGameObject - Cannot find KQGameObject. id: ", id);
    return 0;
}

bool VokObjectMgr::GetSoldierFacts(std::int32_t id, VokSoldierFacts& facts) const {
    // A negative id would turn into a huge unsigned one in the cast, so it is answered as no
    // object before that.
    IVokSimController* object = id < 0 ? nullptr : GetVokSimController(static_cast<std::uint32_t>(id));
    if (!object) return false;
    // Starts from the defaults, so nothing from an earlier call stays in a structure the caller
    // reuses. When the object is missing, facts is not touched.
    facts = VokSoldierFacts();
    facts.mIsSoldier = object->IsSimHuman();
    facts.mIsVehicle = object->IsSimVehicle();
    facts.mAIControlled = object->IsAIControlled();
    facts.mDead = object->IsDead();
    facts.mName = object->GetActorName();
    // Only a soldier answers for his player and respawns: a vehicle's human interface asserts.
    if (const ISimHuman* human = facts.mIsSoldier ? object->GetSimHumanInterfaceConst() : nullptr) {
        facts.mPlayer = facts.mAIControlled ? 255 : human->GetPlayerID();
        facts.mRespawnsUsed = static_cast<std::int32_t>(human->GetRespawnCount());
    }
    return true;
}

bool VokObjectMgr::GetObjectPosition(std::int32_t id, KQVector3& position) const {
    const IVokSimController* object = id < 0 ? nullptr : GetVokSimController(static_cast<std::uint32_t>(id));
    if (!object) return false;
    position = object->GetWorldPosition();
    return true;
}

bool VokObjectMgr::IsDamageSignificant(std::int32_t id, std::uint32_t flags) const {
    // Bit 0 of a soldier's damage flags: the damage killed him.
    constexpr std::uint32_t kHumanDamageKilled = 0x01;
    IVokSimController* object = id < 0 ? nullptr : GetVokSimController(static_cast<std::uint32_t>(id));
    if (!object) return false;
    // Only bit 0 counts for a soldier: flags 0x05 are significant, flags 0x04 are not.
    if (object->IsSimHuman()) return (flags & kHumanDamageKilled) != 0;
    const ISimVehicle* vehicle = object->IsSimVehicle() ? object->GetSimVehicleInterface() : nullptr;
    // The vehicle judges the damage itself, from the low 16 bits of the flags: 0x00010002 reaches
    // it as 0x0002.
    return vehicle && vehicle->IsKillingDamage(static_cast<std::uint16_t>(flags));
}

std::uint32_t VokObjectMgr::CountGameObjects() const {
    std::uint32_t count = 0;
    for (const GameObjectRec* rec : mObjectArray)
        if (rec && rec->mIsValid) ++count;
    return count;
}

bool VokObjectMgr::IsMarkedForDeletion(std::uint32_t id) const {
    const GameObjectRec* rec = GetRec(id);
    return rec && rec->mIsMarkedForDeletion;
}

KQSystemIDSet VokObjectMgr::GetPendingSystems(std::uint32_t id) const {
    const GameObjectRec* rec = GetRec(id);
    return rec ? rec->mPendingSystems : kSystemIDSet_Empty;
}

const KQGameObjectState* VokObjectMgr::GetSnapshot(std::uint32_t id) const {
    const GameObjectRec* rec = GetRec(id);
    return rec ? rec->mSnapshot : nullptr;
}

bool VokObjectMgr::InActionPhase() const { return PhaseOf(mGameState) == kPhase_Action; }

// --- Ids, creation and release

std::uint32_t VokObjectMgr::GetNextGameObjectID() {
    // Finds the lowest free id and reserves it at once, before any object exists, so that two
    // calls in a row give different ids. With 0, 1 and 3 in use the answer is 2; the next call
    // gives 4.
    std::uint32_t id = 0;
    while (id < mIDInUse.Size() && mIDInUse[id] != 0) ++id;
    if (id > kMaxGameObjectID) {
        // Every id is taken: the answer is one that no create accepts.
        KQChannelLine(0, "VokObjectMgr::GetNextGameObjectID - every game object id is in use");
        return id;
    }
    if (id == mIDInUse.Size() && !mIDInUse.Resize(id + 1)) return id;
    mIDInUse[id] = 1;
    return id;
}

bool VokObjectMgr::GrowTo(std::uint32_t id) {
    if (!KQVERIFY(id <= kMaxGameObjectID)) return false;
    // The two tables are grown apart because their sizes can differ: GetNextGameObjectID lengthens
    // only mIDInUse. With 3 entries and id 5, the table grows to 6 and entries 3 to 5 are set to
    // null.
    if (id >= mObjectArray.Size()) {
        const std::uint32_t from = mObjectArray.Size();
        if (!mObjectArray.Resize(id + 1)) return false;
        for (std::uint32_t i = from; i <= id; ++i) mObjectArray[i] = nullptr;
    }
    if (id >= mIDInUse.Size()) {
        const std::uint32_t from = mIDInUse.Size();
        if (!mIDInUse.Resize(id + 1)) return false;
        for (std::uint32_t i = from; i <= id; ++i) mIDInUse[i] = 0;
    }
    return true;
}

// Files a new object under the id and returns it, or null when the id is out of range or taken,
// the class cannot be made or no record is left. The registry keeps the object; callers get a
// plain pointer that holds until the record is freed. Initialize or Read has still to give the
// object its content.
KQGameObject* VokObjectMgr::CreateGameObject(std::uint16_t classID, std::uint32_t id, std::uint8_t owner) {
    if (!IDInRange(id, "VokObjectMgr::CreateGameObject") || !GrowTo(id)) return nullptr;
    if (!KQVERIFY(mObjectArray[id] == NULL)) return nullptr;
    IKQClassUtils* classes = IKQClassUtils::Get();
    KQStreamable* made = classes ? classes->CreateObject(classID) : nullptr;
    auto* obj = dynamic_cast<KQGameObject*>(made);
    if (!obj) {
        // Not a class the registry can hold (none at all, or some other kind of object).
        Discard(made);
        return nullptr;
    }
    GameObjectRec* rec = mRecPool.Allocate();
    if (!rec) {
        obj->Release();
        return nullptr;
    }
    *rec = GameObjectRec{};
    mObjectArray[id] = rec;
    rec->mGameObject = obj;
    rec->mIsValid = true;
    rec->mSavedOwner = KQGameObject::kNoOwner;
    rec->mIDState = kIDState_InUse;
    rec->mPendingSystems = kSystemIDSet_Empty;
    // The object's handlers are registered under the id, which the table must reach.
    if (id > mMaxGameObjectID) mMaxGameObjectID = id;
    obj->SetGameObjectID(id);
    obj->SetOwner(owner);
    obj->RegisterMessageHandlers();
    // Ids named by the host or by a stream did not pass through GetNextGameObjectID, so they are
    // reserved here; otherwise it would hand them out again.
    mIDInUse[id] = 1;
    return obj;
}

bool VokObjectMgr::IsDeletable(std::uint32_t id) const {
    const GameObjectRec* rec = GetRec(id);
    if (!rec) {
        KQChannelLine(0, "VokObjectMgr::IsDeletable - No Game Object ID: ", id);
        return false;
    }
    return rec->mIsValid && !rec->mIsMarkedForDeletion;
}

// Takes the id out of the table first and lets go of the object last, so code that runs while the
// object goes finds a free id and not a half-emptied record. The pointers are copied out because
// the record is wiped and back in the pool by then.
void VokObjectMgr::FreeRec(std::uint32_t id, GameObjectRec* rec) {
    mObjectArray[id] = nullptr;
    KQGameObject* obj = rec->mGameObject;
    KQGameObjectState* snapshot = rec->mSnapshot;
    KQGameMessage* held = rec->mHeldUpdate;
    *rec = GameObjectRec{};
    if (held) held->Release();
    mRecPool.Free(rec);
    if (id < mIDInUse.Size()) mIDInUse[id] = 0;
    if (snapshot) snapshot->Release();
    if (obj) obj->Release();
}

void VokObjectMgr::ReleaseGameObjectRec(std::uint32_t id) {
    GameObjectRec* rec = GetRec(id);
    if (!rec) {
        KQChannelLine(0, "VokObjectMgr: Got Release for nonexistant object rec:", id, ".  Assuming already deleted.");
        return;
    }
    KQASSERT(rec->mIsValid);
    // A queued deletion can come too late: when HandleCreateGameObject has replaced the marked
    // object in the meantime, the queued message finds a new, unmarked record under the same id,
    // and this test keeps the new object alive.
    if (!rec->mIsMarkedForDeletion) return;
    // Handlers go while the object is still filed. AssertRegisteredHandlers then removes what the
    // object missed, so that the next object under this id does not inherit it.
    if (rec->mGameObject) rec->mGameObject->UnregisterMessageHandlers();
    AssertRegisteredHandlers(id);
    FreeRec(id, rec);
}

void VokObjectMgr::ReleaseAllGameObjects() {
    for (std::uint32_t id = mObjectArray.Size(); id-- > 0;) {
        GameObjectRec* rec = mObjectArray[id];
        if (!rec) continue;
        if (rec->mGameObject) {
            rec->mGameObject->UnregisterMessageHandlers();
            AssertRegisteredHandlers(id);
        }
        FreeRec(id, rec);
    }
    // Every entry is null and every id free, which empty tables say as well; they keep
    // their storage, and later walks stop at the ids used since.
    mObjectArray.RemoveAll();
    mIDInUse.RemoveAll();
}

void VokObjectMgr::Reset() {
    KQManager::Reset();
    mUpdatesActive = false;
    // Deletions still queued name records that are going now.
    while (KQGameMessage* msg = mDeleteQueue.Pop()) msg->Release();
    ReleaseAllGameObjects();
}

void VokObjectMgr::ShutdownObjects() {
    Reset();
    ClearGameObjectMessageHandlers();
}

void VokObjectMgr::Shutdown() {
    ShutdownObjects();
    KQManager::Shutdown();
}

void VokObjectMgr::OnGameStateChanged(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokObjectMgr::OnGameStateChanged";
    std::uint32_t state = 0;
    std::uint32_t previous = 0;
    if (!GetU32(msg, 0, state) || !GetU32(msg, 1, previous)) {
        KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, kWho);
        return;
    }
    mGameState = state;
    // Objects go only on the direct step from a mission to the front end, as from 0x06010000 to
    // 0x03000000. The new state is stored first, so InActionPhase already answers false while they
    // are taken down.
    if (PhaseOf(state) == kPhase_Shell && PhaseOf(previous) == kPhase_Action) ShutdownObjects();
}

// --- Messages

void VokObjectMgr::HandleCreateGameObject(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokObjectMgr::HandleCreateGameObject";
    // Payload 0 is the class id, 1 the object id, 2 the owner and 3 a nested message that the
    // object initialises itself from. One bad payload drops the whole message before anything is
    // changed.
    const KQObject* classLoad = msg->GetPayloadChecked(0, kClassID_KQUShort);
    std::uint32_t id = 0;
    std::uint8_t owner = 0;
    auto* init = static_cast<KQObject*>(const_cast<KQObject*>(msg->GetPayloadChecked(3, kClassID_KQGameMessage)));
    if (!classLoad || !GetU32(msg, 1, id) || !GetByte(msg, 2, owner) || !init) {
        KQHasPayloads(msg, {kClassID_KQUShort, kClassID_KQUInt, kClassID_KQChar, kClassID_KQGameMessage}, kWho);
        return;
    }
    if (!IDInRange(id, kWho)) return;
    const std::uint16_t classID = classLoad->GetUShort();
    if (id > mMaxGameObjectID) mMaxGameObjectID = id;
    // An id can still be occupied because a deletion waits in the queue until the next Update. The
    // old object is then released now, since CreateGameObject refuses an id that has a record.
    if (GameObjectRec* rec = GetRec(id)) {
        if (!rec->mIsMarkedForDeletion) {
            KQASSERT(false && "Overwriting game object not marked for deletion.");
            KQChannelLine(0, "Overwriting game object not marked for deletion.");
            // The old object goes, so that neither it nor its handlers are left behind.
            rec->mIsMarkedForDeletion = true;
        }
        ReleaseGameObjectRec(id);
    }
    KQGameObject* obj = CreateGameObject(classID, id, owner);
    if (!obj) {
        KQChannelLine(0, kWho, " - could not create object ", id, " with class ", classID, ", ignored");
        return;
    }
    obj->Initialize(init);
    if (!obj->IsMade()) {
        // Nothing of it stays: not its record, its handlers or its id. A master that goes on
        // creating into a full world is told of at the 1st, 2nd, 4th, 8th ... refusal.
        static std::uint32_t refused = 0;
        ++refused;
        // True only for powers of two: at 4, the numbers 4 and 3 share no bit and a line is
        // written; at 6, the numbers 6 and 5 share bit 2 and nothing is.
        if ((refused & (refused - 1)) == 0)
            KQChannelLine(0, kWho, " - object ", id, " with class ", classID, " could not be made here, removed (",
                          refused, " so far)");
        GetRec(id)->mIsMarkedForDeletion = true;
        ReleaseGameObjectRec(id);
        return;
    }
    // Sent last, so listeners on this console hear only of objects that are fully made. An object
    // that was refused above gives no notice.
    KQSendMessage(kMsgID_GameObjectCreated, KQMessageRoute::SendLocal(), [&](KQGameMessage* created) {
        created->AddPayload(static_cast<KQObject*>(obj));
        created->AddPayload(static_cast<unsigned int>(id));
    });
}

void VokObjectMgr::ProcessMessage(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokObjectMgr::ProcessMessage";
    if (!msg) return;
    // Every message here comes from the simulation's master; a deletion may also come
    // from this console's own systems (a destroyed map object deletes itself everywhere),
    // which every rule lets through.
    switch (msg->GetMessageID()) {
        // Marks the object now but frees it only in the next Update, so it outlives the handling
        // of this message; until then lookups by id still find it.
        case kMsgID_DeleteGameObject: {
            std::uint32_t id = 0;
            if (!GetU32(msg, 0, id)) {
                KQHasPayloads(msg, {kClassID_KQUInt}, kWho);
                return;
            }
            if (!IsDeletable(id)) {
                KQChannelLine(0, "VokObjectMgr::ProcessMessage( kMsgID_DeleteGameObject )  Attempted invalid deletion id ",
                              id);
                return;
            }
            mObjectArray[id]->mIsMarkedForDeletion = true;
            // The queue keeps a message of its own: the one handled here may sit in
            // another queue of the bus.
            KQGameMessage* queued = KQGameMessage::Create(kMsgID_DeleteGameObject);
            queued->AddPayloadULong(id);
            mDeleteQueue.Push(queued);
            return;
        }
        case kMsgID_DeleteGameObjectNow: {
            std::uint32_t id = 0;
            if (!GetU32(msg, 0, id)) {
                KQHasPayloads(msg, {kClassID_KQUInt}, kWho);
                return;
            }
            if (!IsDeletable(id)) return;
            mObjectArray[id]->mIsMarkedForDeletion = true;
            ReleaseGameObjectRec(id);
            return;
        }
        case kMsgID_SetGameObjectOwner: {
            std::uint32_t id = 0;
            std::uint8_t owner = 0;
            if (!GetU32(msg, 0, id) || !GetByte(msg, 1, owner)) {
                KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUChar}, kWho);
                return;
            }
            if (!KQSystemID::IsValidID(owner) && owner != KQGameObject::kNoOwner) {
                KQChannelLine(0, kWho, " - owner ", static_cast<std::uint32_t>(owner), " out of range, ignored");
                return;
            }
            SetGameObjectOwner(id, owner);
            return;
        }
        case kMsgID_ActivateUpdates: {
            const KQObject* on = msg->GetPayloadChecked(0, kClassID_KQBool);
            if (!on) {
                KQHasPayloads(msg, {kClassID_KQBool}, kWho);
                return;
            }
            ActivateUpdates(on->GetBool());
            return;
        }
        case kMsgID_MasterSyncObjects: SyncObjects(); return;
        default: return;
    }
}

void VokObjectMgr::SetGameObjectOwner(std::uint32_t id, std::uint8_t owner) {
    GameObjectRec* rec = GetRec(id);
    KQASSERT(rec);
    if (!rec || !rec->mIsValid || !rec->mGameObject) {
        KQChannelLine(0, "VokObjectMgr::ProcessMessage( kMsgID_SetGameObjectOwner ) no object under id ", id);
        return;
    }
    KQGameObject* obj = rec->mGameObject;
    const std::uint8_t current = obj->GetOwner();
    if (owner == current) return;
    AddPendingSystem(*rec, AsSystem(current), false);
    AddPendingSystem(*rec, AsSystem(owner), true);
    obj->SetOwner(owner);
}

void VokObjectMgr::SyncObjects() {
    for (std::uint32_t id = mObjectArray.Size(); id-- > 0;) {
        const GameObjectRec* rec = mObjectArray[id];
        if (!rec || !rec->mIsValid || !rec->mGameObject) continue;
        const KQGameObjectState* state = rec->mGameObject->GetGameObjectState();
        if (!state) continue;
        // Built from the live state and not from the snapshot, so neither the snapshot nor the
        // pending systems change, and it works with updates off too. The reference is this
        // function's own, hence the Release below.
        KQGameMessage* msg = state->BuildUpdateMessage(id);
        IKQGameMessageMgr::MasterSendScope3(kSystemChannel_Sim, msg);
        msg->Release();
    }
}

// --- Update sets and broadcast

void VokObjectMgr::ResetPendingSystems(GameObjectRec& rec) const {
    const IKQSystemDirectory* dir = IKQSystemDirectory::Get();
    const KQSystemIDValue local = dir->GetLocalSystemID();
    const std::uint8_t owner = rec.mGameObject->GetOwner();
    const bool ownedHere = AsSystem(owner) == local;
    // The master tells every remote system except the owner, from which the state comes: with
    // remotes 2, 3 and 4 and owner 3 the set is 2 and 4.
    if (dir->IsMaster(kSystemChannel_Sim)) {
        KQSystemIDSet set = dir->GetRemoteSystemIDSet(kSystemChannel_Sim);
        if (!ownedHere && KQSystemID::IsValidID(owner)) set = KQSystemID::GetSetWithoutID(set, AsSystem(owner));
        rec.mPendingSystems = set;
    } else {
        // A client sends the states of its own objects, and only to the master; for an object
        // owned elsewhere the set is empty.
        rec.mPendingSystems = ownedHere ? dir->GetSystemIDSet(kSystemChannel_Sim, kSystemScope_Master) : kSystemIDSet_Empty;
    }
}

void VokObjectMgr::AddPendingSystem(GameObjectRec& rec, KQSystemIDValue system, bool add) {
    if (!rec.mGameObject) return;
    const KQSystemIDValue local = LocalSystem();
    // A client sends only the states of its own objects.
    if (!IsSimMaster() && AsSystem(rec.mGameObject->GetOwner()) != local) return;
    if (!KQSystemID::IsValidID(system)) return;
    rec.mPendingSystems = add ? KQSystemID::GetSetWithID(rec.mPendingSystems, system)
                              : KQSystemID::GetSetWithoutID(rec.mPendingSystems, system);
    // The first receiver other than this console gives the record its snapshot. Emptying the set
    // does not take the snapshot away again; that is left to ActivateUpdates(false) or to a change
    // that frees the record.
    if (KQSystemID::GetSetWithoutID(rec.mPendingSystems, local) != kSystemIDSet_Empty) SetUpdated(rec, true);
}

void VokObjectMgr::AddPendingSystemToAll(KQSystemIDValue system, bool add) {
    for (GameObjectRec* rec : mObjectArray)
        if (rec && rec->mIsValid) AddPendingSystem(*rec, system, add);
}

void VokObjectMgr::SetUpdated(GameObjectRec& rec, bool on) {
    KQASSERT(rec.mIsValid);
    // mIsUpdated and mSnapshot go together: the flag is true only while a snapshot is held. When
    // no snapshot can be made the flag stays false, and a later call tries again.
    if (rec.mIsUpdated == on) return;
    if (!on) {
        if (rec.mSnapshot) rec.mSnapshot->Release();
        rec.mSnapshot = nullptr;
        rec.mIsUpdated = false;
        return;
    }
    KQASSERT(rec.mGameObject);
    KQASSERT(rec.mSnapshot == NULL);
    if (!rec.mGameObject || rec.mSnapshot) return;
    const KQGameObjectState* state = rec.mGameObject->GetGameObjectState();
    if (!state) return;  // an object without a state never broadcasts
    IKQClassUtils* classes = IKQClassUtils::Get();
    KQStreamable* made = classes ? classes->CreateObject(state->GetClassID()) : nullptr;
    auto* snapshot = dynamic_cast<KQGameObjectState*>(made);
    KQASSERT(snapshot);
    if (!snapshot) {
        Discard(made);
        KQChannelLine(0, "VokObjectMgr::SetUpdated - no snapshot of state class ", state->GetClassID());
        return;
    }
    snapshot->SetIsSnapshot(1);
    rec.mSnapshot = snapshot;
    rec.mIsUpdated = true;
}

void VokObjectMgr::ActivateUpdates(bool on) {
    KQChannelLine(0, on ? "=== Activating Updates ===" : "=== Deactivating Updates ===");
    for (std::uint32_t id = mObjectArray.Size(); id-- > 0;) {
        GameObjectRec* rec = mObjectArray[id];
        if (!rec || !rec->mIsValid || !rec->mGameObject) continue;
        ResetPendingSystems(*rec);
        SetUpdated(*rec, on);
    }
    // Must be set before the replay below: HandleGameObjectMessage would otherwise put each held
    // message back into its record instead of applying it.
    mUpdatesActive = on;
    if (!on) return;
    // The states that came before the updates did, each object's latest, as if they had
    // arrived now.
    std::uint32_t applied = 0;
    for (std::uint32_t id = mObjectArray.Size(); id-- > 0;) {
        GameObjectRec* rec = id < mObjectArray.Size() ? mObjectArray[id] : nullptr;
        if (!rec || !rec->mHeldUpdate) continue;
        KQGameMessage* held = rec->mHeldUpdate;
        // Taken off the record first, so the record no longer releases it and this loop owns the
        // reference. The replay goes through the sender check again.
        rec->mHeldUpdate = nullptr;
        HandleGameObjectMessage(held);
        held->Release();
        ++applied;
    }
    if (applied > 0) KQChannelLine(0, "=== Applied ", applied, " object states that arrived before the updates ===");
}

KQGameMessage* VokObjectMgr::BuildUpdateMessage(std::uint32_t id, GameObjectRec& rec, bool changeDriven) {
    KQGameObject* obj = rec.mGameObject;
    if (!rec.mSnapshot || (rec.mPendingSystems == kSystemIDSet_Empty && !obj->IsOwnerUpdatePending())) return nullptr;
    rec.mSnapshot->SetDestinationIndex(0);
    rec.mSnapshot->SetOnlyIfChanged(changeDriven ? 1 : 0);
    const KQGameObjectState* state = obj->GetGameObjectState();
    // A false from UpdateFrom means no message. Returning here leaves the owner's pending flag
    // set, so the owner gets its update with the next message that is built.
    if (!state || !rec.mSnapshot->UpdateFrom(state)) return nullptr;
    KQGameMessage* msg = rec.mSnapshot->BuildUpdateMessage(id);
    msg->SetDestinationByMask(rec.mPendingSystems);
    if (IsSimMaster() && obj->IsOwnerUpdatePending()) {
        // ResetPendingSystems leaves the owner out of the master's set, so an update meant for the
        // owner has to name that system as an extra destination.
        if (KQSystemID::IsValidID(obj->GetOwner())) msg->AddDestinationSystemID(AsSystem(obj->GetOwner()));
        obj->SetOwnerUpdatePending(false);
    }
    return msg;
}

void VokObjectMgr::Update() {
    KQManager::Update();
    // Deletions run even when updates are off or no mission is in play, and before the broadcast,
    // so a deleted object sends nothing more. The message may name an id already freed;
    // ReleaseGameObjectRec then only logs it.
    while (KQGameMessage* msg = mDeleteQueue.Pop()) {
        std::uint32_t id = 0;
        if (GetU32(msg, 0, id)) ReleaseGameObjectRec(id);
        msg->Release();
    }
    if (!mUpdatesActive || !InActionPhase()) return;
    const KQClockMgr* clock = KQClockMgr::Get();
    const float now = clock ? clock->GetCurrentTime() : 0.0f;
    for (std::uint32_t id = mObjectArray.Size(); id-- > 0;) {
        GameObjectRec* rec = mObjectArray[id];
        if (!rec || !rec->mIsValid || !rec->mIsUpdated || !rec->mGameObject) continue;
        bool changeDriven = true;
        // When the object's broadcast time has come, its state goes out whether or not it changed,
        // and the next time is set. On the frames between, only a change makes a message.
        if (rec->mGameObject->IsBroadcastDue(now)) {
            rec->mGameObject->ScheduleNextBroadcast();
            changeDriven = false;
        }
        KQGameMessage* msg = BuildUpdateMessage(id, *rec, changeDriven);
        if (!msg) continue;
        msg->RemoveLocalDestination();
        IKQGameMessageMgr::Send(msg, false);
        msg->Release();
    }
}

// --- Logical systems

namespace {

// The system and scope of a logical-system message (141, 142) for the simulation channel,
// which this console or the host sends (the master of channel 0 announces the systems of
// the game to each console; the registrations admit no one else); false, with a line
// where one is due, for a malformed one, another channel or a system out of range.
bool ReadSimLogicalSystem(KQGameMessage* msg, const char* who, std::uint8_t& system, std::uint8_t& scope) {
    std::uint8_t channel = 0;
    if (!GetByte(msg, 0, system) || !GetByte(msg, 1, channel) || !GetByte(msg, 2, scope)) {
        KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQUChar, kClassID_KQUChar}, who);
        return false;
    }
    // The payloads are system, channel and scope, in that order. Another channel is no error for
    // this processor, so it is dropped without a line.
    if (channel != kSystemChannel_Sim) return false;
    if (!KQSystemID::IsValidID(system)) {
        KQChannelLine(0, who, " - system ", static_cast<std::uint32_t>(system), " out of range, ignored");
        return false;
    }
    return true;
}

}  // namespace

void VokObjectMgr::HandleAddLogicalSystem(KQGameMessage* msg) {
    std::uint8_t system = 0;
    std::uint8_t scope = 0;
    if (!ReadSimLogicalSystem(msg, "VokObjectMgr::HandleAddLogicalSystem", system, scope)) return;
    const KQSystemIDValue id = AsSystem(system);
    const bool master = IsSimMaster();
    if (scope == kSystemScope_Slaves) {
        if (master) {
            AddPendingSystemToAll(id, true);
            // In a single-player game the recorder's arrival switches the updates on here; in
            // another mode it only joins the receivers.
            if (id == kSystemID_JournalRecorder && ModeOf(mGameState) == kMode_SinglePlayer) ActivateUpdates(true);
        } else if (id == kSystemID_JournalRecorder) {
            AddPendingSystemToAll(id, true);
        }
        return;
    }
    if (id == kSystemID_JournalPlayer) {
        // The takeover comes before the activation because ActivateUpdates reads the owner twice:
        // to work out the receivers, and to check who may send the held updates it replays.
        TakeOverAllObjects(system);
        ActivateUpdates(true);
        return;
    }
    if (!master) AddPendingSystemToAll(id, true);
}

void VokObjectMgr::HandleRemoveLogicalSystem(KQGameMessage* msg) {
    std::uint8_t system = 0;
    std::uint8_t scope = 0;
    if (!ReadSimLogicalSystem(msg, "VokObjectMgr::HandleRemoveLogicalSystem", system, scope)) return;
    AddPendingSystemToAll(AsSystem(system), false);
    if (scope == kSystemScope_Slaves) return;
    // Owners are restored before the updates stop, so the receivers are worked out from the
    // restored owners. After that the snapshots are gone, and states that arrive are held until
    // updates are on again.
    if (AsSystem(system) == kSystemID_JournalPlayer) RestoreAllOwners();
    ActivateUpdates(false);
}

void VokObjectMgr::TakeOverAllObjects(std::uint8_t owner) {
    for (GameObjectRec* rec : mObjectArray) {
        if (!rec || !rec->mIsValid || !rec->mGameObject) continue;
        rec->mSavedOwner = rec->mGameObject->GetOwner();
        rec->mGameObject->SetOwner(owner);
    }
}

void VokObjectMgr::RestoreAllOwners() {
    for (GameObjectRec* rec : mObjectArray) {
        if (!rec || !rec->mIsValid || !rec->mGameObject) continue;
        // kNoOwner stands for nothing saved, which is how CreateGameObject leaves a record, so
        // objects made after the takeover keep their owner. The state is reset for every object
        // either way.
        if (rec->mSavedOwner != KQGameObject::kNoOwner) {
            rec->mGameObject->SetOwner(rec->mSavedOwner);
            rec->mSavedOwner = KQGameObject::kNoOwner;
        }
        rec->mGameObject->ResetGameObjectState();
    }
}

// --- Messages to objects

void VokObjectMgr::HandleLocalControlAvatar(KQGameMessage* msg) {
    // An empty table has to end here, as Size() - 1 would wrap to the largest unsigned value.
    if (mObjectArray.Size() == 0) return;
    // Takes the smaller bound: with a highest id of 10 and a table of 8 entries the walk starts at
    // 7. The two can differ after a reset, which empties the table but leaves mMaxGameObjectID.
    const std::uint32_t last = mMaxGameObjectID < mObjectArray.Size() - 1 ? mMaxGameObjectID : mObjectArray.Size() - 1;
    for (std::uint32_t id = last + 1; id-- > 0;)
        if (KQGameObject* obj = GetGameObject(id)) obj->HandleMessage(msg);
}

void VokObjectMgr::HandleGameObjectMessage(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokObjectMgr::HandleGameObjectMessage";
    if (!msg) return;
    std::uint32_t gid = 0;
    if (!GetU32(msg, 0, gid)) {
        KQHasPayloads(msg, {kClassID_KQULong}, kWho);
        return;
    }
    const std::uint16_t msgID = msg->GetMessageID();
    // Two steps lead to the handler: the table gives an array for the message id, and the array
    // gives a record for the object id. Both indices come from the message, so both are checked,
    // and a miss in either is logged and the message dropped.
    const HandlerArray* handlers = msgID < mHandlerTable.Size() ? mHandlerTable[msgID] : nullptr;
    if (!handlers) {
        KQChannelLine(0, "VokObjectMgr::HandleGameObjectMessage() unregistered message id: ", msgID,
                      " sent to game object id: ", gid);
        return;
    }
    HandlerRec* holder = gid < handlers->Size() ? handlers->Get(gid) : nullptr;
    if (!holder || !holder->mHandler) {
        KQChannelLine(0, "HOLY LIVING, uh, fudge!  ");
        KQChannelLine(0, "VokObjectMgr::HandleGameObjectMessage()  Message ", msgID,
                      " received for invalid game object id: ", gid);
        return;
    }
    // An update of the object's replicated state: only while updates are on, and only
    // from the system that owns the object or from the simulation's master.
    if (KQGameObject* obj = GetGameObject(gid)) {
        const KQGameObjectState* state = obj->GetGameObjectState();
        // Only the message that carries the object's state is held to the owner rule and to
        // mUpdatesActive here; other messages go straight to the handler. An update id of 0 means
        // the state has no such message.
        if (state && state->GetUpdateMessageID() != 0 && state->GetUpdateMessageID() == msgID) {
            const std::uint8_t owner = obj->GetOwner();
            // Without a valid owner only the simulation's master may send a state. The check comes
            // before the message is held, so a refused one cannot displace one that was admitted.
            const bool allowed =
                KQSystemID::IsValidID(owner)
                    ? KQMaySend(msg, {kSimMaster, KQSenderRight::OwnerOf(KQPlayerID::Make(owner, 0).GetByte())}, kWho)
                    : KQMaySend(msg, kSimMaster, kWho);
            if (!allowed) return;
            if (!mUpdatesActive) {
                // Kept, not lost: only the latest counts, and it is applied once updates are on.
                if (GameObjectRec* rec = GetRec(gid)) {
                    // The new reference is taken before the old message is released, so the
                    // message survives even if it is the one already held. Updates 1, 2 and 3
                    // arriving before activation leave only 3.
                    msg->AddRef();
                    if (rec->mHeldUpdate) rec->mHeldUpdate->Release();
                    rec->mHeldUpdate = msg;
                }
                return;
            }
        }
    }
    holder->mHandler->HandleMessage(msg);
}

// --- Per-object handlers

bool VokObjectMgr::RegisterGameObjectMessageHandler(std::uint16_t msgID, std::uint32_t gid,
                                                    IKQGameObjectMessageHandler* handler, bool owning) {
    static constexpr const char* kWho = "VokObjectMgr::RegisterGameObjectMessageHandler";
    KQASSERT(gid <= mMaxGameObjectID);
    // Each refusal ends the same way: a handler that was handed over is deleted, so the caller has
    // nothing to clean up after a false.
    const auto refuse = [&](const char* why) {
        KQChannelLine(0, kWho, " - ", why, ": message ", msgID, ", game object id ", gid);
        if (handler && owning) handler->Delete();
        return false;
    };
    if (!handler) return false;
    if (gid > kMaxGameObjectID) return refuse("game object id out of range");
    if (msgID >= mHandlerTable.Size()) return refuse("message id beyond the bus's ids");
    // The bus is told once per message id, at the first handler for it. The flag stays when
    // handlers go, so a later handler for the same message does not register twice.
    if (!mBusRegistered[msgID]) {
        Handler::Register(this, msgID, &VokObjectMgr::HandleGameObjectMessage, KQSenderRights::HostOrOwner(), 0);
        mBusRegistered[msgID] = 1;
    }
    // The table reaches the highest id created, and the id registered.
    const std::uint32_t needed = (gid > mMaxGameObjectID ? gid : mMaxGameObjectID) + 1;
    HandlerArray*& handlers = mHandlerTable[msgID];
    if (!handlers) {
        // At least 96 entries: a highest id of 40 needs 41 and gets 96, one of 120 gets 121. An
        // array that already exists grows only to what is needed.
        const std::uint32_t size = needed > 96 ? needed : 96;
        handlers = new HandlerArray(size);
        handlers->SetSize(size);
        for (HandlerRec*& rec : *handlers) rec = nullptr;
        // Finds the place that keeps mHandlerIDs ascending, and adds each id once, as this branch
        // runs only for a new array: 25 goes into 10, 20, 30 at index 2.
        std::uint32_t at = mHandlerIDs.Size();
        while (at > 0 && mHandlerIDs[at - 1] > msgID) --at;
        mHandlerIDs.InsertAt(at, msgID);
    } else if (handlers->Size() < needed) {
        const std::uint32_t from = handlers->Size();
        if (!handlers->Resize(needed)) return refuse("no memory for the handler table");
        for (std::uint32_t i = from; i < needed; ++i) (*handlers)[i] = nullptr;
    }
    HandlerRec*& slot = (*handlers)[gid];
    KQASSERT(slot == NULL);
    // A second registration for the pair replaces the first.
    if (slot) ReleaseHandler(slot);
    // Cleared before the allocation, so a failure below leaves the pair without a handler and not
    // with a freed record.
    slot = nullptr;
    HandlerRec* rec = mHandlerPool.Allocate();
    if (!rec) return refuse("no handler record");
    rec->mHandler = handler;
    rec->mOwnsHandler = owning;
    slot = rec;
    return true;
}

void VokObjectMgr::ReleaseHandler(HandlerRec* rec) {
    // Both values are copied out because the record is wiped and returned to the pool before
    // Delete runs. A handler that was not handed over is left to its owner.
    IKQGameObjectMessageHandler* handler = rec->mHandler;
    const bool owned = rec->mOwnsHandler;
    *rec = HandlerRec{};
    mHandlerPool.Free(rec);
    if (handler && owned) handler->Delete();
}

void VokObjectMgr::UnregisterGameObjectMessageHandler(std::uint16_t msgID, std::uint32_t gid) {
    HandlerArray* handlers = msgID < mHandlerTable.Size() ? mHandlerTable[msgID] : nullptr;
    if (!handlers || gid >= handlers->Size()) return;
    HandlerRec* rec = (*handlers)[gid];
    if (!rec) return;
    (*handlers)[gid] = nullptr;
    ReleaseHandler(rec);
}

void VokObjectMgr::AssertRegisteredHandlers(std::uint32_t id) {
    const IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    for (std::uint32_t at = mHandlerIDs.Size(); at-- > 0;) {
        const std::uint16_t msgID = mHandlerIDs[at];
        HandlerArray* handlers = mHandlerTable[msgID];
        if (!handlers || id >= handlers->Size() || !(*handlers)[id]) continue;
        const char* name = bus ? bus->GetMessageName(msgID) : nullptr;
        KQChannelLine(0, "[ERROR] VokObjectMgr::AssertRegisteredHandlers() game object id ", id,
                      " did not clean up handler for messageID ", msgID, " name: ", name ? name : "");
        KQASSERT(false && "handler left behind");
        HandlerRec* rec = (*handlers)[id];
        (*handlers)[id] = nullptr;
        ReleaseHandler(rec);
    }
}

void VokObjectMgr::ClearGameObjectMessageHandlers() {
    // Each array is deleted and mHandlerIDs emptied, so that the list again names only ids with an
    // array. mBusRegistered stays as it is: the bus still calls HandleGameObjectMessage, which
    // logs an id without an array.
    for (std::uint32_t msgID = mHandlerTable.Size(); msgID-- > 0;) {
        HandlerArray* handlers = mHandlerTable[msgID];
        if (!handlers) continue;
        for (std::uint32_t gid = 0; gid < handlers->Size(); ++gid) {
            HandlerRec* rec = (*handlers)[gid];
            if (!rec) continue;
            KQChannelLine(0, "VokObjectMgr::ClearGameObjectMessageHandlers()  did not clean up game object id: ", gid);
            (*handlers)[gid] = nullptr;
            ReleaseHandler(rec);
        }
        delete handlers;
        mHandlerTable[msgID] = nullptr;
    }
    mHandlerIDs.RemoveAll();
}

// --- Fire-team membership

void VokObjectMgr::HandleSwapTeamMembers(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokObjectMgr::HandleSwapTeamMembers";
    std::uint32_t v[4] = {};
    // Payloads 2 and 3 are the two team indices, 4 and 5 the ids of the two objects; v[0] to v[3]
    // hold them in that order.
    if (!GetU32s(msg, {2, 3, 4, 5}, v)) {
        KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt}, kWho);
        return;
    }
    IVokTeamMember* a = TeamMember(GetGameObject(v[2]));
    IVokTeamMember* b = TeamMember(GetGameObject(v[3]));
    KQASSERT(a && b && "humanA && humanB");
    if (!a || !b) return;
    // Both member indices are read before either is written, or the second soldier would get his
    // own back.
    const std::uint32_t memberA = a->GetFireTeamMemberIndex();
    const std::uint32_t memberB = b->GetFireTeamMemberIndex();
    // With a in team 1 at place 2 and b in team 3 at place 0, and the message naming teams 1 and
    // 3, a ends in team 3 at place 0 and b in team 1 at place 2.
    a->SetTeamIndex(v[1]);
    a->SetMemberIndex(memberB);
    b->SetTeamIndex(v[0]);
    b->SetMemberIndex(memberA);
}

void VokObjectMgr::HandleHumanChangeTeams(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokObjectMgr::HandleHumanChangeTeams";
    std::uint32_t v[3] = {};
    if (!GetU32s(msg, {3, 4, 5}, v)) {
        KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt}, kWho);
        return;
    }
    IVokTeamMember* human = TeamMember(GetGameObject(v[2]));
    KQASSERT(human);
    if (!human) return;
    human->SetTeamIndex(v[0]);
    human->SetMemberIndex(v[1]);
}

void VokObjectMgr::HandleHumanChangeFireTeamMemberIndex(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokObjectMgr::HandleHumanChangeFireTeamMemberIndex";
    std::uint32_t v[2] = {};
    if (!GetU32s(msg, {1, 2}, v)) {
        KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt}, kWho);
        return;
    }
    IVokTeamMember* human = TeamMember(GetGameObject(v[1]));
    KQASSERT(human);
    if (!human) return;
    human->SetMemberIndex(v[0]);
}

void VokObjectMgr::HandleHumanChangeTeamWithinCompany(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokObjectMgr::HandleHumanChangeTeamWithinCompany";
    std::uint32_t v[4] = {};
    const KQObject* moving = msg->GetPayloadChecked(8, kClassID_KQBool);
    // Payloads 2, 4 and 6 are the platoon, team and member indices, 7 is the object id and 8 the
    // flag. All are read before the first setter runs, so a malformed message never moves a
    // soldier halfway.
    if (!GetU32s(msg, {2, 4, 6, 7}, v) || !moving) {
        KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQBool}, kWho);
        return;
    }
    IVokTeamMember* human = TeamMember(GetGameObject(v[3]));
    KQASSERT(human);
    if (!human) return;
    human->SetPlatoonIndex(v[0]);
    human->SetTeamIndex(v[1]);
    human->SetMemberIndex(v[2]);
    human->SetMovingToPlayerSquad(moving->GetBool());
}

// --- Stream form

void VokObjectMgr::Write(std::ostream& out) const {
    // The count goes out ahead of the entries, and Read relies on it to know where they end. The
    // assertion after the loop checks that the walk wrote as many entries as were counted.
    const std::uint32_t count = CountGameObjects();
    VokPut<std::uint32_t>(out, mMaxGameObjectID);
    VokPut<std::uint32_t>(out, count);
    std::uint32_t written = 0;
    for (std::uint32_t id = 0; id < mObjectArray.Size(); ++id) {
        const GameObjectRec* rec = mObjectArray.Get(id);
        if (!rec || !rec->mIsValid || !rec->mGameObject) continue;
        VokPut<std::uint32_t>(out, id);
        VokPut<std::uint16_t>(out, rec->mGameObject->GetClassID());
        rec->mGameObject->Write(out);
        ++written;
    }
    KQASSERT(written == count);
}

namespace {

constexpr const char* kReadWho = "VokObjectMgr::Read";

[[noreturn]] void FailRead(std::istream& in) {
    in.setstate(std::ios::failbit);
    throw KQFileException();
}

// The stream form's head: the highest id and the number of entries (each holds at least
// its id and class id).
void ReadHead(std::istream& in, std::uint32_t& max, std::uint32_t& count) {
    VokStreamReader r(in, kReadWho);
    max = r.Get<std::uint32_t>();
    if (r.Ok() && max > VokObjectMgr::kMaxGameObjectID) r.Fail("highest game object id", max);
    // The 6 is the smallest entry, a four-byte id and a two-byte class id, and the limit is one
    // more than the highest id because ids start at 0.
    count = r.Count<std::uint32_t>(6, VokObjectMgr::kMaxGameObjectID + 1, "object count");
    if (!r.Ok()) FailRead(in);
}

// An entry's id and class id.
void ReadEntryHead(std::istream& in, std::uint32_t& id, std::uint16_t& classID) {
    VokStreamReader r(in, kReadWho);
    id = r.Get<std::uint32_t>();
    classID = r.Get<std::uint16_t>();
    if (r.Ok() && id > VokObjectMgr::kMaxGameObjectID) r.Fail("game object id", id);
    if (!r.Ok()) FailRead(in);
}

// The object's own form read whole, its id the entry's.
bool ReadObject(std::istream& in, KQGameObject& obj, std::uint32_t id) {
    obj.Read(in);
    if (in && obj.GetGameObjectID() == id) return true;
    KQChannelLine(0, kReadWho, " - object ", id, " could not be read");
    // The object's Read may have changed its id. It is put back because the object is released
    // under the id it was filed by, handlers included.
    obj.SetGameObjectID(id);
    return false;
}

}  // namespace

void VokObjectMgr::Read(std::istream& in) {
    std::uint32_t max = 0;
    std::uint32_t count = 0;
    ReadHead(in, max, count);
    mMaxGameObjectID = max;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t id = 0;
        std::uint16_t classID = 0;
        ReadEntryHead(in, id, classID);
        // An object that already exists is read over in place, with no creation notice, and
        // objects the stream does not name stay. A failure throws, and entries read before it
        // remain.
        if (KQGameObject* obj = GetGameObject(id)) {
            KQASSERT(obj->GetClassID() == classID);
            if (obj->GetClassID() != classID) {
                KQChannelLine(0, kReadWho, " - object ", id, " is of class ", obj->GetClassID(), ", not ", classID);
                FailRead(in);
            }
            if (!ReadObject(in, *obj, id)) FailRead(in);
            continue;
        }
        KQGameObject* obj = CreateGameObject(classID, id, 0);
        if (!obj) {
            KQChannelLine(0, "VokObjectMgr: Could not create object ", id, " with class ", classID);
            FailRead(in);
        }
        if (!ReadObject(in, *obj, id)) {
            // Half read: the object goes again, its handlers with it.
            mObjectArray[id]->mIsMarkedForDeletion = true;
            ReleaseGameObjectRec(id);
            FailRead(in);
        }
        KQSendMessage(kMsgID_GameObjectCreated, KQMessageRoute::SendLocal(), [&](KQGameMessage* created) {
            created->AddPayload(static_cast<KQObject*>(obj));
            created->AddPayload(static_cast<unsigned int>(id));
        });
    }
}

bool VokObjectMgr::CheckStream(std::istream& in) const {
    try {
        // Goes through the stream with the same helpers as Read, so both refuse the same heads and
        // entry heads. Every entry is read into a new object, even when its id is registered, so
        // the class comparison that Read makes for existing objects is not made here.
        std::uint32_t max = 0;
        std::uint32_t count = 0;
        ReadHead(in, max, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t id = 0;
            std::uint16_t classID = 0;
            ReadEntryHead(in, id, classID);
            IKQClassUtils* classes = IKQClassUtils::Get();
            KQStreamable* made = classes ? classes->CreateObject(classID) : nullptr;
            auto* obj = dynamic_cast<KQGameObject*>(made);
            if (!obj) {
                KQChannelLine(0, "VokObjectMgr: Could not create object ", id, " with class ", classID);
                Discard(made);
                return false;
            }
            // A scratch object: no record, no handlers, gone once read.
            obj->SetGameObjectID(id);
            const bool read = ReadObject(in, *obj, id);
            obj->Release();
            if (!read) return false;
        }
        // The part is read to its end: bytes after the last object mean the count was wrong.
        if (in && in.peek() != std::char_traits<char>::eof()) {
            KQChannelLine(0, kReadWho, " - bytes after the last of ", count, " objects");
            return false;
        }
    } catch (const KQFileException&) {
        // The helpers report a bad head or entry by throwing, which becomes a plain false here.
        // The stream is not rewound, so a caller that goes on to Read has to set its position back
        // first.
        return false;
    }
    return true;
}
