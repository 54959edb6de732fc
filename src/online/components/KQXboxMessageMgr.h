// KQXboxMessageMgr: the Live mailbox of the local users: it opens a player's mailbox once the
// friends list (and the team members, for a team member) are known, lists the inbox, fetches a
// message's details, marks messages read, deletes them, makes and sends the outgoing kinds and
// answers game invitations; each task's end becomes a completion message. Console commands
// drive it for testing.
#pragma once

#include <cstdint>

#include "online/components/IKQXboxMessageMgr.h"
#include "platform/online/OnlineService.h"

class KQGameMessage;
struct XOnlineMessageSummary;
class KQXbOnlineUserInfo;

class KQXboxMessageMgr : public IKQXboxMessageMgr {
public:
    enum EnumerationState : std::uint32_t { kNone = 0, kWaiting = 1, kObtained = 2 };
    static constexpr std::uint8_t kNoPort = 4;
    static constexpr std::uint32_t kMaxRecipients = 100;
    // The platform's peer answers.
    static constexpr std::uint32_t kAnswerNo = 0;
    static constexpr std::uint32_t kAnswerYes = 1;
    static constexpr std::uint32_t kAnswerNever = 2;
    // The completion messages' result code of a task's status.
    static std::int32_t CompletionCode(std::int32_t status);

    KQXboxMessageMgr() = default;
    ~KQXboxMessageMgr();
    KQXboxMessageMgr(const KQXboxMessageMgr&) = delete;
    KQXboxMessageMgr& operator=(const KQXboxMessageMgr&) = delete;

    std::int32_t Initialize() { return 0; }
    std::int32_t RegisterMessageHandlers();
    // New mail of the open mailbox, once it is ready.
    void Update();

    bool InitMailbox(std::uint8_t port) override;
    bool ShutdownMailbox() override;
    std::int32_t GetMessageSummary(std::uint8_t port, std::uint32_t messageID, KQXboxMessage& out) override;
    bool GetMessageSummaries(std::uint8_t port, KQArray<KQXboxMessage>& out) override;
    bool GetTeamRecruitMessages(std::uint8_t port, KQArray<KQXboxMessage>& out) override;
    bool DeleteMessage(std::uint8_t port, std::uint32_t messageID, std::uint32_t flags) override;
    std::int32_t GetMessageDetails(std::uint8_t port, std::uint32_t messageID, bool markRead) override;
    KQXboxMessageDetailed* GetDetailedMessage() override { return mDetailedMessage; }
    std::int32_t SetMessageRead(std::uint8_t port, std::uint32_t messageID) override;
    bool CreateFriendRequest(KQXboxMessage*& out, const KQUnicodeString& text, const VoiceClip* clip) override;
    bool CreateTeamRecruit(KQXboxMessage*& out, const plat::XUID& team, const KQUnicodeString& text,
                           const VoiceClip* clip) override;
    bool CreateCompetitionInfo(KQXboxMessage*& out, std::uint64_t competitionID) override;
    bool CreateTeamMessageOfTheDay(KQXboxMessage*& out, const KQUnicodeString& text, const VoiceClip* clip) override;
    bool CreateGenericReply(KQXboxMessage*& out, const KQUnicodeString& text, const VoiceClip* clip) override;
    bool CreateCompetitionMessage(KQXboxMessage*& out, const KQUnicodeString& text, const VoiceClip* clip) override;
    bool SendMessage(std::uint8_t port, KQXboxMessage* message, const KQArray<plat::XUID>& recipients) override;
    bool SendMessage(std::uint8_t port, KQXboxMessage* message, const plat::XUID& recipient) override;
    std::int32_t AnswerGameInvite(std::uint8_t port, std::uint32_t messageID, std::uint32_t answer) override;

    // The inbox of the port filtered by kind (0 all): 0, -1 while the platform has not
    // fetched it yet, or 0 with nothing for any other failure.
    std::int32_t EnumerateInbox(std::uint8_t port, std::uint8_t kind, KQArray<KQXboxMessage>& out);
    // The messages of the summaries (of the kind, 0 all) with the sender's relation to the
    // port's player: a team member, a friend.
    void FillInbox(std::uint8_t port, std::uint8_t kind, const XOnlineMessageSummary* summaries, std::uint32_t count,
                   KQArray<KQXboxMessage>& out) const;
    // 1214 with the code of a send's status (a friend request's completion too).
    static void SendMessageSendComplete(std::int32_t status);

    bool IsMailboxActive() const { return mMailboxActive; }
    std::uint8_t GetActivePort() const { return mActivePort; }
    std::uint32_t GetTeamEnumerationState() const { return mTeamEnumerationState; }
    std::uint32_t GetFriendsEnumerationState() const { return mFriendsEnumerationState; }
    bool HasPendingInviteAnswer() const { return mHasPendingInviteAnswer; }

private:
    struct PendingInviteAnswer {
        std::uint8_t port = kNoPort;
        std::uint32_t messageID = 0;
        std::uint32_t answer = 0;
    };

    void OnStatusUpdate(KQGameMessage* msg);
    void OnTeamMembersComplete(KQGameMessage* msg);
    void OnFriendsListUpdated(KQGameMessage* msg);
    void DetailsComplete(plat::OnlineTaskHandle task, std::int32_t status);
    void SendComplete(plat::OnlineTaskHandle task, std::int32_t status);
    std::int32_t AnswerGameInviteFromDetails(std::uint8_t port, std::uint32_t messageID, std::uint32_t answer);
    bool IsSignedIn(std::uint8_t port) const;
    // The sender's relation to the port's player (`sender` is the friends lookup's record).
    void MarkSender(std::uint8_t port, KQXboxMessage& message, KQXbOnlineUserInfo& sender) const;

    bool mMailboxActive = false;
    std::uint8_t mActivePort = kNoPort;
    KQXboxMessage* mOutgoingMessage = nullptr;
    std::uint32_t mNumOutgoingRecipients = 0;
    KQXboxMessageDetailed* mDetailedMessage = nullptr;
    std::uint8_t mDetailsPort = kNoPort;
    bool mHasPendingInviteAnswer = false;
    std::uint32_t mTeamEnumerationState = kNone;
    std::uint32_t mFriendsEnumerationState = kNone;
    PendingInviteAnswer mPendingInviteAnswer;
    bool mHandlersRegistered = false;
};
