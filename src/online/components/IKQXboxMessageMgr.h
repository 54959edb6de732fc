// IKQXboxMessageMgr: the Live mailbox as the screens reach it, through the Live manager: the
// mailbox cycle, the inbox, message details, read marks, the outgoing kinds, sends and game
// invitation answers. Result codes: 0 success, negative failures (KQXboxMessageResultCode).
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "platform/online/OnlineService.h"

class KQXboxMessage;
class KQXboxMessageDetailed;
class VoiceClip;
template <typename T>
class KQArray;

class IKQXboxMessageMgr {
public:
    virtual bool InitMailbox(std::uint8_t port) = 0;
    virtual bool ShutdownMailbox() = 0;
    virtual std::int32_t GetMessageSummary(std::uint8_t port, std::uint32_t messageID, KQXboxMessage& out) = 0;
    virtual bool GetMessageSummaries(std::uint8_t port, KQArray<KQXboxMessage>& out) = 0;
    virtual bool GetTeamRecruitMessages(std::uint8_t port, KQArray<KQXboxMessage>& out) = 0;
    virtual bool DeleteMessage(std::uint8_t port, std::uint32_t messageID, std::uint32_t flags) = 0;
    virtual std::int32_t GetMessageDetails(std::uint8_t port, std::uint32_t messageID, bool markRead) = 0;
    virtual KQXboxMessageDetailed* GetDetailedMessage() = 0;
    virtual std::int32_t SetMessageRead(std::uint8_t port, std::uint32_t messageID) = 0;
    virtual bool CreateFriendRequest(KQXboxMessage*& out, const KQUnicodeString& text, const VoiceClip* clip) = 0;
    virtual bool CreateTeamRecruit(KQXboxMessage*& out, const plat::XUID& team, const KQUnicodeString& text,
                                   const VoiceClip* clip) = 0;
    virtual bool CreateCompetitionInfo(KQXboxMessage*& out, std::uint64_t competitionID) = 0;
    virtual bool CreateTeamMessageOfTheDay(KQXboxMessage*& out, const KQUnicodeString& text, const VoiceClip* clip) = 0;
    virtual bool CreateGenericReply(KQXboxMessage*& out, const KQUnicodeString& text, const VoiceClip* clip) = 0;
    virtual bool CreateCompetitionMessage(KQXboxMessage*& out, const KQUnicodeString& text, const VoiceClip* clip) = 0;
    // Sends the message, which it takes whatever it answers (a refused one is deleted).
    virtual bool SendMessage(std::uint8_t port, KQXboxMessage* message, const KQArray<plat::XUID>& recipients) = 0;
    virtual bool SendMessage(std::uint8_t port, KQXboxMessage* message, const plat::XUID& recipient) = 0;
    virtual std::int32_t AnswerGameInvite(std::uint8_t port, std::uint32_t messageID, std::uint32_t answer) = 0;

protected:
    ~IKQXboxMessageMgr() = default;
};
