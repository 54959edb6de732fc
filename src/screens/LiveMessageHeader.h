// LiveMessageHeader: the one-line summary of a Live message on the inbox rows and the message
// screen: sent and expiry dates, the other party's gamertag and the message's state icons.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "platform/online/OnlineService.h"

class KQComponent;
class KQContainer;
class KQTextComponent;
class KQXboxMessage;

class LiveMessageHeader {
public:
    // The three text fields' colours: highlighted, normal, and the expiry line of a message
    // that expires within a day (or has expired).
    static constexpr std::int32_t kHighlightColor = 4;
    static constexpr std::int32_t kNormalColor = 107;
    static constexpr std::int32_t kExpiresSoonColor = 1;
    static constexpr std::uint32_t kSentText = 0xE004E8;
    static constexpr std::uint32_t kFromText = 0xE004E9;
    static constexpr std::uint32_t kToText = 0xE004EA;
    static constexpr std::uint32_t kExpiresText = 0xE004EB;
    static constexpr std::uint32_t kDateText = 0xE004EC;
    // The relation of an outgoing message's recipient to the player.
    enum Relation : std::int32_t { kRecipientFriend = 0, kRecipientTeamMember = 1, kRecipientUnknown = 2 };
    // The file times a calendar date can be made of (the platform's range).
    static constexpr std::uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

    // The icons in two looks, ON for a highlighted row and OFF otherwise.
    enum Pair : std::uint32_t { kVoice, kFriendRequest, kGameInvite, kTeamRecruit, kFromTeam, kFromFriend, kPairs };

    LiveMessageHeader() = default;

    // Binds the fields and icons among the direct children of the message-header component.
    void Finish(KQComponent* header);
    // Every icon hidden, the three fields blank, not highlighted.
    void Clear();
    void SetReceived(const KQXboxMessage& message);
    void SetOutgoing(const KQXboxMessage& message, const KQUnicodeString& recipientName, std::int32_t relation);
    void SetHighlight(bool on);

    // The date text of a file time: month, day and two-digit year.
    static KQUnicodeString FormatDate(const plat::FileTime& time);
    // Whether the message expires within 24 hours of now (a file time): also when it has
    // expired, was sent after its expiry, or either time lies beyond the platform's range.
    static bool ExpiresSoon(const plat::FileTime& sent, const plat::FileTime& expiry, std::uint64_t now);
    // Month (1-12), day (1-31) and year of a file time, no time zone.
    static void CalendarDate(std::uint64_t fileTime, std::uint32_t& month, std::uint32_t& day, std::uint64_t& year);

    KQTextComponent* GetSentField() const { return mSentField; }
    KQTextComponent* GetExpiryField() const { return mExpiryField; }
    KQTextComponent* GetNameField() const { return mNameField; }
    KQComponent* GetOn(Pair pair) const { return mOn[pair]; }
    KQComponent* GetOff(Pair pair) const { return mOff[pair]; }
    KQComponent* GetFriendRequestSent() const { return mFriendRequestSent; }
    KQComponent* GetTeamRecruitSent() const { return mTeamRecruitSent; }
    KQComponent* GetImportantIcon() const { return mImportantIcon; }
    bool IsExpiringSoon() const { return mExpiresSoon; }

private:
    void SetDates(const KQXboxMessage& message);
    void SetFieldColor(KQTextComponent* field, std::int32_t color);

    KQTextComponent* mSentField = nullptr;
    KQTextComponent* mExpiryField = nullptr;
    KQTextComponent* mNameField = nullptr;
    KQComponent* mOn[kPairs] = {};
    KQComponent* mOff[kPairs] = {};
    KQComponent* mFriendRequestSent = nullptr;
    KQComponent* mTeamRecruitSent = nullptr;
    KQComponent* mImportantIcon = nullptr;
    bool mExpiresSoon = false;
};
