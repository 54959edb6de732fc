/*
 * Reads the contents of a received message through a platform details task and downloads its voice
 * attachment in the background. Text, voice details and session id are fetched directly, with
 * platform failures mapped to the mailbox's result codes. For voice, GetVoiceInfo must first fill
 * in the clip; DownloadVoice then starts the transfer and registers for status updates, and
 * OnStatusUpdate completes it, removes the task and unregisters. One static flag is shared by all
 * objects, so a single download can be registered at a time.
 */
#include "online/messages/KQXboxMessageDetailed.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/input/VoiceClip.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/tasks/KQXbOnlineTask.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "platform/online/LiveWire.h"

// Tells that some object is registered; the member mRegistered tells whether it is this one.
bool KQXboxMessageDetailed::sRegisteredForStatusUpdate = false;

// The getters and the download read through this task, so it must stay open for as long as they
// are used.
KQXboxMessageDetailed::KQXboxMessageDetailed(const XOnlineMessageSummary& summary, plat::OnlineTaskHandle detailsTask)
    : KQXboxMessage(summary), mDetailsTask(detailsTask) {
    KQASSERT_TEXT(detailsTask != nullptr, "NULL != detailsTask");
}

KQXboxMessageDetailed::~KQXboxMessageDetailed() {
    // The message bus holds a pointer to this object, which must be gone before the object is.
    // mRegistered is tested instead of the static flag, since that may belong to another message's
    // download.
    if (mRegistered) UnregisterForStatusUpdate();
}

// The output is cleared first, so a failed read leaves it empty and not with an earlier message's
// text.
std::int32_t KQXboxMessageDetailed::GetText(KQUnicodeString& out) const {
    KQASSERT_TEXT(HasText(), "HasText()");
    out.Clear();
    // The array is sized in characters, but the platform call is given its size in bytes.
    char16_t buffer[kTextBufferSize / sizeof(char16_t)];
    std::uint32_t size = 0;
    const std::int32_t result = plat::OnlineMessageDetailsGetResultsProperty(
        mDetailsTask, plat::XONLINE_MSG_PROP_TEXT, sizeof buffer, buffer, &size, nullptr);
    if (result < 0) return KQXboxMessageResultCode(result);
    // The platform gave the text whole with its zero.
    buffer[kTextBufferSize / sizeof(char16_t) - 1] = 0;
    out = buffer;
    return 0;
}

// Fills in length, duration and codec only; the sound data comes with DownloadVoice. The clip is
// reset first and written again only after all reads succeed, so on failure it stays empty.
std::int32_t KQXboxMessageDetailed::GetVoiceInfo(VoiceClip& clip) const {
    KQASSERT_TEXT(HasVoice(), "HasVoice()");
    clip.Reset();
    std::uint32_t attachmentSize = 0, flags = 0;
    // A null buffer of size 0 asks just for the attachment's size and flags. The usual answer is
    // the "download required" error, which is therefore let through below.
    std::int32_t result = plat::OnlineMessageDetailsGetResultsProperty(mDetailsTask, plat::XONLINE_MSG_PROP_VOICE_DATA,
                                                                       0, nullptr, &attachmentSize, &flags);
    // A success instead of the download notice is taken as it is.
    if (result < 0 && result != XONLINE_E_MESSAGE_PROPERTY_DOWNLOAD_REQUIRED) return KQXboxMessageResultCode(result);
    // The attachment's size and flags are the service's: a directory or a clip larger than
    // the clip buffer is refused, never fetched.
    if ((flags & plat::XONLINE_MSG_ATTACHMENT_FLAG_DIRECTORY) != 0 || attachmentSize >= VoiceClip::GetMaxBufferSize()) {
        // The size limit is exclusive: an attachment of exactly GetMaxBufferSize() bytes is
        // refused as well.
        KQChannelPrintf(0, "KQXboxMessage %u: refused voice attachment of %u bytes, flags 0x%x\n",
                        static_cast<unsigned>(GetID()), static_cast<unsigned>(attachmentSize),
                        static_cast<unsigned>(flags));
        return -5;
    }
    std::uint16_t codec = 0;
    std::uint32_t duration = 0, size = 0;
    result = plat::OnlineMessageDetailsGetResultsProperty(mDetailsTask, plat::XONLINE_MSG_PROP_VOICE_DATA_CODEC,
                                                          sizeof codec, &codec, &size, nullptr);
    if (result < 0) return KQXboxMessageResultCode(result);
    result = plat::OnlineMessageDetailsGetResultsProperty(mDetailsTask, plat::XONLINE_MSG_PROP_VOICE_DATA_DURATION,
                                                          sizeof duration, &duration, &size, nullptr);
    if (result < 0) return KQXboxMessageResultCode(result);
    clip.SetDataLength(attachmentSize);
    clip.SetDuration(duration);
    clip.SetCodec(codec);
    return 0;
}

// Expects a clip already filled in by GetVoiceInfo, hence the checks on length and duration. The
// platform writes into the clip's own buffer after this call returns, so the caller must keep the
// clip alive until the completion message.
std::int32_t KQXboxMessageDetailed::DownloadVoice(VoiceClip& clip) {
    KQASSERT_TEXT(HasVoice(), "HasVoice()");
    KQASSERT_TEXT(clip.GetDataLength() > 0, "voiceClip->GetDataLength() > 0");
    KQASSERT_TEXT(clip.GetDuration() > 0, "voiceClip->GetDuration() > 0");
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result = plat::OnlineMessageDownloadAttachmentToMemory(
        mDetailsTask, plat::XONLINE_MSG_PROP_VOICE_DATA, clip.GetData(), VoiceClip::GetMaxBufferSize(), &task);
    if (result < 0) {
        // A failed call may still have handed back a task, which has to be closed here because it
        // is never passed to the online manager.
        if (task) plat::OnlineTaskClose(task);
        KQWriteChannel0("Failed to download voice attachment!\n");
        return KQXboxMessageResultCode(result);
    }
    // One download at a time: a second is refused rather than left without its status.
    if (sRegisteredForStatusUpdate) {
        KQASSERT_TEXT(false, "!mRegisteredForStatusUpdate");
        plat::OnlineTaskClose(task);
        return -5;
    }
    // Registered before the task is handed over, so that no status update for it can arrive
    // unheard.
    RegisterForStatusUpdate();
    if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get()) online->AddTask(task, kTaskID_MessageAttachment, false);
    // Borrowed, not owned: it is kept so that CompleteVoiceDownload can mark the data valid.
    mPendingVoiceClip = &clip;
    return 0;
}

std::int32_t KQXboxMessageDetailed::GetSessionID(std::uint8_t out[8]) const {
    std::uint32_t size = 0;
    const std::int32_t result = plat::OnlineMessageDetailsGetResultsProperty(mDetailsTask, plat::XONLINE_MSG_PROP_SESSION_ID,
                                                                             8, out, &size, nullptr);
    // A session id is exactly 8 bytes, so a successful read of another size is reported as a
    // missing property. The output is zeroed in both cases, so the caller never sees a partial id.
    if (result < 0 || size != 8) {
        std::memset(out, 0, 8);
        return KQXboxMessageResultCode(result < 0 ? result : XONLINE_E_MESSAGE_PROPERTY_NOT_FOUND);
    }
    return 0;
}

void KQXboxMessageDetailed::RegisterForStatusUpdate() {
    KQASSERT_TEXT(!sRegisteredForStatusUpdate, "!mRegisteredForStatusUpdate");
    KQGameMessageHandler<KQXboxMessageDetailed>::Register(this, kMsgID_XboxOnlineStatusUpdate,
                                                          &KQXboxMessageDetailed::OnStatusUpdate);
    // Both flags are set together: the static one blocks other downloads, and the member makes the
    // destructor unregister.
    sRegisteredForStatusUpdate = true;
    mRegistered = true;
}

void KQXboxMessageDetailed::UnregisterForStatusUpdate() {
    KQASSERT_TEXT(sRegisteredForStatusUpdate, "mRegisteredForStatusUpdate");
    // Without a bus there is nothing to unregister from, but the flags are still cleared so that
    // another download can start.
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get()) {
        bus->UnregisterProcessor(kMsgID_XboxOnlineStatusUpdate, this);
        KQASSERT_TEXT(!bus->IsProcessorRegistered(this), "!IKQGameMessageMgr::Get()->IsProcessorRegistered(this)");
    }
    sRegisteredForStatusUpdate = false;
    mRegistered = false;
}

void KQXboxMessageDetailed::OnStatusUpdate(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxMessageDetailed::OnStatusUpdate";
    KQASSERT_TEXT(sRegisteredForStatusUpdate, "mRegisteredForStatusUpdate");
    KQXbOnlineTaskStatus update;
    // The same message id reports on other online tasks too; those updates are ignored and the
    // registration stays in place.
    if (!update.Read(msg, kWho) || update.taskID != kTaskID_MessageAttachment) return;
    // The results are read from the task before the manager is told to remove it. Unregistering
    // comes last and frees the single download slot.
    CompleteVoiceDownload(update.task, update.status);
    if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get()) online->RemoveTask(update.task);
    UnregisterForStatusUpdate();
}

void KQXboxMessageDetailed::CompleteVoiceDownload(plat::OnlineTaskHandle task, std::int32_t status) {
    std::uint32_t bytes = 0;
    const bool read = plat::OnlineMessageDownloadAttachmentGetResults(task, &bytes) >= 0;
    if (read && mPendingVoiceClip) {
        mPendingVoiceClip->SetValidVoiceData(true);
        // Forgotten once marked valid, so a clip that the caller may since have destroyed is not
        // touched later.
        mPendingVoiceClip = nullptr;
    }
    // Success needs both parts: a status of 0 whose results cannot be read still reports -1.
    const int result = status >= 0 && read ? 0 : -1;
    // Sent locally whether the download worked or not, so a listener waiting for the attachment
    // also hears of a failure.
    KQSendMessage(kMsgID_GetMessageAttachmentsComplete, KQMessageRoute::SendLocal(),
                  [&](KQGameMessage* m) { m->AddPayload(result); });
}
