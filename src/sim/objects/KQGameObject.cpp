/*
 * Keeps an object's id, owner, name and next broadcast time, and takes the message that puts a
 * player in control. The due time is on the game clock: ScheduleNextBroadcast moves it one
 * interval ahead, BroadcastNow sets it to the present. The id keys the handler registration and
 * forms the default name, so it must be set before either is used. An owner change gives an AI
 * object its default name again; the control message replaces it with a player's.
 */
#include "sim/objects/KQGameObject.h"

#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/KQPlayerID.h"
#include "sim/objects/IKQGameObjectSession.h"
#include "sim/objects/KQGameObjectMessageHandler.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/messages/VokStreamReader.h"

namespace {

bool JournalPlaying() {
    const IKQGameObjectSession* session = IKQGameObjectSession::Get();
    return session && session->IsJournalPlayActive();
}

KQSystemIDValue LocalSystem() { return IKQSystemDirectory::Get()->GetLocalSystemID(); }

}  // namespace

void KQGameObject::Read(std::istream& in) {
    VokStreamReader r(in, "KQGameObject::Read");
    const auto id = r.Get<std::uint32_t>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    mGameObjectID = id;
}

void KQGameObject::Write(std::ostream& out) const { VokPut<std::uint32_t>(out, mGameObjectID); }

void KQGameObject::SetOwner(std::uint8_t system) {
    mOwnerSystemID = system;
    if (IsAIControlled()) SetDefaultName();
}

// Not the opposite of IsOwnedRemotely: while a journal plays, an object that carries the local
// system's id answers false to both.
bool KQGameObject::IsLocalOwner() const { return mOwnerSystemID == LocalSystem() && !JournalPlaying(); }

bool KQGameObject::IsOwnedRemotely() const { return mOwnerSystemID != LocalSystem(); }

void KQGameObject::ScheduleNextBroadcast() {
    KQASSERT(mStateBroadcastInterval > 0.0F);
    mNextBroadcastTime = KQClockMgr::GameTime() + mStateBroadcastInterval;
}

void KQGameObject::BroadcastNow() { mNextBroadcastTime = KQClockMgr::GameTime(); }

void KQGameObject::SetOwnerUpdatePending(bool pending) {
    if (pending == mOwnerUpdatePending) return;
    mOwnerUpdatePending = pending;
    // Clearing the flag leaves the due time alone. With a broadcast due at 12.0, setting the flag
    // at 11.0 makes it due at 11.0.
    if (pending) BroadcastNow();
}

void KQGameObject::HandleSetHumanControlled(KQGameMessage* msg) {
    static constexpr const char* kProcessor = "KQGameObject::HandleSetHumanControlled";
    if (!KQHasPayloads(msg, {kClassID_KQULong}, kProcessor)) return;
    const bool owned = mOwnerSystemID != kNoOwner;
    const KQSenderRight master = KQSenderRight::MasterOf(kSystemChannel_Sim);
    const KQSenderRight owner = KQSenderRight::OwnerOf(KQPlayerID::Make(mOwnerSystemID, 0).GetByte());
    // With no owner the id is 255, which names no system, so only the master's right is accepted.
    if (!(owned ? KQMaySend(msg, {master, owner}, kProcessor) : KQMaySend(msg, master, kProcessor))) return;
    const std::uint32_t id = msg->GetPayloadULong(0);
    if (id != mGameObjectID) {
        KQChannelLine(0, kProcessor, " - message for object ", id, " reached object ", mGameObjectID, ", ignored");
        return;
    }
    const IKQGameObjectSession* session = IKQGameObjectSession::Get();
    if (!session) return;
    // During playback the local player's name is used whoever the owner is; IsLocalOwner is false
    // then, hence the second test.
    if (IsLocalOwner() || session->IsJournalPlayActive()) {
        SetName(session->GetLocalPlayerName());
    } else {
        SetName(session->GetSystemPlayerName(mOwnerSystemID));
    }
}

void KQGameObject::RegisterMessageHandlers() {
    KQGameObjectMessageHandler<KQGameObject>::Register(this, kMsgID_SetHumanControlled, mGameObjectID,
                                                       &KQGameObject::HandleSetHumanControlled);
}

void KQGameObject::UnregisterMessageHandlers() {
    // The id must still be the one the handler was registered under.
    if (IVokObjectMgr* mgr = IVokObjectMgr::Get())
        mgr->UnregisterGameObjectMessageHandler(kMsgID_SetHumanControlled, mGameObjectID);
}

void KQGameObject::SetDefaultName() {
    const std::string name = "AI_" + std::to_string(mGameObjectID);
    SetName(KQString(name.c_str()));
}
