// The message journal: recording the messages of the send path into the state manager's
// journal stream as pseudo system 61, and playing such a recording back as system 62, each
// message at the time it was recorded.
#include <new>

#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/journal/KQFileHost.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

constexpr std::uint8_t kRecordSystem = kSystemID_JournalRecorder;
constexpr std::uint8_t kPlaySystem = kSystemID_JournalPlayer;

// A journal pseudo system joins as a physical system of type 2 and a logical one of the
// simulation channel in the scope.
void AnnounceJournalSystem(std::uint8_t system, std::uint8_t scope) {
    // The physical system is announced before the logical one that refers to it. The payload order
    // is what tells the fields apart: id and type here, then id, channel and scope in the second
    // message.
    KQSendMessage(kMsgID_AddPhysicalSystem, KQMessageRoute::SendLocal(), [&](KQGameMessage* add) {
        add->AddPayload(static_cast<char>(system));
        add->AddPayload(kPhysicalSystem_Journal);
    });
    KQSendMessage(kMsgID_AddLogicalSystem, KQMessageRoute::SendLocal(), [&](KQGameMessage* add) {
        add->AddPayload(static_cast<char>(system));
        add->AddPayload(kSystemChannel_Sim);
        add->AddPayload(scope);
    });
}

}  // namespace

// Works by exclusion: a null message, two inclusive id ranges and the listed ids are refused, and
// everything else is recorded. A new message id is therefore journalled unless it is added here.
bool VokNetworkMgr::ShouldJournal(const KQGameMessage* msg) {
    if (!msg) return false;
    const std::uint16_t id = msg->GetMessageID();
    if (id >= kMsgID_DownloadGunFiles && id <= kMsgID_DownloadCombatModelFiles) return false;
    if (id >= kMsgID_DownloadMissionFile && id <= kMsgID_DownloadModInfo) return false;
    switch (id) {
        case kMsgID_AssignControlAvatar:
        case kMsgID_LocalControlAvatar:
        case kMsgID_FollowHuman:
        case kMsgID_MultiplayerSessionClosed:
        // Joins and departures of systems stay out of the recording, which also covers the
        // messages that announce and remove the journal's own pseudo systems.
        case kMsgID_AddLogicalSystem:
        case kMsgID_RemoveLogicalSystem:
        case kMsgID_AddPhysicalSystem:
        case kMsgID_RemovePhysicalSystem:
        case kMsgID_Quit:
        case kMsgID_ExitToShell:
        case kMsgID_HostGameInfo:
        case kMsgID_ControllerThrewItem:
        case kMsgID_ControllerPlacedItem: return false;
        default: return true;
    }
}

// A stream given through SetJournalStreams takes precedence over the state manager's. Nothing in
// the manager changes until Open has succeeded, so a refused start leaves no recorder, flag or id
// behind.
void VokNetworkMgr::HandleJournalRecordStart(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleJournalRecordStart";
    if (mJournalRecordActive) {
        KQChannelLine(0, kWho, " - a recording runs already, ignored");
        return;
    }
    std::ostream* out = mJournalOutput;
    if (!out)
        if (VokStateMgr* state = VokStateMgr::Get()) out = state->GetJournalOutputStream();
    auto* recorder = new (std::nothrow) KQOutputFileHost();
    if (!recorder) return;
    recorder->SetStream(out);
    if (!recorder->Open()) {
        KQChannelLine(0, kWho, " - the journal's output stream is not open, not recorded");
        delete recorder;
        return;
    }
    // Recorder, flag and id are set before the announcement, so whatever handles it already finds
    // the recording active as system 61.
    mJournalRecorder = recorder;
    mJournalRecordActive = true;
    mJournalRecordSystemID = kRecordSystem;
    AnnounceJournalSystem(kRecordSystem, kSystemScope_Slaves);
}

void VokNetworkMgr::CloseJournalRecord() {
    // The state manager's stream is closed only if the recorder's Close succeeds and no stream of
    // our own is set; one from SetJournalStreams stays open for its owner. The test reads
    // mJournalOutput as it is now, so it must not change during a recording.
    if (mJournalRecorder && mJournalRecorder->Close() && !mJournalOutput)
        if (VokStateMgr* state = VokStateMgr::Get()) state->CloseJournalOutputStream();
    delete mJournalRecorder;
    mJournalRecorder = nullptr;
}

void VokNetworkMgr::HandleJournalRecordStop(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleJournalRecordStop";
    if (!mJournalRecordActive) {
        KQChannelLine(0, kWho, " - no recording runs, ignored");
        return;
    }
    // From here until the last line the flag is still true while mJournalRecorder is already null,
    // so code that uses the recorder must test the pointer as well.
    CloseJournalRecord();
    RemovePhysicalSystemIfKnown(kRecordSystem, kRemoveReason_SystemGone);
    mJournalRecordSystemID = 255;
    mJournalRecordActive = false;
}

void VokNetworkMgr::HandleJournalPlayStart(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleJournalPlayStart";
    if (mJournalPlayActive) {
        KQChannelLine(0, kWho, " - a playback runs already, ignored");
        return;
    }
    std::istream* in = mJournalInput;
    if (!in)
        if (VokStateMgr* state = VokStateMgr::Get()) in = state->GetJournalInputStream();
    auto* player = new (std::nothrow) KQInputFileHost();
    if (!player) return;
    player->SetStream(in);
    if (!player->Open(KQClockMgr::GameTime())) {
        KQChannelLine(0, kWho, " - the journal cannot be played");
        delete player;
        // Unlike a refused recording, a refused playback also closes the state manager's stream.
        if (!mJournalInput)
            if (VokStateMgr* state = VokStateMgr::Get()) state->CloseJournalInputStream();
        return;
    }
    mJournalPlayer = player;
    mJournalPlayActive = true;
    mJournalPlaySystemID = kPlaySystem;
    // The player joins in the master scope, the recorder among the slaves. HandleJournalPlayDone
    // gives the simulation channel back to the local system.
    AnnounceJournalSystem(kPlaySystem, kSystemScope_Master);
    KQChannelLine(0, kWho, " - the journal plays");
}

void VokNetworkMgr::UpdateJournalPlay() {
    if (!mJournalPlayActive || !mJournalPlayer) return;
    // Any step other than kWaiting ends the playback. The player is only closed here;
    // HandleJournalPlayDone later clears the flag and deletes it.
    if (mJournalPlayer->Update(static_cast<std::int8_t>(kPlaySystem), KQClockMgr::GameTime()) ==
        KQInputFileHost::Step::kWaiting)
        return;
    // The end of the recording (or a broken one): played once, then the done message.
    mJournalPlayer->Close();
    KQSendMessage(kMsgID_JournalPlayDone, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
}

void VokNetworkMgr::CloseJournalPlay() {
    if (mJournalPlayer) {
        // After a normal end UpdateJournalPlay has closed the player already, so Close has to
        // tolerate a second call.
        mJournalPlayer->Close();
        if (!mJournalInput)
            if (VokStateMgr* state = VokStateMgr::Get()) state->CloseJournalInputStream();
    }
    delete mJournalPlayer;
    mJournalPlayer = nullptr;
}

// Because CloseJournalPlay closes the player itself, this also serves when the message arrives
// before the recording has run out.
void VokNetworkMgr::HandleJournalPlayDone(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleJournalPlayDone";
    if (!mJournalPlayActive) {
        KQChannelLine(0, kWho, " - no playback runs, ignored");
        return;
    }
    RemovePhysicalSystemIfKnown(kPlaySystem, kRemoveReason_SystemGone);
    // 255 stands for no playback system, as at construction.
    mJournalPlaySystemID = 255;
    mJournalPlayActive = false;
    CloseJournalPlay();
    KQChannelLine(0, kWho, " - the journal has been played");
    // The simulation's master is this console again, with its own players.
    if (VokRulesMgr* rules = VokRulesMgr::Get())
        rules->SetMaster(rules->GetLocalSystemID(), rules->GetLocalPlayerSet(), kSystemChannel_Sim);
}
