// KQXboxMessage: one message of a player's Live inbox, or one the game is about to send: the
// platform's 64-byte summary, the sender's wide name, the expiry, an optional text and voice
// clip, and the platform message handle the sending calls take over.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "platform/online/OnlineMessages.h"
#include "platform/online/OnlineService.h"

class VoiceClip;

// The platform's message summary as the inbox lists it (64 bytes, little-endian).
#pragma pack(push, 1)
struct XOnlineMessageSummary {
    plat::XUID xuidSender;
    std::uint8_t bMsgType;
    std::uint8_t reserved0[3];
    std::uint64_t qwContext;
    plat::FileTime ftSentTime;
    std::uint32_t dwMessageID;
    std::uint32_t dwMessageFlags;
    std::uint32_t dwTitleID;
    std::uint16_t wExpireMinutes;
    std::uint8_t reserved1[2];
    char szSenderName[16];
};
#pragma pack(pop)
static_assert(sizeof(XOnlineMessageSummary) == plat::kOnlineMessageSummarySize);

// The mailbox's result codes from a platform result: 0 success; -1 the inbox not fetched yet;
// -2 an unknown message; -3 no sender; -4 no such property; -5 any other failure.
std::int32_t KQXboxMessageResultCode(std::int32_t result);

class KQXboxMessage {
public:
    enum Kind : std::uint8_t {
        kAll = 0,
        kFriendRequest = 2,
        kGameInvite = 3,
        kTeamRecruit = 4,
        kCompetitionReminder = 5,
        kLiveMessage = 7,
        kCompetitionMessage = 251,
        kGenericReply = 252,
        kImportantMessage = 253,
        kTeamMessageOfTheDay = 254,
        kCompetitionInfo = 255,
    };
    static constexpr std::uint8_t kTitleType = 1;
    static constexpr std::uint32_t kFlag_HasVoice = 0x04;
    static constexpr std::uint32_t kFlag_HasText = 0x08;
    static constexpr std::uint32_t kFlag_Read = 0x10;
    static constexpr std::uint32_t kFlag_TeamContext = 0x40;
    static constexpr std::uint32_t kFlag_CompetitionContext = 0x80;
    static constexpr std::uint32_t kTitleKindMask = 0xFF000000u;
    // The console's language, as the texts are sent in.
    static constexpr std::uint32_t kLanguage = 1;

    KQXboxMessage();
    // A received message: the summary, the sender's name widened (at most its 16 bytes),
    // the expiry; written to channel 0.
    explicit KQXboxMessage(const XOnlineMessageSummary& summary);
    // A new outgoing message of the kind, sent now and expiring after the kind's minutes.
    explicit KQXboxMessage(std::uint8_t kind);
    // Only messages without a handle and a clip are copied: one that holds either asserts and
    // is copied without them, so that no two messages free one clip.
    KQXboxMessage(const KQXboxMessage& other);
    KQXboxMessage& operator=(const KQXboxMessage& other);
    ~KQXboxMessage();

    std::uint8_t GetType() const;
    std::uint32_t GetID() const { return mMsgSummary.dwMessageID; }
    std::uint32_t GetTitleID() const { return mMsgSummary.dwTitleID; }
    const KQUnicodeString& GetSenderName() const { return mSenderName; }
    const plat::XUID& GetSenderXUID() const { return mMsgSummary.xuidSender; }
    const plat::FileTime& GetSentTime() const { return mMsgSummary.ftSentTime; }
    const plat::FileTime& GetExpirationTime() const { return mExpirationTime; }
    const XOnlineMessageSummary& GetSummary() const { return mMsgSummary; }
    bool HasText() const { return (mMsgSummary.dwMessageFlags & kFlag_HasText) != 0; }
    bool HasVoice() const { return (mMsgSummary.dwMessageFlags & kFlag_HasVoice) != 0; }
    bool HasTeamXUID() const { return (mMsgSummary.dwMessageFlags & kFlag_TeamContext) != 0; }
    bool HasCompetitionID() const { return (mMsgSummary.dwMessageFlags & kFlag_CompetitionContext) != 0; }
    bool IsUnread() const { return (mMsgSummary.dwMessageFlags & kFlag_Read) == 0; }
    bool IsFromTeamMember() const { return mFromTeamMember; }
    bool IsFromFriend() const { return mFromFriend; }
    void SetFromTeamMember(bool from) { mFromTeamMember = from; }
    void SetFromFriend(bool from) { mFromFriend = from; }
    // The recruiting team: the context as the user id, flags 0. The flags are the sender's: a
    // message without the team flag names no team (a line, and a zero XUID); so for the
    // competition id.
    plat::XUID GetTeamXUID() const;
    std::uint64_t GetCompetitionID() const;
    bool IsDeletable() const;
    bool IsImportant() const;
    std::uint16_t GetDefaultExpireMinutes() const;
    // The title's name in the console's language; empty when the platform has none.
    KQUnicodeString GetTitleName() const;
    // The kind's name in inbox listings.
    static const char* GetKindName(std::uint8_t kind);

    // --- Building an outgoing message.
    void SetText(const KQUnicodeString& text);
    void ClearText();
    void SetVoiceClip(const VoiceClip& clip);
    void ClearVoiceClip();
    void SetTeamXUID(const plat::XUID& team);
    void SetCompetitionID(std::uint64_t id);
    const KQUnicodeString& GetOutgoingText() const { return mText; }
    const VoiceClip* GetVoiceClip() const { return mVoiceClip; }
    std::uint64_t GetSendContext() const { return mSendContext; }
    // The platform message of the summary, text and clip (the sending call takes it); null on
    // failure. The properties it was given are counted in numProperties when asked.
    plat::OnlineMessageHandle CreateHandle(std::uint32_t* numProperties = nullptr);
    bool HasHandle() const { return mMessageHandle != nullptr; }
    // One line on channel 0: sender, sent time, expiry, kind and title.
    void Dump() const;

protected:
    void ComputeExpiration();

    XOnlineMessageSummary mMsgSummary{};
    KQUnicodeString mSenderName;
    plat::FileTime mExpirationTime{};
    bool mFromTeamMember = false;
    bool mFromFriend = false;
    plat::OnlineMessageHandle* mMessageHandle = nullptr;
    KQUnicodeString mText;
    VoiceClip* mVoiceClip = nullptr;
    std::uint64_t mSendContext = 0;
};
