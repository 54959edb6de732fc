// KQXboxMessageDetailed: a received message with its details task, from which its text, a
// game invitation's session id and its voice attachment are read; the attachment's download
// is a Live task whose end is announced by kMsgID_GetMessageAttachmentsComplete.
#pragma once

#include <cstdint>

#include "online/messages/KQXboxMessage.h"

class KQGameMessage;

class KQXboxMessageDetailed : public KQXboxMessage {
public:
    static constexpr std::uint32_t kTextBufferSize = 4096;

    // The details task stays the message manager's (it closes it).
    KQXboxMessageDetailed(const XOnlineMessageSummary& summary, plat::OnlineTaskHandle detailsTask);
    // A message still registered for the download's status is unregistered first.
    ~KQXboxMessageDetailed();
    KQXboxMessageDetailed(const KQXboxMessageDetailed&) = delete;
    KQXboxMessageDetailed& operator=(const KQXboxMessageDetailed&) = delete;

    // Result codes (KQXboxMessageResultCode). The text; empty on failure.
    std::int32_t GetText(KQUnicodeString& out) const;
    // The attachment's length, duration and codec (not its data) into the clip; -5 for an
    // attachment the clip cannot hold, which stays empty.
    std::int32_t GetVoiceInfo(VoiceClip& clip) const;
    // Starts the download into the clip (which must live until 1213 is sent).
    std::int32_t DownloadVoice(VoiceClip& clip);
    // A game invitation's session id (8 bytes); zeros on failure.
    std::int32_t GetSessionID(std::uint8_t out[8]) const;
    plat::OnlineTaskHandle GetDetailsTask() const { return mDetailsTask; }

    static bool IsRegisteredForStatusUpdate() { return sRegisteredForStatusUpdate; }
    void OnStatusUpdate(KQGameMessage* msg);

private:
    void RegisterForStatusUpdate();
    void UnregisterForStatusUpdate();
    void CompleteVoiceDownload(plat::OnlineTaskHandle task, std::int32_t status);

    plat::OnlineTaskHandle mDetailsTask;
    VoiceClip* mPendingVoiceClip = nullptr;
    bool mRegistered = false;
    static bool sRegisteredForStatusUpdate;
};
