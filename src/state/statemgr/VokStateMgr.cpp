/*
 * Keeps the game's current state as one 32-bit word with a byte each for phase, mode, screen and
 * status, and changes it through messages. A change request reaches ProcessMessage, which
 * announces it, swaps the word and posts a changed notice; OnGameStateChanged then tidies player
 * and session data for the new mode. A channel's master can send its word to other consoles, where
 * the chosen bytes are merged and fed into the same request path. The rest handles start-up and
 * shutdown, the periodic update, kept messages, mission restarts, the lobby launch and the
 * dashboard request.
 */
#include "state/statemgr/VokStateMgr.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "data/campaign/CampaignStateFile.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/perf/IKQPerfLabels.h"
#include "frame/startup/VokHostOptions.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "ui/IVokUIMgr.h"

namespace {

using Processor = void (VokStateMgr::*)(KQGameMessage*);

// One table drives both registration and removal, so a new row is handled at both ends. A row that
// names no rights keeps the empty default, which leaves the message to this console alone.
struct ProcessorEntry {
    std::uint16_t id;
    Processor processor;
    KQSenderRights rights = {};  // who besides this console may send it
};

// The processors, registered in this order with priority 0.
const ProcessorEntry kProcessors[] = {
    {kMsgID_GameStateChanged, &VokStateMgr::OnGameStateChanged},
    {kMsgID_Reset, &VokStateMgr::OnReset, KQSenderRights::Host()},
    {kMsgID_SyncState, &VokStateMgr::HandleSyncState, KQSenderRights::Host()},
    {kMsgID_LocalControlAvatar, &VokStateMgr::HandleLocalControlAvatar, KQSenderRights::Host()},
    {kMsgID_FollowHuman, &VokStateMgr::HandleFollowHuman, KQSenderRights::Host()},
    {kMsgID_UpdateLocalSystemID, &VokStateMgr::HandleUpdateLocalSystemID},
    {kMsgID_ToggleObserverMode, &VokStateMgr::HandleToggleObserverMode},
    {kMsgID_ChangeGameStates, &VokStateMgr::ProcessMessage, KQSenderRights::Host()},
    {kMsgID_LoadMap, &VokStateMgr::HandleLoadMap, KQSenderRights::Host()},
    {kMsgID_LoadEnvironment, &VokStateMgr::HandleLoadEnvironment, KQSenderRights::Host()},
    {kMsgID_RebootToDashboard, &VokStateMgr::HandleRebootToDashboard},
    {kMsgID_PlayerAddedVoiceDevice, &VokStateMgr::HandlePlayerAddedVoiceDevice, KQSenderRights::Owner()},
    {kMsgID_PlayerRemovedVoiceDevice, &VokStateMgr::HandlePlayerRemovedVoiceDevice, KQSenderRights::Owner()},
    {kMsgID_AddLogicalSystem, &VokStateMgr::HandleAddLogicalSystem,
        KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_All))},
    {kMsgID_RemoveLogicalSystem, &VokStateMgr::HandleRemoveLogicalSystem,
        KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_All))},
    {kMsgID_ServerJoinableStateUpdate, &VokStateMgr::HandleServerJoinableStateUpdate, KQSenderRights::Host()},
    {kMsgID_AISetupAssign, &VokStateMgr::HandleAISetupAssign, KQSenderRights::Host()},
    {kMsgID_XboxLogoffComplete, &VokStateMgr::HandleXboxLogoffComplete},
    {kMsgID_XboxClearAttributeFlags, &VokStateMgr::HandleXboxClearAttributeFlags, KQSenderRights::Host()},
    {kMsgID_ResetMission, &VokStateMgr::HandleResetMission, KQSenderRights::Host()},
    {kMsgID_PlayerUsingVoiceOverSpeakers, &VokStateMgr::HandlePlayerUsingVoiceOverSpeakers, KQSenderRights::Owner()},
    {kMsgID_SaveGame, &VokStateMgr::HandleSaveGame},
    {kMsgID_LoadGame, &VokStateMgr::LoadGameFromPreloaded},
    {kMsgID_JournalRecordRequest, &VokStateMgr::HandleJournalRecordRequest},
    {kMsgID_JournalPlayRequest, &VokStateMgr::HandleJournalPlayRequest},
    {kMsgID_ToggleJournalRecord, &VokStateMgr::HandleToggleJournalRecord},
    {kMsgID_UpdateGameStatus, &VokStateMgr::HandleUpdateServerStatus, KQSenderRights::HostOrOwner()},
    {kMsgID_MPTeamAssignment, &VokStateMgr::HandleMPTeamAssignment, KQSenderRights::Host()},
    {kMsgID_PlatoonLeaderVoteAssignment, &VokStateMgr::HandlePlatoonLeaderVoteAssignment, KQSenderRights::Host()},
    {kMsgID_SetSetupTimeRemaining, &VokStateMgr::HandleSetSetupTimeRemaining, KQSenderRights::Host()},
    {kMsgID_PlayerReadyAssign, &VokStateMgr::HandlePlayerReadyAssign, KQSenderRights::Host()},
    {kMsgID_PlayerNameUpdate, &VokStateMgr::HandlePlayerNameUpdate, KQSenderRights::Host()},
    {kMsgID_MissionNameAssign, &VokStateMgr::HandleMissionNameAssign, KQSenderRights::Host()},
    {kMsgID_AutoStartAssign, &VokStateMgr::HandleAutoStartAssign, KQSenderRights::Host()},
    {kMsgID_SetupTimeAssign, &VokStateMgr::HandleSetupTimeAssign, KQSenderRights::Host()},
    {kMsgID_LockTeamsAssign, &VokStateMgr::HandleLockTeamsAssign, KQSenderRights::Host()},
    {kMsgID_ServerLockAssign, &VokStateMgr::HandleServerLockAssign, KQSenderRights::Host()},
    {kMsgID_ActorKitAssignment, &VokStateMgr::HandleActorKitAssignment, KQSenderRights::Host()},
    {kMsgID_HostGameInfo, &VokStateMgr::HandleHostGameInfo, KQSenderRights::Host()},
    {kMsgID_PlayerVotingAssign, &VokStateMgr::HandlePlayerVotingAssign, KQSenderRights::Host()},
    {kMsgID_ObserverModeAssignment, &VokStateMgr::HandleObserverModeAssignment, KQSenderRights::Host()},
    {kMsgID_GameInfoUpdated, &VokStateMgr::HandleGameInfoUpdated, KQSenderRights::Host()},
    {kMsgID_ResetMPSetup, &VokStateMgr::HandleResetMPSetup, KQSenderRights::Host()},
    {kMsgID_TakeServerSemaphore, &VokStateMgr::HandleTakeServerSemaphore, KQSenderRights::Host()},
    {kMsgID_ReleaseServerSemaphore, &VokStateMgr::HandleReleaseServerSemaphore, KQSenderRights::Host()},
    {kMsgID_LaunchGame, &VokStateMgr::HandleLaunchGame, KQSenderRights::Host()},
    {kMsgID_ServerOptionsUpdate, &VokStateMgr::HandleServerOptionsUpdate, KQSenderRights::Host()},
};

// Names of the fields as the change log writes them.
const char* PhaseLogName(std::uint8_t phase) {
    switch (phase) {
        case kGameStatePhase_Init: return "Init";
        case kGameStatePhase_Shell: return "Shell";
        case kGameStatePhase_PostShell: return "PostShell";
        case kGameStatePhase_Action: return "Action";
        case kGameStatePhase_PostAction: return "PostAction";
        case kGameStatePhase_Term: return "Term";
        default: return "None";
    }
}

const char* ModeLogName(std::uint8_t mode) {
    switch (mode) {
        case kGameStateMode_SinglePlayer: return "SinglePlayer";
        case kGameStateMode_MultiplayerServer: return "MultiplayerServer";
        case kGameStateMode_MultiplayerClient: return "MultiplayerClient";
        default: return "None";
    }
}

const char* StatusLogName(std::uint8_t status) {
    static const char* const kNames[] = {"None", "Waiting", "Loading", "Running"};
    // The status is a raw byte of the state word and can hold up to 255, so the test keeps the
    // index inside the four names: 3 gives "Running", 4 gives "None".
    return status < 4 ? kNames[status] : "None";
}

const char* ScreenLogName(std::uint8_t screen) {
    // The position in the table is the screen number, so the "None" entries are place holders that
    // must stay: without the four at 25 to 28, "Mission Loading Screen" would no longer answer to
    // 29.
    static const char* const kNames[32] = {
        "None",
        "Splash Menu",
        "Main Menu Screen",
        "Single Player Menu Screen",
        "None",
        "Multiplayer Menu Screen",
        "None",
        "Options Menu Screen",
        "Credits Menu Screen",
        "Briefing Screen",
        "Platoon Screen",
        "Kit Screen",
        "Mission Setup Screen",
        "Debriefing Screen",
        "Server Setup Screen",
        "Multiplayer Setup Screen",
        "Pregame Screen",
        "Multiplayer Connect Screen",
        "Multiplayer Game Name Screen",
        "Multiplayer Game Search Screen",
        "Multiplayer Game Type Screen",
        "Multiplayer Game Select Screen",
        "Multiplayer Join Screen",
        "Multiplayer Briefing Screen",
        "Multiplayer Roster Screen",
        "None",
        "None",
        "None",
        "None",
        "Mission Loading Screen",
        "Action Menu Screen",
        "None",
    };
    return screen < 32 ? kNames[screen] : "None";
}

// Names of the fields as the state printer writes them.
const char* ModePrintName(std::uint8_t mode) {
    switch (mode) {
        case kGameStateMode_SinglePlayer: return "Single Player mode";
        case kGameStateMode_MultiplayerServer: return "Multiplayer Server mode";
        case kGameStateMode_MultiplayerClient: return "Multiplayer Client mode";
        default: return "Unknown mode";
    }
}

const char* PhasePrintName(std::uint8_t phase) {
    static const char* const kNames[] = {"Pre-Shell phase",  "Shell phase",  "Post-Shell phase",
                                         "Pre-Action phase", "Action phase", "Post-Action phase"};
    // The first name belongs to phase 2, hence the shift: phase 2 reads entry 0 and phase 7 reads
    // entry 5. The range test comes first because phases 0 and 1 would otherwise index before the
    // table.
    return phase >= 2 && phase <= 7 ? kNames[phase - 2] : "Unknown phase";
}

const char* StatusPrintName(std::uint8_t status) {
    static const char* const kNames[] = {"Unknown status", "Waiting status", "Loading status", "Running status"};
    return status < 4 ? kNames[status] : "Unknown status";
}

const char* ScreenPrintName(std::uint8_t screen) {
    // The two ranges are answered before the switch, so a case added below for a screen from 1 to
    // 8 or from 17 to 24 would not be reached.
    if (screen >= 1 && screen <= 8) return "Not itemized screens (Menus)";
    if (screen >= 17 && screen <= 24) return "Unused screen (XBOX)";
    switch (screen) {
        case 9: return "Briefing screen";
        case 10: return "Platoon screen";
        case 11: return "Kit screen";
        case 12: return "Mission Setup screen";
        case 13: return "Debriefing screen";
        case 14: return "Mutliplayer Setup screen";
        case 15: return "Multiplayer Setup screen";
        case 16: return "Pregame screen";
        case 25: return "Link Play Player Setup screen";
        case 26: return "Link Play Server Setup screen";
        case 29: return "Mission Loading screen";
        case 30: return "Action Menu screen";
        case 31: return "After Action Menu screen";
        default: return "Unknown screen";
    }
}

// With post false the processors run before this returns; with post true the message is queued and
// they run later. ProcessMessage relies on that difference to place one notice before the change
// and the other after it.
void SendTwoWords(std::uint16_t id, std::uint32_t first, std::uint32_t second, bool post) {
    KQSendMessage(id, post ? KQMessageRoute::PostLocal() : KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayloadULong(first);
        msg->AddPayloadULong(second);
    });
}

void SendLocalID(std::uint16_t id) {
    KQSendMessage(id, KQMessageRoute::SendLocal());
}

// Shifting the value, not copying its memory, gives the same bytes on any processor: 0x11223344 is
// stored as 44 33 22 11. The caller must supply four writable bytes.
void PutLittleEndian(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The inverse of PutLittleEndian. It starts at the highest byte and shifts left as it goes, so 44
// 33 22 11 comes back as 0x11223344.
std::uint32_t LittleEndianAt(const std::uint8_t* at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

}  // namespace

// The game and character descriptions created here are held by plain pointers until the destructor
// releases them, so code in between can use them without a null test.
VokStateMgr::VokStateMgr() : mLocalGameInfo(new VokGameInfo), mLocalCharacterInfo(KQCharacterInfo::Create()) {
    for (std::uint8_t i = 0; i < kMaxSplitScreenViews; ++i) mPlayerInfo[i].SetControllerIdx(i);
    // The host option's name where one was given, else the built-in one.
    std::u16string name = u"defPlaya";
    // The name is widened one char at a time, with no decoding: a name of five bytes becomes five
    // UTF-16 units.
    if (const char* given = VokGetHostOptions().playerName) name.assign(given, given + std::strlen(given));
    SetDefaultPlayerName(name.c_str());
}

VokStateMgr* VokStateMgr::Create() {
    return IVokStateMgr::Fill<VokStateMgr>([] { return new VokStateMgr(); });
}

// The handlers go first, so no message can be dispatched to an object whose data is already
// released. After a normal Shutdown that call finds nothing left to do. The kept messages and the
// two descriptions then give up the references held here.
VokStateMgr::~VokStateMgr() {
    UnregisterMessageHandlers();
    ReleaseKeptMessages();
    mLocalGameInfo->Release();
    mLocalCharacterInfo->Release();
    IVokStateMgr::Vacate(this);
}

std::int32_t VokStateMgr::RegisterClasses() {
    IKQClassUtils* classes = IKQClassUtils::Get();
    // A missing class registry is not an error: nothing is registered and the start-up still
    // reports success.
    if (!classes) return 0;
    classes->RegisterClass(kClassID_KQCharacterInfo, [] { return static_cast<KQStreamable*>(KQCharacterInfo::Create()); });
    // The game description travels to the other consoles; its read checks the bytes left.
    classes->RegisterWireClass(kClassID_VokGameInfo, [] { return static_cast<KQStreamable*>(VokGameInfo::Create()); });
    // So do the player records the host announces with each console; their read checks too.
    classes->RegisterWireClass(kClassID_VokPlayerInfo, [] { return static_cast<KQStreamable*>(VokPlayerInfo::Create()); });
    return 0;
}

std::int32_t VokStateMgr::Initialize(const char* title, const char* launchLine) {
    (void)title;
    // The base class comes up first, and a non-zero status from it is handed back before any
    // launch option or saved setting is touched.
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    // The line must be kept before it is parsed, since ParseLaunchOptions takes no argument and
    // works from the kept copy.
    KeepLaunchLine(launchLine);
    ParseLaunchOptions();
    // This host starts no title from a launch path: the root stays "d:".
    mPaths.ChooseRootDirectory(nullptr);
    mPlatformOptions.ReadFromDisk();
    for (std::uint8_t i = 0; i < kMaxSplitScreenViews; ++i) {
        // The player records take their names from the slots' saved options here, which replaces
        // the default name given at construction.
        mPlayerInfo[i].SetName(mSlots[i].mOptions.GetPlayerName().CStr());
        mPlayerInfo[i].SetControllerIdx(i);
    }
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    mLinkUp = network ? network->IsEthernetLinkActive() : true;
    // The link state was just read, so the first check in Update waits until the real-time clock
    // has reached half a second.
    mLastLinkCheck = 0.0f;
    ParseLaunchOptions();  // nothing: the line is parsed already
    return 0;
}

std::int32_t VokStateMgr::RegisterMessageHandlers() {
    // The rows are all registered at priority 0. HandleSynchData is outside the table because it
    // needs priority 100, so it also needs its own line when the handlers are removed.
    for (const ProcessorEntry& entry : kProcessors)
        KQGameMessageHandler<VokStateMgr>::Register(this, entry.id, entry.processor, entry.rights, 0);
    // The host answers a console catching up after the other processors of the message.
    KQGameMessageHandler<VokStateMgr>::Register(this, kMsgID_SynchData, &VokStateMgr::HandleSynchData, 100);
    mHandlersRegistered = true;
    return 0;
}

void VokStateMgr::UnregisterMessageHandlers() {
    // Both Shutdown and the destructor come through here, and the flag makes the second call do
    // nothing. It is cleared before the manager is looked up, so a message manager that is already
    // gone also ends the matter.
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    IKQGameMessageMgr* messages = IKQGameMessageMgr::Get();
    if (!messages) return;
    for (const ProcessorEntry& entry : kProcessors) messages->UnregisterProcessor(entry.id, this);
    messages->UnregisterProcessor(kMsgID_SynchData, this);
}

void VokStateMgr::Shutdown() {
    // A repeated call returns here, before the journal streams are closed a second time. The
    // handlers are removed next, so no journal message can arrive while the streams are being
    // closed.
    if (IsShutdown()) return;
    UnregisterMessageHandlers();
    CloseJournalOutputStream();
    if (mJournalInputStream) CloseJournalInputStream();
    KQManager::Shutdown();
}

void VokStateMgr::Reset() {
    ResetPlayerSlots();
    // Zero makes the link check due again at the next Update, provided the real-time clock stands
    // at half a second or more.
    mLastLinkCheck = 0.0f;
    mSavedByte = 1;
    mLobbyClock = 0.0f;
    KQManager::Reset();
}

void VokStateMgr::Update() {
    static KQPerfLabel sLabel("GameMgr_StateMgr");
    KQPerfScope scope(sLabel);
    if (IsLaunchFlagSet(kLaunchFlag_PlayJournal)) {
        // The flag is dropped before the message is sent, so the request goes out once even if its
        // handler leads back into Update.
        SetLaunchFlag(kLaunchFlag_PlayJournal, false);
        SendLocalID(kMsgID_JournalPlayRequest);
    }
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    const KQClockMgr* clock = KQClockMgr::Get();
    // Without a clock the time stays 0, so after Initialize or Reset the difference below is 0 and
    // the link is not polled.
    const float now = clock ? clock->GetRealTime() : 0.0f;
    // The link is polled at most twice a second: after a check at 10.0 an update at 10.4 skips it
    // and one at 10.5 polls again.
    if (now - mLastLinkCheck >= 0.5f) {
        const bool previous = mLinkUp;
        UpdateConnectionStatus();
        // The message goes out on a change, not at each poll, with the new link state first and
        // the old one second. Receivers read the two flags by position, so the order matters.
        if (mLinkUp != previous) {
            KQSendMessage(kMsgID_XboxConnectionStatus, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
                msg->AddPayload(mLinkUp);
                msg->AddPayload(previous);
            });
        }
        mLastLinkCheck = now;
    }
    // The recount is put off until here: code that sets the flag several times between updates
    // costs one count. Without a network manager the game is recorded as having 0 players.
    if (mRefreshPlayerCount) {
        mLocalGameInfo->SetNumPlayersInGame(network ? network->GetPlayerCount() : 0);
        mRefreshPlayerCount = false;
    }
    if (InMultiplayerMode()) UpdateLobby();
    KQManager::Update();
}

// A missing network manager counts as a live link, so a game without networking is not told that
// its cable is out.
void VokStateMgr::UpdateConnectionStatus() {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    mLinkUp = network ? network->IsEthernetLinkActive() : true;
}

// --- The game state word.

void VokStateMgr::ChangeGameState(std::uint32_t word) {
    // The old word must be saved before the new one is stored, because the "has changed" tests
    // below compare the two. A change of phase also empties the stack, so states pushed in one
    // phase cannot be popped in the next.
    mPreviousGameState = mGameState;
    mGameState = word;
    if (HasGameStatePhaseChanged()) ClearGameStateStack();

    char line[160];
    std::snprintf(line, sizeof line, "VokStateMgr: ChangeGameState() - Phase is %s - Mode is %s\n",
                  PhaseLogName(GetGameStatePhase()), ModeLogName(GetCurrentGameStateMode()));
    KQWriteChannel0(line);

    // Coming back from multiplayer, the active players are rebuilt for single player under this
    // console's system ID. A name from the launch line wins over the one in the slot's options.
    // The first entry into single player from no mode at all does not pass this test.
    if (HasGameStateModeChanged() && InSinglePlayerMode() && IsMultiplayerModeValue(GetPreviousGameStateMode())) {
        const KQSystemIDValue local = IVokRulesMgr::Get()->GetLocalSystemID();
        for (std::uint32_t i = 0; i < kMaxSplitScreenViews; ++i) {
            if (!mSlots[i].mActive) continue;
            mPlayerInfo[i].ResetForSinglePlayer(
                local, mPlayerNameGiven ? mLaunchPlayerName : mSlots[i].mOptions.GetPlayerName());
        }
    }

    std::snprintf(line, sizeof line, "VokStateMgr: ChangeGameState() - Screen is %s - Status is %s\n",
                  ScreenLogName(GetCurrentGameStateScreen()), StatusLogName(GetCurrentGameStateStatus()));
    KQWriteChannel0(line);
}

// The word is passed in, not read from the current state, so the same code can print the previous
// word, the stacked ones and a refused request.
void VokStateMgr::PrintGameState(std::uint32_t word) {
    char line[256];
    std::snprintf(line, sizeof line, "          GameMode: %s          GamePhase: %s            GameScreen: %s"
                  "            Game Status: %s\n",
                  ModePrintName(GetGameStateMode(word)), PhasePrintName(GetStatePhase(word)),
                  ScreenPrintName(GetGameStateScreen(word)), StatusPrintName(GetGameStateStatus(word)));
    KQWriteChannel0(line);
}

void VokStateMgr::PrintGameStateStack() const {
    KQWriteChannel0("VokStateMgr::PrintGameStateStack()\n");
    KQWriteChannel0("********** Current State ******************\n");
    PrintGameState(mGameState);
    KQWriteChannel0("********** Previous State *****************\n");
    PrintGameState(mPreviousGameState);
    KQWriteChannel0("********** Top of Game State Stack ********\n");
    // The top is the last entry, so the walk runs backwards. The index is unsigned, which is why
    // it counts from the size down to 1 and subtracts inside: with three entries it prints 2, 1,
    // 0, and with none it prints nothing.
    for (std::uint32_t i = mStateStack.Size(); i > 0; --i) PrintGameState(mStateStack[i - 1]);
    KQWriteChannel0("********** Bottom of Game State Stack *****\n");
}

void VokStateMgr::PushGameState() { mStateStack.Add(mGameState); }

// This removes the top word and returns it but does not make it current; the caller has to request
// the change. On an empty stack it returns the current word, and ProcessMessage drops a request
// for that as a duplicate.
std::uint32_t VokStateMgr::PopGameState() {
    const std::uint32_t n = mStateStack.Size();
    if (n == 0) return mGameState;
    const std::uint32_t top = mStateStack[n - 1];
    mStateStack.Resize(n - 1);
    return top;
}

// Depth counts from 1 at the top. With three words stacked, depth 1 reads index 2 and depth 3
// reads index 0, while 0 and 4 give the word 0. The stack is left as it was.
std::uint32_t VokStateMgr::PeekGameState(std::uint32_t depth) const {
    const std::uint32_t n = mStateStack.Size();
    if (depth == 0 || depth > n) return 0;
    return mStateStack[n - depth];
}

void VokStateMgr::SyncState(std::uint8_t channel, bool takePhase, bool takeMode, bool takeScreen, bool takeStatus) {
    // A console that is not the channel's master sends nothing, so the receivers have one source
    // for the state.
    if (!IVokRulesMgr::Get()->IsMaster(channel)) return;
    KQSendMessage(kMsgID_SyncState, KQMessageRoute::MasterSendScope3(channel, true), [&](KQGameMessage* msg) {
        // The payload order is fixed by HandleSyncState: the whole word first, then the four flags
        // for phase, mode, screen and status, from the highest byte to the lowest.
        msg->AddPayloadULong(mGameState);
        msg->AddPayload(takePhase);
        msg->AddPayload(takeMode);
        msg->AddPayload(takeScreen);
        msg->AddPayload(takeStatus);
    });
}

// --- Processors of the game state.

void VokStateMgr::ProcessMessage(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::ProcessMessage";
    if (!KQHasPayloads(msg, {kClassID_KQULong}, kWho)) return;
    const std::uint32_t requested = msg->GetPayloadULong(0);
    const std::uint32_t current = mGameState;
    // A request for the current word stops here. Without this, the previous word would be
    // overwritten with the current one and the processors would be told of a change that did not
    // happen.
    if (requested == current) {
        KQWriteChannel0("VokStateMgr::ProcessMessage() duplicate state change request\n");
        PrintGameState(requested);
        return;
    }
    // Every local processor sees the request while the old word is still current.
    SendTwoWords(kMsgID_GameStateRequest, requested, current, false);
    ChangeGameState(requested);
    IVokUIMgr::Get()->Update();
    // This notice is posted, so its processors run after this call has returned. It carries both
    // words because the members may have moved on by then, if another change came in between.
    SendTwoWords(kMsgID_GameStateChanged, requested, current, true);
    IVokUIMgr::Get()->Update();
}

void VokStateMgr::HandleSyncState(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleSyncState";
    if (!KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQBool, kClassID_KQBool, kClassID_KQBool, kClassID_KQBool},
                       kWho))
        return;
    // The server keeps its own word and ignores a state sent to it.
    if (IVokRulesMgr::Get()->IsServer()) return;
    const std::uint32_t received = msg->GetPayloadULong(0);
    static const std::uint32_t kFieldMasks[4] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    std::uint32_t word = mGameState;
    for (std::uint32_t field = 0; field < 4; ++field) {
        // Payload 0 is the word, so field 0 is governed by payload 1. With 0x02010903 current,
        // 0x06020E01 received and the phase and screen flags set, the result is 0x06010E03: mode
        // and status keep their local bytes.
        if (msg->GetPayloadBool(field + 1)) word = (word & ~kFieldMasks[field]) | (received & kFieldMasks[field]);
    }
    if (word == mGameState) return;
    // The merged word is sent as an ordinary change request, not stored directly, so the local
    // processors get the same two notices as for a change made here.
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(), [&](KQGameMessage* request) {
        request->AddPayloadULong(word);
    });
}

void VokStateMgr::OnGameStateChanged(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::OnGameStateChanged";
    if (!KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, kWho)) return;
    // The modes come from the message and not from the members, because the notice was posted and
    // the current word may already be a later one.
    const std::uint8_t newMode = GetGameStateMode(msg->GetPayloadULong(0));
    const std::uint8_t oldMode = GetGameStateMode(msg->GetPayloadULong(1));

    // Entry into single player from any other mode, including none, takes the active players out
    // of their online session and returns the game description to its defaults. A host that goes
    // to single player runs this block and the next one.
    if (oldMode != kGameStateMode_SinglePlayer && newMode == kGameStateMode_SinglePlayer) {
        for (std::uint32_t i = 0; i < kMaxSplitScreenViews; ++i) {
            if (!mSlots[i].mActive) continue;
            KQXbOnlineUserInfo& online = mPlayerInfo[i].GetOnlineUserInfo();
            online.SetJoinableState(kXbOnlineJoinable_None);
            online.ClearSessionID();
        }
        KQASSERT(mLocalGameInfo);
        // The defaults must come first, since they would wipe the IFF type and the arcade flag set
        // after them. The IFF type is taken from the first active player's own options.
        mLocalGameInfo->SetDefaults();
        KQASSERT(mLocalGameInfo->IsFlagSet(kGameInfoFlag_ThreatIndicatorAllowed));
        mLocalGameInfo->SetIFFType(static_cast<std::int32_t>(GetPlayerOptions(GetFirstActivePlayerNdx()).mIFFSetting));
        mLocalGameInfo->SetFlag(kGameInfoFlag_Arcade, false);
    }
    if (oldMode == kGameStateMode_MultiplayerServer && newMode != kGameStateMode_MultiplayerServer) {
        // A host that leaves hosting forgets any launch under way.
        mLaunchRequested = false;
        mLaunchDecided = false;
        mResumeLaunch = false;
        mLocalGameInfo->SetLaunching(false);
        // The timer starts only from idle or paused. Without this, one left running or expired by
        // the old lobby would refuse to start in the next.
        mSetupTimer.Reset();
    }
    if (oldMode == kGameStateMode_SinglePlayer && newMode != kGameStateMode_SinglePlayer) {
        for (std::uint32_t i = 0; i < kMaxSplitScreenViews; ++i) {
            if (!mSlots[i].mActive) continue;
            // The single-player names are dropped on the way into multiplayer; ChangeGameState
            // puts names back when the mode returns to single player.
            mPlayerInfo[i].ClearNames();
        }
    }
}

void VokStateMgr::HandleLoadMap(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleLoadMap";
    if (!KQHasPayloads(msg, {kClassID_KQStr}, kWho)) return;
    // The name is only remembered; nothing is loaded at this point.
    mMapFileName = msg->GetPayloadString(0);
}

void VokStateMgr::HandleLoadEnvironment(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleLoadEnvironment";
    if (!KQHasPayloads(msg, {kClassID_KQStr}, kWho)) return;
    mEnvironmentFileName = msg->GetPayloadString(0);
}

void VokStateMgr::HandleToggleObserverMode(KQGameMessage* msg) {
    KQASSERT(false);
}

void VokStateMgr::HandleResetMission(KQGameMessage* msg) {
    ReleaseKeptMessages();
}

void VokStateMgr::HandleXboxClearAttributeFlags(KQGameMessage* msg) {
    // The host's online session code sends it to the players of channel 1 after each update.
    mLocalGameInfo->ClearSessionAttributeChanges();
}

void VokStateMgr::HandleAISetupAssign(KQGameMessage* msg) { (void)msg; }

// --- Kept messages, the end of a mission and the lobby's launch.

void VokStateMgr::KeepMessage(KQGameMessage* msg) {
    if (!msg) return;
    msg->AddRef();
    mKeptMessages.Add(msg);
}

// The pointer is lent without a reference of its own, so it holds good until the kept messages are
// released. An index past the end gives null, which lets a caller walk from 0 until it gets one.
KQGameMessage* VokStateMgr::GetKeptMessage(std::uint32_t index) const {
    return index < mKeptMessages.Size() ? mKeptMessages[index] : nullptr;
}

void VokStateMgr::ReleaseKeptMessages() {
    // The references were added by hand, so they are released by hand before the list forgets the
    // pointers; clearing alone would leak the messages.
    for (std::uint32_t i = 0; i < mKeptMessages.Size(); ++i) mKeptMessages[i]->Release();
    mKeptMessages.Clear();
}

void VokStateMgr::EndMission() {
    if (IVokDataMgr* data = IVokDataMgr::Get()) {
        if (data->InCampaignMode()) {
            if (CampaignStateFile* campaign = data->GetCurrentCampaignState()) {
                // In a campaign the current roster goes back to the one recorded for the mission
                // now being played. The current roster is emptied first, so nothing from the ended
                // attempt stays beside the restored entries.
                const PersistentRoster* roster = campaign->GetMissionRoster(campaign->GetCurrentMissionNumber());
                campaign->ResetCurrentRoster();
                // A state without mission rosters has nothing to go back to.
                if (roster) campaign->RestoreCurrentRoster(*roster);
            }
        }
        data->BuildDefaultTOE();
    }
    // A load still waiting is called off, so it cannot break into the mission that is about to
    // start.
    mLoadGamePending = false;
    PushGameState();
    StartMission();
}

// Keeps the mode, screen and status and asks for the post-shell phase through a local message. If
// the game is in that phase already, the word comes out the same and ProcessMessage drops it as a
// duplicate.
void VokStateMgr::StartMission() {
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(), [&](KQGameMessage* request) {
        request->AddPayloadULong(ChangeGameStatePhase(mGameState, kGameStatePhase_PostShell));
    });
}

void VokStateMgr::StartSetupTimer() {
    const KQClockMgr* clock = KQClockMgr::Get();
    // A paused timer goes on from its elapsed time, while an idle one starts from 0. With a
    // duration of 60 and 20 seconds elapsed at the pause, the message below announces 40.
    mSetupTimer.Start(clock ? clock->GetRealTime() : 0.0f);
    KQSendMessage(kMsgID_SetSetupTimeRemaining, KQMessageRoute::MasterSendAll(kSystemChannel_All),
                  [&](KQGameMessage* msg) {
        msg->AddPayload(mSetupTimer.GetRemaining());
    });
}

void VokStateMgr::SetLaunchGame(bool launch) {
    // A repeated request sends nothing. The launching state is not set here but asked for by
    // message, so the consoles on the channel are told in the same way.
    if (launch == IsLaunching()) return;
    KQSendMessage(kMsgID_LaunchGame, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(launch);
    });
}

void VokStateMgr::SetResumeLaunch(bool resume) {
    if (resume) {
        KQSendMessage(kMsgID_InitializeObjectives, KQMessageRoute::SendAll(kSystemChannel_Sim));
    }
    // The flag is set before the launch message goes out, so a handler run by that message already
    // sees the new value. On a resume, the objectives message has been sent ahead of both.
    mResumeLaunch = resume;
    SetLaunchGame(resume);
}

// --- The return to the launcher.

void VokStateMgr::HandleRebootToDashboard(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleRebootToDashboard";
    if (!KQHasPayloads(msg, {kClassID_KQULong}, kWho)) return;
    // Payloads 0 to 3, where present, go to bytes 0, 8, 12 and 4 of the block.
    static const std::uint32_t kOffsets[4] = {0, 8, 12, 4};
    // The block starts as zeros, so a word the message does not carry reads as 0 in the launch
    // data.
    std::uint8_t block[kLauncherDataSize] = {};
    // Payloads past the fourth are ignored; there are four offsets, and a fifth would read beyond
    // that table.
    const std::uint32_t count = msg->GetPayloadCount() < 4 ? msg->GetPayloadCount() : 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!msg->GetPayloadChecked(i, kClassID_KQULong)) {
            // A later payload of another class: refused and logged as malformed (the
            // four-word form fails on it).
            KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong, kClassID_KQULong, kClassID_KQULong}, kWho);
            return;
        }
        // The payloads do not land in order: 1, 2, 3, 4 leave the block's words as 1, 4, 2, 3.
        // Nothing is launched until the loop has finished, so a bad payload rejects the whole
        // request.
        PutLittleEndian(block + kOffsets[i], msg->GetPayloadULong(i));
    }
    LaunchDashboard(block);
}

// The caller must pass at least 16 bytes, since the word at offset 12 is read. The offsets 0, 8
// and 12 are those of payloads 0, 1 and 2; the word at offset 4 is left out of the line.
void VokStateMgr::LaunchDashboard(const std::uint8_t* launchData) {
    // This machine has no dashboard to free space in: the request is said with its first
    // three words, and the screen that asked is shown again (ending the game here would
    // lose it for nothing the player asked for).
    KQChannelLine(0, "VokStateMgr::LaunchDashboard - no dashboard on this machine; the game goes on (launch data ",
                  LittleEndianAt(launchData), ", ", LittleEndianAt(launchData + 8), ", ", LittleEndianAt(launchData + 12),
                  ")");
}
