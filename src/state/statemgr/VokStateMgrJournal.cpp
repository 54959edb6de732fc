// Replay journals: the two journal files of the journal directory, the snapshot (a
// saved-game body) at their start, the requests that record and play them, and the
// development console's two commands that make those requests. The
// network manager continues the output with the messages it records and reads them
// back from the input.
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

constexpr std::size_t kMaxHostPath = 4096;

// The file part of a name: what follows its last backslash or slash.
const char* FilePart(const char* name) {
    const char* part = name;
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') part = c + 1;
    return part;
}

// The journal file's game path: the directory, a backslash and the name's file part.
// False for a name without a usable file part.
bool JournalPath(const KQString& directory, const KQString& name, KQString& path) {
    const char* file = FilePart(name.CStr());
    if (!file[0] || std::strcmp(file, ".") == 0 || std::strcmp(file, "..") == 0) return false;
    path = directory;
    if (path.IsEmpty() || path[path.Length() - 1] != '\\') path.Append("\\");
    path.Append(file);
    return true;
}

void SendLocalID(std::uint16_t id) {
    KQSendMessage(id, KQMessageRoute::SendLocal());
}

}  // namespace

bool VokStateMgr::OpenJournalInputStream() {
    KQASSERT(!mJournalInputStream && "mJournalInputStream == NULL");
    mJournalInputStream = std::make_unique<std::ifstream>();
    KQString path;
    char host[kMaxHostPath];
    if (JournalPath(GetJournalDirectory(), mJournalInputFileName, path)) {
        // Recordings are written where the program writes to its data drive; a journal
        // there is taken before one shipped with the data.
        for (plat::PathUse use : {plat::PathUse::Write, plat::PathUse::Read}) {
            mJournalInputStream->clear();
            if (plat::MapPath(path.CStr(), use, host, sizeof host) &&
                plat::OpenRegularFileStream(host, *mJournalInputStream, std::ios::binary) && mJournalInputStream->good())
                return true;
        }
    }
    // A missing journal is the player's file, not the game's: logged, and play goes on.
    KQChannelLine(0, "VokStateMgr::OpenJournalInputStream() Could not open file: ",
                  path.IsEmpty() ? mJournalInputFileName.CStr() : path.CStr());
    return false;
}

std::istream* VokStateMgr::GetJournalInputStream() {
    KQASSERT(mJournalInputStream && "mJournalInputStream");
    KQASSERT(mJournalInputStream && mJournalInputStream->is_open() && "mJournalInputStream->is_open()");
    return mJournalInputStream.get();
}

void VokStateMgr::CloseJournalInputStream() {
    KQASSERT(mJournalInputStream && "mJournalInputStream");
    if (mJournalInputStream) mJournalInputStream->close();
    mJournalInputStream.reset();
}

bool VokStateMgr::OpenJournalOutputStream() {
    KQASSERT(!mJournalOutputStream.is_open() && "mJournalOutputStream.is_open() == 0");
    if (mJournalOutputStream.is_open()) return true;
    KQString path;
    char host[kMaxHostPath];
    bool opened = false;
    if (JournalPath(GetJournalDirectory(), mJournalOutputFileName, path) && VokPaths::CreateDirectories(path) &&
        plat::MapPath(path.CStr(), plat::PathUse::Write, host, sizeof host)) {
        mJournalOutputStream.clear();
        mJournalOutputStream.open(host, std::ios::out | std::ios::binary | std::ios::trunc);
        opened = mJournalOutputStream.is_open();
    }
    if (!opened)
        KQChannelLine(0, "VokStateMgr::OpenJournalOutputStream() Could not open file: ",
                      path.IsEmpty() ? mJournalOutputFileName.CStr() : path.CStr());
    return opened;
}

std::ostream* VokStateMgr::GetJournalOutputStream() {
    KQASSERT(mJournalOutputStream.is_open() && "mJournalOutputStream.is_open()");
    return &mJournalOutputStream;
}

void VokStateMgr::CloseJournalOutputStream() {
    if (mJournalOutputStream.is_open()) mJournalOutputStream.close();
}

bool VokStateMgr::StartJournalRecording() {
    if (!OpenJournalOutputStream()) {
        CloseJournalOutputStream();
        return false;
    }
    if (!SaveGame(mJournalOutputStream, true)) {
        KQWriteChannel0("VokStateMgr::HandleJournalRecordRequest - the snapshot could not be written\n");
        CloseJournalOutputStream();
        return false;
    }
    SendLocalID(kMsgID_JournalRecordStart);
    return true;
}

void VokStateMgr::HandleJournalRecordRequest(KQGameMessage* msg) {
    if (!IVokRulesMgr::Get()->IsServer()) return;
    StartJournalRecording();
}

void VokStateMgr::HandleJournalPlayRequest(KQGameMessage* msg) {
    // The journal that plays reads this manager's stream to its end: a second request
    // meanwhile would close the stream under it.
    if (const IVokNetworkMgr* network = IVokNetworkMgr::Get(); network && network->IsJournalPlayActive()) {
        KQWriteChannel0("VokStateMgr::HandleJournalPlayRequest - a journal is playing, ignored\n");
        return;
    }
    // A stream left from an earlier request (open or failed) is closed first.
    if (mJournalInputStream) CloseJournalInputStream();
    if (!OpenJournalInputStream()) return;
    if (!LoadGameFromStream(*mJournalInputStream, true)) {
        KQWriteChannel0("VokStateMgr::HandleJournalPlayRequest - the journal's snapshot could not be read\n");
        CloseJournalInputStream();
        return;
    }
    SendLocalID(kMsgID_JournalPlayStart);
}

void VokStateMgr::HandleToggleJournalRecord(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleToggleJournalRecord";
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    if (!IVokRulesMgr::Get()->IsServer() || !msg->GetPayloadBool(0)) return;
    if (mJournalOutputStream.is_open()) {
        SendLocalID(kMsgID_JournalRecordStop);
        return;
    }
    mJournalOutputFileName = kDefaultJournalFileName;
    StartJournalRecording();
}

#if defined(KQ_DEBUG_TOOLS)
// Development console commands (the remote console reaches them over loopback): "journalRecord"
// toggles the host's recording into the default journal, as the record toggle message does;
// "journalPlay [NAME]" plays a journal of the journal directory (the default one without a
// name) from the next update, as the launch's play flag does.
namespace {

void Print(const char* format, const char* text = "") {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print(format, text);
}

void JournalRecordCommand(KQConsoleVariable*, std::int32_t, char**) {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state || !IVokRulesMgr::Get() || !IVokRulesMgr::Get()->IsServer()) {
        Print("journalRecord: only the host records\n");
        return;
    }
    const bool stopping = state->IsJournalOutputOpen();
    KQSendMessage(kMsgID_ToggleJournalRecord, KQMessageRoute::SendLocal(),
                  [](KQGameMessage* msg) { msg->AddPayload(true); });
    if (stopping) {
        Print("journalRecord: stopped\n");
    } else if (state->IsJournalOutputOpen()) {
        Print("journalRecord: recording into %s\n", VokStateMgr::kDefaultJournalFileName);
    } else {
        Print("journalRecord: %s could not be written\n", VokStateMgr::kDefaultJournalFileName);
    }
}

void JournalPlayCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state || argc > 2) {
        Print("Usage: journalPlay [journal file name]\n");
        return;
    }
    const KQString name(argc == 2 && argv[1] ? argv[1] : VokStateMgr::kDefaultJournalFileName);
    state->SetJournalInputFileName(name);
    state->SetLaunchFlag(kLaunchFlag_PlayJournal, true);
    Print("journalPlay: playing %s\n", name.CStr());
}

}  // namespace

KQConsoleFunction gJournalRecordFunction("journalRecord", JournalRecordCommand, 0, false);
KQConsoleFunction gJournalPlayFunction("journalPlay", JournalPlayCommand, 0, false);
#endif
