/*
 * Carries game messages between the local message bus and the other consoles, and keeps the
 * network session alive around them. An outgoing message is wrapped in an adapter object picked by
 * a table indexed by message id, then handed to the current network set once per remote system; an
 * arriving one is marked as incoming and put on the bus. A game state request creates the set for
 * the mode asked for, on top of the local network settings, and leaving for mode 1 marks it for
 * release at the next frame update. The class table must be built by the start-up step before
 * anything can be sent, and the settings must outlive the set.
 */
#include "netgame/VokNetworkMgr.h"

#include <new>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/startup/VokHostOptions.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/VokPayloadUtils.h"
#include "netgame/info/KQLanGameInfoMgr.h"
#include "netgame/info/VokOnlineGameInfoMgr.h"
#include "netgame/messages/KQGenericMessage.h"
#include "netgame/messages/KQVoiceMessages.h"
#include "netgame/messages/VokMsgFamily.h"
#include "netgame/journal/KQFileHost.h"
#include "netgame/sets/KQGENetworkSet.h"
#include "netgame/sets/VokNetworkSets.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "transport/library/KQWendmark.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

constexpr const char* kWho = "VokNetworkMgr";
// The highest system id a game message is sent to.
constexpr KQSystemIDValue kLastGameSystem = 17;

// One exception to the generic adapter: which adapter class wraps the message with this id.
// RegisterSpecialMessageClasses writes the pairs over the table's generic default.
struct SpecialClass {
    std::uint16_t messageID;
    std::uint16_t classID;
};

// The game messages with adapter classes of their own; every other id travels generically.
constexpr SpecialClass kSpecialClasses[] = {
    {kMsgID_LocalVoiceChat, 174},
    {kMsgID_RemoteVoiceChat, 175},
    {kMsgID_UpdateSimHuman, 32},
    {kMsgID_UpdateSimVehicle, 38},
    {kMsgID_ControllerFiredWeapon, 65},
    {kMsgID_DownloadData, 109},
    {kMsgID_ControllerStartedShooting, 66},
    {kMsgID_ControllerStoppedShooting, 67},
    {kMsgID_ControllerThrewItem, 68},
    {kMsgID_GunshotHitController, 69},
    {kMsgID_GunshotHitWorld, 70},
    {kMsgID_GunshotMissed, 71},
    {kMsgID_HumanDamaged, 72},
    {kMsgID_WorldDamaged, 73},
    {kMsgID_RigidBodyDamaged, 210},
    {kMsgID_RespawnHuman, 184},
    {kMsgID_DeleteGameObject, 191},
    {kMsgID_CreateGameObject, 190},
};

// The ids the manager handles, for its registration and its removal.
constexpr std::uint16_t kHandledIDs[] = {
    kMsgID_GameStateRequest, kMsgID_GameStateChanged, kMsgID_Reset, kMsgID_XboxLogoffComplete,
    kMsgID_UpdateProgressSync, kMsgID_MasterSynchStart, kMsgID_SynchRequest, kMsgID_SynchReply,
    kMsgID_AddLogicalSystem, kMsgID_RemoveLogicalSystem, kMsgID_AddPhysicalSystem, kMsgID_RemovePhysicalSystem,
    kMsgID_AddPlayer, kMsgID_RemovePlayer, kMsgID_SetPlayerState, kMsgID_LocalTextChat, kMsgID_RawTextChat,
    kMsgID_MPTeamAssignment, kMsgID_ActorKitAssignment, kMsgID_PlatoonLeaderVoteAssignment,
    kMsgID_ObserverModeAssignment, kMsgID_PlayerReadyAssign, kMsgID_PlayerNameUpdate,
    kMsgID_PlayerUsingVoiceOverSpeakers, kMsgID_KickPlayer, kMsgID_PasswordReply, kMsgID_JournalRecordStart,
    kMsgID_JournalRecordStop, kMsgID_JournalPlayStart, kMsgID_JournalPlayPause, kMsgID_JournalPlayDone,
    kMsgID_JournalPlayAbort, kMsgID_LocalVoiceChat, kMsgID_PlayerAddedVoiceDevice, kMsgID_PlayerRemovedVoiceDevice,
    kMsgID_UpdatePlayerMute};

// Shared by EnableMessageDump and ToggleMessageDump. It only reports; the switch itself is held by
// Wendmark.
void WriteDumpState(bool on) {
    KQChannelLine(1, "Wendmark messages ", on ? "being dumped" : "not being dumped");
}

}  // namespace

// Unpacks the top byte as the first number, the next byte as the second, and bits 8 to 15 as an
// offset from 'A'; the lowest byte is ignored. 0x01020300 gives 1, 2 and 'D'. The offset is
// signed, so 0xFF counts as -1 and gives '@'.
KQGEGameVersion KQGEGameVersion::FromPacked(std::uint32_t packed) {
    const auto letter = static_cast<std::int8_t>((packed >> 8) & 0xFF);
    return KQGEGameVersion(static_cast<std::uint8_t>(packed >> 24), static_cast<std::uint8_t>(packed >> 16),
                           static_cast<char>('A' + letter));
}

// Wendmark is started before the constructor runs; its counterpart, WendmarkShutdown, is the last
// step of the destructor.
VokNetworkMgr* VokNetworkMgr::Create() {
    return IVokNetworkMgr::Fill<VokNetworkMgr>([] {
        // Secure, as the configuration has it: this platform has no security to bypass.
        WendmarkInit(true);
        return new VokNetworkMgr();
    });
}

// ClearState runs here before Initialize has built anything, so whatever it calls must cope with a
// manager that has no set, settings or journal.
VokNetworkMgr::VokNetworkMgr() {
    for (std::int16_t& type : mPhysicalSystemTypes) type = -1;
    const std::int32_t port = VokGetHostOptions().netPort;
    // A port outside 1 to 65535 leaves mGamePort at its initial value. Without the range test the
    // cast would wrap: 70000 would become 4464.
    if (port > 0 && port <= 0xFFFF) mGamePort = static_cast<std::uint16_t>(port);
    ClearState();
}

// Takes things down from the outside in: the bus lets go of this object first so that no message
// reaches a half-destroyed manager, then the network set goes before the settings it runs on, and
// the library closes last.
VokNetworkMgr::~VokNetworkMgr() {
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get()) {
        // Removal goes by the kHandledIDs list, so an id registered in RegisterMessageHandlers
        // must stand there too; otherwise the bus would keep a pointer to a deleted manager.
        for (std::uint16_t id : kHandledIDs) bus->UnregisterProcessor(id, this);
    }
    ClearState();
    // CompleteNetworkSetRelease does nothing unless a release is pending, so the flag is raised
    // here to shut the set down at once rather than at a next Update that will not come.
    if (mNetworkSet) {
        mNetworkSetReleasePending = true;
        CompleteNetworkSetRelease();
    }
    delete mInfoMgr;
    mInfoMgr = nullptr;
    delete mLiveGameInfoMgr;
    mLiveGameInfoMgr = nullptr;
    delete mLocalNetworkInfo;
    mLocalNetworkInfo = nullptr;
    IVokNetworkMgr::Vacate(this);
    WendmarkShutdown();
}

// --- Start-up

std::int32_t VokNetworkMgr::Initialize() {
    // Start-up returns 0 on success, -1 when one of the two game info managers fails, or the base
    // class's own error code. Managers that already exist are reused, so a repeated call does not
    // create second ones.
    if (!mLiveGameInfoMgr) mLiveGameInfoMgr = VokOnlineGameInfoMgr::Create();
    KQASSERT_TEXT(mLiveGameInfoMgr, "mLiveGameInfoMgr");
    if (!mLiveGameInfoMgr || mLiveGameInfoMgr->Initialize() != 0) {
        KQChannelLine(0, "VokNetworkMgr::Initialize()  Could not initialize mLiveGameInfoMgr");
        mInitialized = false;
        return -1;
    }
    AddChild(mLiveGameInfoMgr);
    const std::int32_t base = KQManager::Initialize();
    if (base != 0) {
        mInitialized = false;
        return base;
    }
    const IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    // The table is indexed directly by message id, so it needs one entry more than the highest id:
    // a highest id of 500 takes 501 entries. Without a bus the size is 0 and GetMessageClass finds
    // no entry for any id.
    mClassTableSize = bus ? static_cast<std::uint32_t>(bus->GetMaxMessageID()) + 1 : 0;
    mClassTable.reset(new (std::nothrow) std::uint16_t[mClassTableSize]);
    // After a failed allocation the size must drop to 0, because SetMessageClass and
    // GetMessageClass test the size and not the pointer.
    if (!mClassTable) mClassTableSize = 0;
    // The generic default is filled in before RegisterSpecialMessageClasses runs; the other way
    // round it would wipe out the special classes.
    for (std::uint32_t id = 0; id < mClassTableSize; ++id) mClassTable[id] = kClassID_KQGenericMessage;
    AddTransition(kGameStateMode_MultiplayerServer, &VokServerSet::Create);
    AddTransition(kGameStateMode_MultiplayerClient, &VokClientSet::Create);
    RegisterSpecialMessageClasses();
    ClearState();
    mJournalRecordActive = mJournalPlayActive = false;
    mJournalRecordSystemID = mJournalPlaySystemID = 255;
    // This has to follow ClearState, which sets the whole array of types to -1.
    mPhysicalSystemTypes[0] = 1;
    if (!mInfoMgr) mInfoMgr = KQLanGameInfoMgr::Create();
    KQASSERT_TEXT(mInfoMgr, "mInfoMgr");
    if (!mInfoMgr || mInfoMgr->Initialize() != 0) {
        KQChannelLine(0, "VokNetworkMgr::Initialize()  Could not initialize mInfoMgr");
        mInitialized = false;
        return -1;
    }
    AddChild(mInfoMgr);
    // Without a rules manager the game code and both versions keep their earlier values; while the
    // code is -1, GetProtocolVersion answers the built-in default.
    if (const IVokRulesMgr* rules = IVokRulesMgr::Get()) {
        mGameCode = rules->GetLaunchOption();
        mGameVersion = KQGEGameVersion::FromPacked(rules->GetVersion());
        mRequiredVersion = KQGEGameVersion::FromPacked(rules->GetRequiredVersion());
    }
    // Makes the first Update after start-up an input frame.
    mUpdatePhase = true;
    mInitialized = true;
    return 0;
}

// SendGameMessage creates its adapters by class id through these registrations; a class missing
// here makes it log and drop the messages mapped to that class. Without class utilities nothing is
// registered, and the result is still 0.
std::int32_t VokNetworkMgr::RegisterMessageClasses() {
    IKQClassUtils* classes = IKQClassUtils::Get();
    if (!classes) return 0;
    // Creators only: an adapter never travels as a game message's payload.
    classes->RegisterClass(kClassID_KQGenericMessage, &KQGenericMessage::Create);
    classes->RegisterClass(kClassID_KQClientToClientMessage, &KQClientToClientMessage::Create);
    VokRegisterVoiceClasses();
    VokRegisterCompactClasses();
    return 0;
}

// Binds message ids to handlers, mostly together with the senders whose messages are accepted:
// changes to the systems come from the master of the whole system channel, new players from the
// host, and a player's removal from the host or the owner. A new id must also be added to
// kHandledIDs.
std::int32_t VokNetworkMgr::RegisterMessageHandlers() {
    using Handler = KQGameMessageHandler<VokNetworkMgr>;
    Handler::Register(this, kMsgID_GameStateRequest, &VokNetworkMgr::OnGameStateRequest);
    Handler::Register(this, kMsgID_GameStateChanged, &VokNetworkMgr::OnGameStateChanged);
    Handler::Register(this, kMsgID_Reset, &VokNetworkMgr::OnReset);
    Handler::Register(this, kMsgID_XboxLogoffComplete, &VokNetworkMgr::IgnoreMessage, KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_UpdateProgressSync, &VokNetworkMgr::IgnoreMessage, KQSenderRights::Anyone());
    for (std::uint16_t id : {kMsgID_MasterSynchStart, kMsgID_SynchRequest, kMsgID_SynchReply})
        Handler::Register(this, id, &VokNetworkMgr::HandleMasterSynch, KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_AddLogicalSystem, &VokNetworkMgr::HandleAddLogicalSystem,
                      KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_All)));
    Handler::Register(this, kMsgID_RemoveLogicalSystem, &VokNetworkMgr::HandleRemoveLogicalSystem,
                      KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_All)));
    Handler::Register(this, kMsgID_AddPhysicalSystem, &VokNetworkMgr::HandleAddPhysicalSystem,
                      KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_All)));
    Handler::Register(this, kMsgID_RemovePhysicalSystem, &VokNetworkMgr::HandleRemovePhysicalSystem,
                      KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_All)));
    Handler::Register(this, kMsgID_AddPlayer, &VokNetworkMgr::HandleAddPlayer, KQSenderRights::Host());
    Handler::Register(this, kMsgID_RemovePlayer, &VokNetworkMgr::HandleRemovePlayer, KQSenderRights::HostOrOwner());
    Handler::Register(this, kMsgID_SetPlayerState, &VokNetworkMgr::HandleSetPlayerState, KQSenderRights::Host());
    Handler::Register(this, kMsgID_LocalTextChat, &VokNetworkMgr::HandleLocalTextChat);
    Handler::Register(this, kMsgID_RawTextChat, &VokNetworkMgr::HandleRawTextChat,
                      KQSenderRights(KQSenderRight::Owner(), KQSenderRight::MasterOf(kSystemChannel_Chat)));
    Handler::Register(this, kMsgID_MPTeamAssignment, &VokNetworkMgr::HandleMPTeamAssignment, KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_ActorKitAssignment, &VokNetworkMgr::IgnoreMessage, KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_PlatoonLeaderVoteAssignment, &VokNetworkMgr::HandlePlatoonLeaderVoteAssignment,
                      KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_ObserverModeAssignment, &VokNetworkMgr::HandleObserverModeAssignment,
                      KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_PlayerReadyAssign, &VokNetworkMgr::HandlePlayerReadyAssign,
                      KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_PlayerNameUpdate, &VokNetworkMgr::HandlePlayerNameUpdate, KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_PlayerUsingVoiceOverSpeakers, &VokNetworkMgr::HandlePlayerUsingVoiceThroughSpeakers,
                      KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_KickPlayer, &VokNetworkMgr::HandleKickPlayer, KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_PasswordReply, &VokNetworkMgr::HandlePasswordReply);
    Handler::Register(this, kMsgID_JournalRecordStart, &VokNetworkMgr::HandleJournalRecordStart);
    Handler::Register(this, kMsgID_JournalRecordStop, &VokNetworkMgr::HandleJournalRecordStop);
    Handler::Register(this, kMsgID_JournalPlayStart, &VokNetworkMgr::HandleJournalPlayStart);
    Handler::Register(this, kMsgID_JournalPlayPause, &VokNetworkMgr::IgnoreMessage, KQSenderRights::Anyone());
    // An aborted playback ends through the same handler as a finished one.
    Handler::Register(this, kMsgID_JournalPlayDone, &VokNetworkMgr::HandleJournalPlayDone);
    Handler::Register(this, kMsgID_JournalPlayAbort, &VokNetworkMgr::HandleJournalPlayDone);
    Handler::Register(this, kMsgID_LocalVoiceChat, &VokNetworkMgr::HandleLocalVoiceChat, KQSenderRights::Owner());
    Handler::Register(this, kMsgID_PlayerAddedVoiceDevice, &VokNetworkMgr::HandleVoiceDeviceAdded,
                      KQSenderRights(KQSenderRight::Owner(), KQSenderRight::MasterOf(kSystemChannel_Chat)));
    Handler::Register(this, kMsgID_PlayerRemovedVoiceDevice, &VokNetworkMgr::HandleVoiceDeviceRemoved,
                      KQSenderRights(KQSenderRight::Owner(), KQSenderRight::MasterOf(kSystemChannel_Chat)));
    Handler::Register(this, kMsgID_UpdatePlayerMute, &VokNetworkMgr::HandleUpdatePlayerMute,
                      KQSenderRights::HostOrOwner());
    return 0;
}

// Returns the session data to its empty state: journals, system types, players, synchronisation
// and the selected host. It is called from the constructor, Initialize, the reset message,
// Shutdown and the destructor, so it must be harmless to run repeatedly. The journals are closed
// before their flags and system ids are put back, 255 being the idle value of both ids.
void VokNetworkMgr::ClearState() {
    CloseJournalRecord();
    CloseJournalPlay();
    mJournalRecordActive = false;
    mJournalPlayActive = false;
    mJournalRecordSystemID = mJournalPlaySystemID = 255;
    for (std::int16_t& type : mPhysicalSystemTypes) type = -1;
    ClearPlayers();
    ClearSynch();
    mSelectedHostName = "";
    mSelectedHostKey = XNKEY{};
    mSelectedHostAddress.Reset();
}

// The reset message from the bus clears the whole session data, whereas the Reset method below
// drops the synchronisation state and leaves players and journals to the base class.
void VokNetworkMgr::OnReset(KQGameMessage*) { ClearState(); }

// Gives a registered handler to ids that need no action here.
void VokNetworkMgr::IgnoreMessage(KQGameMessage*) {}

void VokNetworkMgr::Reset() {
    ClearSynch();
    KQManager::Reset();
}

// A second call returns at once. The session data is cleared while the base class is still
// running.
void VokNetworkMgr::Shutdown() {
    if (IsShutdown()) return;
    ClearState();
    KQChannelLine(0, kWho, ": ", "VokNetworkMgr::Shutdown() IN");
    KQManager::Shutdown();
    KQChannelLine(0, kWho, ": ", "VokNetworkMgr::Shutdown() OUT");
}

// --- The class table

void VokNetworkMgr::RegisterSpecialMessageClasses() {
    for (const SpecialClass& special : kSpecialClasses) SetMessageClass(special.messageID, special.classID);
}

// An id beyond the table is ignored without a word, which also covers the empty table left by a
// missing bus or a failed allocation.
void VokNetworkMgr::SetMessageClass(std::uint16_t id, std::uint16_t classID) {
    if (id < mClassTableSize) mClassTable[id] = classID;
}

// Chooses the adapter class for an outgoing message; 0 means it is not to be sent, and
// SendGameMessage stops there.
std::uint16_t VokNetworkMgr::GetMessageClass(const KQGameMessage* msg) const {
    if (!msg) return 0;
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    // A console that is not the simulation master wraps a message for any other destination set in
    // the client-to-client class, which also carries the origin and destination needed for
    // relaying. This comes before the table lookup, so such a message is wrapped whatever class
    // its id has.
    if (!rules->IsMaster(kSystemChannel_Sim) && msg->GetDestinationSystemIDSet() != KQSystemIDSet{1})
        return kClassID_KQClientToClientMessage;
    const std::uint16_t id = msg->GetMessageID();
    // Id 0 and ids past the end are refused with a log line. With 501 entries, 500 is the last id
    // that gets a class.
    if (id == 0 || id >= mClassTableSize) {
        KQChannelLine(0, "VokNetworkMgr::GetMessageClass - message id ", id, " has no network class, not sent");
        return 0;
    }
    return mClassTable[id];
}

// --- The send and receive path

void VokNetworkMgr::SendGameMessage(KQGameMessage* msg, bool flush) {
    KQASSERT_TEXT(msg, "msg");
    if (!msg) return;
    KQASSERT_TEXT(msg->IsProcessedRemotely(), "msg->IsProcessedRemotely()");
    // Worked out before the test for a network set, because a message may have to be journalled
    // even when there is no set to send it through.
    const bool record = mJournalRecordActive && mJournalRecorder && ShouldJournal(msg);
    if (!mNetworkSet && !record) return;
    const std::uint16_t classID = GetMessageClass(msg);
    if (classID == 0) return;
    KQStreamable* made = IKQClassUtils::Get() ? IKQClassUtils::Get()->CreateObject(classID) : nullptr;
    KQAdapterMessage* adapter = dynamic_cast<KQAdapterMessage*>(made);
    if (!adapter) {
        KQChannelLine(0, "VokNetworkMgr::SendGameMessage - no adapter class ", classID, " for message ",
                      msg->GetMessageID(), ", not sent");
        // The class utilities may have made an object that is no adapter; it still has to be
        // released or it would leak.
        if (KQObject* object = dynamic_cast<KQObject*>(made)) object->Release();
        return;
    }
    if (!adapter->CanCarry(msg)) {
        // A compact class takes only the payload list it knows; anything else goes whole.
        adapter->Release();
        adapter = new KQGenericMessage();
    }
    adapter->SetGameMessage(msg);
    // The journal is written before the recorder's system is taken out of the destination below,
    // so at this point the message still has its destination as the sender gave it.
    if (record) mJournalRecorder->Write(*adapter);
    // Tests the active flag alone, not whether this message was journalled, so the recorder's
    // system is removed from messages that ShouldJournal turned down as well. The change is made
    // on the caller's message itself.
    if (mJournalRecordActive) {
        // The recorder is no console: nothing goes on to it.
        KQPlayerIDSet destination = msg->GetDestination();
        destination.RemoveSystem(static_cast<KQSystemIDValue>(mJournalRecordSystemID));
        msg->SetDestinationSet(destination);
    }
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    // Read after the recorder's system was removed: a message meant for the recorder alone now has
    // an empty set and goes out to nobody.
    const KQSystemIDSet destination = msg->GetDestinationSystemIDSet();
    if (destination != kSystemIDSet_Empty && mNetworkSet) {
        // This console is left out, so a message never travels back to its sender. With local
        // system 0 and destinations 0, 2 and 5, copies are made for 2 and 5.
        const KQSystemIDSet remote = KQSystemID::GetSetWithoutID(destination, rules->GetLocalSystemID());
        const bool master = rules->IsMaster(kSystemChannel_Sim);
        // The set is tested again before each copy because SendCopy uses it without a check of its
        // own. The bound is inclusive, so ids 0 to 17 are tried.
        for (KQSystemIDValue system = 0; system <= kLastGameSystem && mNetworkSet; ++system)
            if (KQSystemID::SetIncludesID(remote, system)) SendCopy(adapter, system, master, flush);
    }
    adapter->Release();
}

// Sends one adapter towards one system; the caller makes sure that a network set exists. The same
// adapter is reused from copy to copy, with the destination stamped anew each time. On a client
// the stamp still names the system addressed, although the copy itself goes to the server's id.
void VokNetworkMgr::SendCopy(KQAdapterMessage* adapter, KQSystemIDValue system, bool master, bool flush) {
    adapter->SetDestination(system);
    if (!master) {
        // Everything a client sends goes to the host, never unreliably.
        if (adapter->IsVoice()) mNetworkSet->SendVoice(adapter, kServerNetworkID);
        else mNetworkSet->SendReliable(adapter, kServerNetworkID);
        return;
    }
    // Unreliable is tested before voice, so an adapter that is both goes out unreliably. Flushing
    // at the end is done on the master only, since the client branch has already returned.
    if (adapter->IsUnreliable()) mNetworkSet->SendUnreliable(adapter, system);
    else if (adapter->IsVoice()) mNetworkSet->SendVoice(adapter, system);
    else mNetworkSet->SendReliable(adapter, system);
    if (flush) Flush();
}

// Lets the simulation master pass a client's message on to the other systems. The destination
// arrives by value, so trimming it leaves the caller's set alone, but the message is given the
// trimmed set. From origin 2 to systems 0, 2, 3 and 5, with local system 0 and systems 0, 2 and 3
// in the game, one copy goes to 3, and 5 is logged as outside the game.
void VokNetworkMgr::RelayClientMessage(KQGameMessage* msg, KQSystemIDValue origin, KQPlayerIDSet to) {
    if (!msg || !mNetworkSet) return;
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    if (!rules->IsMaster(kSystemChannel_Sim)) return;
    to.RemoveSystem(rules->GetLocalSystemID());
    // The origin already has the message; leaving it in would send the client its own words back.
    to.RemoveSystem(origin);
    if (mJournalRecordActive) to.RemoveSystem(static_cast<KQSystemIDValue>(mJournalRecordSystemID));
    const KQSystemIDSet inGame = rules->GetSystemIDSet(kSystemChannel_All, kSystemScope_All);
    const KQSystemIDSet relayed = to.GetSystemIDSet() & inGame;
    if (const KQSystemIDSet outside = to.GetSystemIDSet() & ~inGame; outside != kSystemIDSet_Empty)
        KQChannelLine(0, "VokNetworkMgr::RelayClientMessage - message ", msg->GetMessageID(), " from system ",
                      static_cast<int>(origin), " names systems outside the game (system set ", outside,
                      "), not relayed to them");
    if (relayed == kSystemIDSet_Empty) return;
    msg->SetDestinationSet(to);
    auto* relay = new KQClientToClientMessage();
    relay->SetGameMessage(msg);
    relay->SetOrigin(origin);
    // The master argument is a plain true because the check above has already turned away other
    // consoles. No flush is asked for.
    for (KQSystemIDValue system = 0; system <= kLastGameSystem && mNetworkSet; ++system)
        if (KQSystemID::SetIncludesID(relayed, system)) SendCopy(relay, system, true, false);
    relay->Release();
}

// Hands a message that came over the network to the local bus.
void VokNetworkMgr::ReceiveGameMessage(KQGameMessage* msg) {
    KQASSERT_TEXT(msg, "msg");
    if (!msg) return;
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    // A message from the network that claims this console as its sender is dropped, so it cannot
    // run here as if it had been sent locally.
    if (msg->GetSender() == local) {
        KQChannelLine(0, "VokNetworkMgr::ReceiveGameMessage - message ", msg->GetMessageID(),
                      " names this console (system ", static_cast<int>(local), ") as its sender, dropped");
        return;
    }
    // The mark must be set before the bus gets the message, so that its handling there can tell it
    // from a local one.
    msg->SetIncoming();
    IKQGameMessageMgr::Send(msg, true);
}

void VokNetworkMgr::Flush() {
    if (mNetworkSet) mNetworkSet->Flush();
}

// --- The frame

void VokNetworkMgr::Update() {
    ++mUpdateCount;
    // A release asked for since the last frame is finished first. Only then is mNetworkSet null,
    // which lets the next step give up the settings in this same frame.
    CompleteNetworkSetRelease();
    // The system-link session manager keeps the settings while it searches or answers.
    if (mLocalNetworkInfo && !mNetworkSet && !(mInfoMgr && mInfoMgr->IsActivated())) ReleaseLocalNetworkInfo();
    if (mLocalNetworkInfo) {
        // Frames alternate: one reads input and then updates, the next updates and then writes
        // output. Input and output are thus each handled every second frame, while the updates run
        // in both.
        if (mUpdatePhase) {
            if (mNetworkSet) {
                mNetworkSet->ProcessInput();
                mNetworkSet->Update();
            }
            if (mInfoMgr) {
                mInfoMgr->ProcessInput();
                mInfoMgr->Update();
            }
        } else {
            if (mNetworkSet) {
                mNetworkSet->Update();
                mNetworkSet->ProcessOutput();
            }
            if (mInfoMgr) {
                mInfoMgr->Update();
                mInfoMgr->ProcessOutput();
            }
        }
    }
    // The online game info, journal playback and synchronisation advance each frame, even with no
    // local network settings.
    if (mLiveGameInfoMgr) mLiveGameInfoMgr->Update();
    UpdateJournalPlay();
    UpdateSynch();
    mUpdatePhase = !mUpdatePhase;
}

void VokNetworkMgr::OnGameStateRequest(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQULong}, "VokNetworkMgr::OnGameStateRequest")) return;
    const std::uint32_t word = msg->GetPayloadULong(0);
    // What arrives after this request was sent for the screen that comes: it waits for that
    // screen's endpoint (the change itself follows on the next bus update) rather than reach
    // one that does not know its classes and drops it.
    if (mNetworkSet && mNetworkSet->SwitchesAt(static_cast<std::int32_t>(word))) mNetworkSet->HoldIncoming(true);
    const std::uint8_t mode = IVokStateMgr::GetGameStateMode(word);
    if (mode == mCurrentMode) return;
    // Mode 1 has no network session: the set is marked for release and the players are cleared at
    // once.
    if (mode == 1) {
        RequestNetworkSetRelease();
        ClearPlayers();
    } else if (mNetworkType == kNetworkType_Local) {
        const IVokStateMgr* state = IVokStateMgr::Get();
        std::uint8_t controllers = 0;
        // Collects the active controllers as bits: controllers 0 and 2 give 1 + 4 = 5. The mask
        // travels in the message and also selects the player records below.
        for (std::uint32_t c = 0; c < 4; ++c)
            if (state && state->IsPlayerActive(c)) controllers = static_cast<std::uint8_t>(controllers | (1u << c));
        const auto local = static_cast<char>(IKQSystemDirectory::Get()->GetLocalSystemID());
        // A local game needs no network set, but this console still has to be announced as a
        // physical system. The payloads go in a fixed order: system id, type, controller mask.
        KQSendMessage(kMsgID_AddPhysicalSystem, KQMessageRoute::MasterSendAll(kSystemChannel_All),
                      [&](KQGameMessage* add) {
                          add->AddPayload(local);
                          add->AddPayload(static_cast<short>(1));
                          add->AddPayload(controllers);
                      });
        KQArray<VokPlayerInfo*> players;
        if (VokStateMgr* records = VokStateMgr::Get())
            for (std::uint32_t c = 0; c < 4; ++c)
                if ((controllers >> c) & 1) players.Add(&records->GetLocalPlayerInfo(c));
        AddLocalLogicalSystem(local, players);
    } else {
        // The settings must be running before a set is created. A mode without a registered
        // transition gets no set, and a set that already exists is kept rather than replaced.
        if (!mLocalNetworkInfo) ActivateNetworkInfo();
        if (mLocalNetworkInfo) {
            const std::int32_t index = FindTransition(static_cast<std::int8_t>(mode));
            if (index != -1) {
                KQASSERT_TEXT(mNetworkSet == nullptr, "mNetworkSet == NULL");
                if (!mNetworkSet) {
                    mNetworkSet = mTransitions[index].mCreate(0);
                    KQASSERT_TEXT(mNetworkSet, "mNetworkSet");
                    if (mNetworkSet) mNetworkSet->Initialize();
                }
            }
        }
    }
    mCurrentMode = mode;
}

void VokNetworkMgr::OnGameStateChanged(KQGameMessage* msg) {
    if (!mNetworkSet) return;
    if (!KQHasPayloads(msg, {kClassID_KQULong}, "VokNetworkMgr::OnGameStateChanged")) return;
    const std::uint32_t word = msg->GetPayloadULong(0);
    // The new state goes in before the hold is lifted, so that the messages held since the request
    // meet the endpoint that knows their classes.
    mNetworkSet->SetGameState(static_cast<std::int32_t>(word));
    mNetworkSet->HoldIncoming(false);
}

// --- The network set

bool VokNetworkMgr::AddTransition(std::int8_t mode, SetCreator create) {
    // Registering a mode again replaces its creator and uses no new slot, so each mode appears at
    // most once. A new mode is refused with false when the table is full.
    const std::int32_t existing = FindTransition(mode);
    if (existing != -1) {
        mTransitions[existing].mCreate = create;
        return true;
    }
    if (!KQVERIFY_TEXT(mTransitionCount < kVokNetworkMgrMaxTransitionStates,
                       "mTransitionCount < kVokNetworkMgrMaxTransitionStates"))
        return false;
    mTransitions[mTransitionCount] = Transition{mode, create};
    ++mTransitionCount;
    KQASSERT_TEXT(mTransitionCount < kVokNetworkMgrMaxTransitionStates,
                  "mTransitionCount < kVokNetworkMgrMaxTransitionStates");
    return true;
}

// Answers the slot of a mode, or -1 when none is registered.
std::int32_t VokNetworkMgr::FindTransition(std::int8_t mode) const {
    for (std::int32_t i = mTransitionCount - 1; i >= 0; --i)
        if (mTransitions[i].mMode == mode) return i;
    return -1;
}

// Only marks the set for release, so it outlives the message handler that asked; the next Update
// shuts it down. The set gets one more update of its own here. If a release was already pending,
// it is completed on the spot and there is nothing left to mark.
void VokNetworkMgr::RequestNetworkSetRelease() {
    CompleteNetworkSetRelease();
    if (!mNetworkSet) return;
    mNetworkSet->Update();
    mNetworkSetReleasePending = true;
}

// Does nothing unless a release is pending, so it can be called each frame. The set is shut down
// before the reference is dropped, and the pointer is cleared so that the null tests elsewhere
// hold.
void VokNetworkMgr::CompleteNetworkSetRelease() {
    if (!mNetworkSetReleasePending) return;
    KQASSERT_TEXT(mNetworkSet != nullptr, "mNetworkSet != NULL");
    if (mNetworkSet) {
        mNetworkSet->Shutdown();
        mNetworkSet->Release();
    }
    mNetworkSet = nullptr;
    mNetworkSetReleasePending = false;
}

bool VokNetworkMgr::HasActiveConnection() const { return mNetworkSet && mNetworkSet->IsActive(); }

VokProtocolVersion VokNetworkMgr::GetProtocolVersion() const {
    VokProtocolVersion version;
    if (mGameCode == -1) return version;  // before initialisation: the program's own default
    version.mMajor = mGameVersion.GetMajorVersion();
    version.mMinor = mGameVersion.GetMinorVersion();
    version.mRevision = mGameVersion.GetPatchLevel();
    return version;
}

// --- Connections

bool VokNetworkMgr::IsConnected(std::uint8_t id) const { return mNetworkSet && mNetworkSet->IsConnected(id); }

bool VokNetworkMgr::IsConnecting(std::uint8_t id) const { return mNetworkSet && mNetworkSet->IsConnecting(id); }

bool VokNetworkMgr::WasConnected(std::uint8_t id) const { return mNetworkSet && mNetworkSet->WasConnected(id); }

float VokNetworkMgr::GetConnectionStateTime(std::uint8_t id) const {
    return mNetworkSet ? mNetworkSet->GetConnectionStateTime(id) : 0.0f;
}

// Like the other connection queries, it can be asked without a network set: a missing set reads as
// unconnected, with a state time of 0.
std::int16_t VokNetworkMgr::GetConnectionState(std::uint8_t id) const {
    return mNetworkSet ? mNetworkSet->GetConnectionState(id) : std::int16_t{kUserConnectState_Unconnected};
}

// Passes the new state to the set first, since the IsConnecting test at the end has to see the
// result. A rejection's reason is kept in this manager, so it remains known after the connection
// is gone.
void VokNetworkMgr::SetConnectionState(std::uint8_t id, std::int16_t state, const KQArray<KQObject*>& arguments) {
    if (mNetworkSet) mNetworkSet->SetConnectionState(id, state, arguments);
    // On the simulation master, a newly connected peer starts the synchronisation through a
    // message to this console itself. Ids 0 and 255 are left out.
    if (IKQSystemDirectory::Get()->IsMaster(kSystemChannel_Sim) && id != 255 && id != 0 &&
        state == kUserConnectState_Connected) {
        KQSendMessage(kMsgID_SynchData, KQMessageRoute::SendLocal(),
                      [&](KQGameMessage* synch) { synch->AddPayload(static_cast<unsigned char>(id)); });
    }
    if (state == kUserConnectState_BeingRejected) {
        KQASSERT_TEXT(arguments.Size() > 0, "!argument.IsEmpty()");
        const KQObject* reason = arguments.Size() > 0 ? arguments[0] : nullptr;
        // The sets pass a KQInt; a reason of another integer class is taken as it is.
        const bool isInt = reason && reason->GetClassID() == kClassID_KQInt;
        // A missing reason counts as 0. A KQInt is cut to its low 16 bits, so 65537 would be kept
        // as 1.
        mRejectionReason = !reason ? 0 : isInt ? static_cast<std::uint16_t>(reason->GetInt()) : reason->GetUShort();
        mRejectionPending = true;
        return;
    }
    // A remembered rejection is dropped once this id is connecting again, so an old reason is not
    // shown for a new attempt.
    if (mRejectionPending && IsConnecting(id)) ClearRejection();
}

void VokNetworkMgr::Disconnect(std::uint8_t id, std::uint8_t reason) {
    // The state is read before the set disconnects, because disconnecting may change it. The
    // reason given here then replaces the one kept for a connection being rejected.
    if (GetConnectionState(id) == kUserConnectState_BeingRejected) {
        mRejectionReason = reason;
        mRejectionPending = true;
    }
    if (mNetworkSet) mNetworkSet->Disconnect(id, reason);
}

// --- The local network settings and the host session

bool VokNetworkMgr::ActivateNetworkInfo() {
    KQASSERT_TEXT(mLocalNetworkInfo == nullptr, "mLocalNetworkInfo == NULL");
    if (!mLocalNetworkInfo) {
        auto* info = new (std::nothrow) KQXboxQDPNetworkInfo(mGamePort);
        // The settings are stored in the member only after they are initialised and their thread
        // has started, so the rest of the class sees either working settings or null. On failure
        // the local object is deleted, which is harmless for null.
        if (info && info->IsInitialized() && info->StartThread()) {
            info->EnableDiagnostics(VokGetHostOptions().netDiagnostics);
            mLocalNetworkInfo = info;
        } else {
            KQChannelLine(1, "VokNetworkMgr::ActivateNetworkInfo - Initialization failed.");
            delete info;
        }
    }
    // The saved key id belongs to settings released earlier, so it is cleared on each activation,
    // even a failed one.
    mSavedHostKeyID = XNKID{};
    return mLocalNetworkInfo != nullptr;
}

void VokNetworkMgr::ReleaseLocalNetworkInfo() {
    KQASSERT_TEXT(mLocalNetworkInfo != nullptr, "mLocalNetworkInfo != NULL");
    KQASSERT_TEXT(mNetworkSet == nullptr, "mNetworkSet == NULL");
    if (!mLocalNetworkInfo) return;
    // The host key id is saved before the session is unregistered, so that GetHostSessionKeyID can
    // still answer it once the settings are gone.
    if (mLocalNetworkInfo->IsXboxHostSessionRegistered()) {
        mSavedHostKeyID = mLocalNetworkInfo->GetHostKeyId();
        mLocalNetworkInfo->UnregisterHostSession();
    }
    delete mLocalNetworkInfo;
    mLocalNetworkInfo = nullptr;
}

// Answers from the running settings, for which a host session is expected to be registered, or
// else the id saved when the settings were released.
XNKID VokNetworkMgr::GetHostSessionKeyID() const {
    if (!mLocalNetworkInfo) return mSavedHostKeyID;
    KQASSERT_TEXT(mLocalNetworkInfo->IsXboxHostSessionRegistered(), "mHostXboxAddressRegistered");
    return mLocalNetworkInfo->GetHostKeyId();
}

void VokNetworkMgr::CreateHostSession(XNKEY* key, XNKID* keyId) {
    // The local players' online records take the key id with the players' table.
    if (!mLocalNetworkInfo) return;
    // Either output may be null when the caller does not need it. Without settings the method has
    // already returned and both are left untouched.
    mLocalNetworkInfo->CreateHostSession();
    if (key) *key = mLocalNetworkInfo->GetHostKey();
    if (keyId) *keyId = mLocalNetworkInfo->GetHostKeyId();
}

void VokNetworkMgr::ReleaseHostSession() {
    if (mLocalNetworkInfo) mLocalNetworkInfo->UnregisterHostSession();
}

bool VokNetworkMgr::IsHostSessionRegistered() const {
    return mLocalNetworkInfo && mLocalNetworkInfo->IsXboxHostSessionRegistered();
}

void VokNetworkMgr::RegisterSessionKey(const XNKID& keyId, const XNKEY& key) {
    // Turns the settings on if needed. If that or the registration fails, the players' records are
    // not touched, so they do not get the id of a session that was not registered.
    if (!mLocalNetworkInfo && !ActivateNetworkInfo()) return;
    if (mLocalNetworkInfo->RegisterHostSession(key, keyId) != 0) return;
    // The online record of each active local player, over four ports, takes the session's id.
    if (VokStateMgr* state = VokStateMgr::Get())
        for (std::uint32_t port = 0; port < 4; ++port)
            if (state->IsPlayerActive(port)) state->GetLocalPlayerInfo(port).GetOnlineUserInfo().SetSessionID(keyId);
}

// Remembers the chosen host until RegisterSelectedHost hands its address, key and key id to the
// settings; ClearState forgets it. The settings are started here already, ahead of the network set
// that will use them.
void VokNetworkMgr::SetSelectedHost(const KQString& name, const XNKEY& key, const KQAddress& address) {
    mSelectedHostName = name;
    mSelectedHostKey = key;
    mSelectedHostAddress = address;
    if (!mLocalNetworkInfo) ActivateNetworkInfo();
}

void VokNetworkMgr::RegisterSelectedHost(KQXboxQDPNetworkInfo* info) {
    if (info) info->RegisterXboxAddress(mSelectedHostAddress.XboxAddress(), mSelectedHostKey, mSelectedHostAddress.KeyId());
}

bool VokNetworkMgr::IsEthernetLinkActive() const { return WendmarkIsLinkActive(); }

// --- The message dump

bool VokNetworkMgr::IsMessageDumpEnabled() const { return WendmarkMessageLogging(); }

// Safe to repeat, since it sets the switch rather than flipping it.
void VokNetworkMgr::EnableMessageDump() {
    WendmarkSetMessageLogging(true);
    WriteDumpState(true);
}

void VokNetworkMgr::ToggleMessageDump() {
    // Flips the library's own switch, the same one IsMessageDumpEnabled reads, so there is no
    // second copy that could disagree.
    const bool on = !WendmarkMessageLogging();
    WendmarkSetMessageLogging(on);
    WriteDumpState(on);
}

// --- The compact payload forms

void VokNetworkMgr::WriteLocation(std::ostream& out, const KQVector3& location) const {
    // This and the methods below pass straight through to VokPayloadUtils, which holds the one
    // definition of the compact forms; a change to a writer there needs the matching change to its
    // reader.
    VokPayloadUtils::WriteLocation(out, location);
}

KQVector3 VokNetworkMgr::ReadLocation(VokStreamReader& in) const { return VokPayloadUtils::ReadLocation(in); }

void VokNetworkMgr::WriteUnitVector(std::ostream& out, const KQVector3& unit) const {
    VokPayloadUtils::WriteUnitVector(out, unit);
}

KQVector3 VokNetworkMgr::ReadUnitVector(VokStreamReader& in) const { return VokPayloadUtils::ReadUnitVector(in); }

std::uint32_t VokNetworkMgr::ReadPackedUInt32(VokStreamReader& in) const { return VokPayloadUtils::ReadPackedUInt32(in); }

void VokNetworkMgr::ReadPackedUInt32(VokStreamReader& in, std::uint32_t& value) const {
    value = VokPayloadUtils::ReadPackedUInt32(in);
}

// The signed form reuses the unsigned one bit for bit: -1 is written as 4294967295 and turns back
// into -1 here.
void VokNetworkMgr::ReadPackedUInt32(VokStreamReader& in, std::int32_t& value) const {
    value = static_cast<std::int32_t>(VokPayloadUtils::ReadPackedUInt32(in));
}

// Reads a packed value as a payload of the message and passes on whether that succeeded; the
// counterpart below writes the payload at a given index.
bool VokNetworkMgr::ReadPackedUInt32(VokStreamReader& in, KQGameMessage* msg) const {
    return VokPayloadUtils::ReadPackedPayload(in, msg);
}

void VokNetworkMgr::WritePackedUInt32(std::ostream& out, std::uint32_t value) const {
    VokPayloadUtils::WritePackedUInt32(out, value);
}

void VokNetworkMgr::WritePackedUInt32(std::ostream& out, std::int32_t value) const {
    VokPayloadUtils::WritePackedUInt32(out, static_cast<std::uint32_t>(value));
}

void VokNetworkMgr::WritePackedUInt32(std::ostream& out, const KQGameMessage* msg, std::uint32_t index) const {
    VokPayloadUtils::WritePackedPayload(out, msg, index);
}

// Takes an integer object of whatever class IntegerBits understands and writes its bits in the
// same packed form.
void VokNetworkMgr::WritePackedUInt32(std::ostream& out, const KQObject& value) const {
    VokPayloadUtils::WritePackedUInt32(out, VokPayloadUtils::IntegerBits(value));
}
