// KQXbOnlineUserInfo: the record of one Live user as the game sees it: identity (gamertag and
// user id), what a friend record says of the user, the session the user's console is in and
// how it can be joined, and the team tag and rank that the Live components give a local user.
// Each player record embeds one, and it travels inside the player record's stream form.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/object/KQObject.h"
#include "core/text/KQString.h"
#include "platform/online/OnlineService.h"
#include "transport/address/KQAddressTypes.h"

class VokStreamReader;

inline constexpr std::uint16_t kClassID_KQXbOnlineUserInfo = 176;
// The guest number in a user's flags (0: the account's owner).
inline constexpr std::uint32_t kXbOnlineUserFlags_Guest = 0x3;
// The longest text the stream form carries; a gamertag holds at most 15 characters.
inline constexpr std::uint32_t kXbOnlineMaxStreamText = 255;
// The platform's friend record and the record of one signed-in user, as they are exchanged.
inline constexpr std::uint32_t kXbOnlineFriendRecordSize = 86;
inline constexpr std::uint32_t kXbOnlineLogonUserSize = 112;
// Bits of a friend state word.
inline constexpr std::uint32_t kXbOnlineFriendState_Online = 0x00000001;
inline constexpr std::uint32_t kXbOnlineFriendState_Joinable = 0x00000010;
inline constexpr std::uint32_t kXbOnlineFriendState_RequestBit30 = 0x40000000;
inline constexpr std::uint32_t kXbOnlineFriendState_RequestBit31 = 0x80000000;
// Joinable states of a session: which of its slots are open.
inline constexpr std::uint16_t kXbOnlineJoinable_Public = 0;
inline constexpr std::uint16_t kXbOnlineJoinable_Private = 1;
inline constexpr std::uint16_t kXbOnlineJoinable_Both = 2;
inline constexpr std::uint16_t kXbOnlineJoinable_None = 0xFFFF;

// The session the user's console is in and how it can be joined.
struct KQXbOnlineUserSession {
    std::uint16_t mJoinableState = kXbOnlineJoinable_None;
    std::uint8_t mIsOnline = 1;
    XNKID mSessionID{};  // all zero: no session
};

// The platform's record of one signed-in user: the user id, then the gamertag in 8-bit
// characters, zero-terminated within its 16 bytes; the rest is not read here.
struct KQXbOnlineLogonUser {
    std::uint8_t bytes[kXbOnlineLogonUserSize];
};

class KQXbOnlineUserInfo : public KQObject {
public:
    KQXbOnlineUserInfo();
    // The user of a signed-in user's record: its id and gamertag.
    explicit KQXbOnlineUserInfo(KQXbOnlineLogonUser user);
    KQXbOnlineUserInfo(const KQXbOnlineUserInfo& other) : KQObject() { *this = other; }
    // Everything, the session and the stored friend record included.
    KQXbOnlineUserInfo& operator=(const KQXbOnlineUserInfo& other);
    ~KQXbOnlineUserInfo() override = default;

    std::uint16_t GetClassID() const override { return kClassID_KQXbOnlineUserInfo; }
    std::uint16_t GetTypeID() const { return kClassID_KQXbOnlineUserInfo; }
    // Stream form: aux name, gamertag (each a u32 length and that many 16-bit characters), the
    // 12 id bytes, the team tag, the rank byte. Read takes those and rebuilds the narrow
    // gamertag; it leaves every other member as it was.
    void Write(std::ostream& out) const override;
    // A record that does not fit the bytes left, or a text longer than 255 characters, is
    // refused with a line: the record is unchanged and the stream fails.
    void Read(std::istream& in) override;
    // The same inside a larger record's reader, whose failure it becomes; false when refused.
    bool Read(VokStreamReader& in);

    // Back to a new record's values; the stored friend record stays.
    virtual void Clear();
    // Names, id, flags, friend and title data, team tag and rank of the other user; the
    // joinable and online state follow its friend state. The decorated name, the session id
    // and the stored friend record stay.
    virtual void CopyFrom(const KQXbOnlineUserInfo& other);

    // The same user: the same 64-bit id and the same guest number.
    bool operator==(const KQXbOnlineUserInfo& other) const { return *this == other.mOnlineUserId; }
    bool operator!=(const KQXbOnlineUserInfo& other) const { return !(*this == other); }
    bool operator==(const plat::XUID& user) const {
        return mOnlineUserId.qwUserID == user.qwUserID &&
               (mOnlineUserId.dwUserFlags & kXbOnlineUserFlags_Guest) == (user.dwUserFlags & kXbOnlineUserFlags_Guest);
    }
    bool operator!=(const plat::XUID& user) const { return !(*this == user); }

    // --- Friend data.
    // Fills the record from the platform's friend record of 86 bytes, which it keeps.
    void FillFromFriendRecord(const std::uint8_t* record);
    // The state word; open public slots when it says joinable, online from its bit 0.
    void SetFriendState(std::uint32_t state);
    std::uint32_t GetFriendState() const { return mFriendState; }
    bool IsAcceptedFriend() const { return mIsAcceptedFriend != 0; }
    void SetAcceptedFriend(bool accepted) { mIsAcceptedFriend = accepted ? 1 : 0; }
    bool HasRequestBit30() const { return (mFriendState & kXbOnlineFriendState_RequestBit30) != 0; }
    bool HasRequestBit31() const { return (mFriendState & kXbOnlineFriendState_RequestBit31) != 0; }
    const std::uint8_t* GetFriendExtra() const { return mFriendExtra; }
    void SetFriendExtra(const std::uint8_t extra[8]);
    // The stored friend record, handed back to the platform's friend operations.
    std::uint8_t* GetFriendRecord() { return mFriendRecord; }
    const std::uint8_t* GetFriendRecord() const { return mFriendRecord; }

    // --- Identity and names.
    // The narrow gamertag follows.
    void SetGamertag(const KQUnicodeString& gamertag);
    const KQUnicodeString& GetGamertag() const { return mGamertag; }
    void GetGamertag(KQUnicodeString& out) const { out = mGamertag; }
    const KQString& GetNarrowGamertag() const { return mNarrowGamertag; }
    const plat::XUID& GetOnlineUserId() const { return mOnlineUserId; }
    void SetOnlineUserId(const plat::XUID& user) { mOnlineUserId = user; }
    bool IsOnlineGuest() const { return (mOnlineUserId.dwUserFlags & kXbOnlineUserFlags_Guest) != 0; }
    // The gamertag, "(", 'A' + id, the number, ")": "Kessa(C1)" for id 2, number 1. The id is
    // a system id (0 to 63).
    void DecorateName(std::int8_t id, std::int32_t number);
    const KQString& GetDecoratedName() const { return mDecoratedName; }
    void ClearDecoratedName() { mDecoratedName.Clear(); }
    const KQUnicodeString& GetAuxName() const { return mAuxName; }
    void SetAuxName(const KQUnicodeString& name) { mAuxName = name; }
    std::uint8_t GetSpareFlag() const { return mSpareFlag; }
    void SetSpareFlag(std::uint8_t flag) { mSpareFlag = flag; }
    const KQUnicodeString& GetTeamTag() const { return mTeamTag; }
    void SetTeamTag(const KQUnicodeString& tag) { mTeamTag = tag; }
    std::uint8_t GetRank() const { return mRank; }
    void SetRank(std::uint8_t rank) { mRank = rank; }
    std::uint32_t GetTitleID() const { return mTitleID; }
    void SetTitleID(std::uint32_t title) { mTitleID = title; }
    const KQUnicodeString& GetTitleName() const { return mTitleName; }
    void SetTitleName(const KQUnicodeString& name) { mTitleName = name; }

    // --- Session state.
    std::uint16_t GetJoinableState() const { return mSession.mJoinableState; }
    void SetJoinableState(std::uint16_t state) { mSession.mJoinableState = state; }
    const XNKID& GetSessionID() const { return mSession.mSessionID; }
    void SetSessionID(const XNKID& id) { mSession.mSessionID = id; }
    void ClearSessionID() { mSession.mSessionID = XNKID{}; }
    std::uint8_t IsOnline() const { return mSession.mIsOnline; }
    void SetOnline(std::uint8_t online) { mSession.mIsOnline = online; }
    bool HasSession() const;
    bool HasOpenPublicSlots() const {
        return HasSession() && (mSession.mJoinableState == kXbOnlineJoinable_Public ||
                                mSession.mJoinableState == kXbOnlineJoinable_Both);
    }
    bool HasOpenPrivateSlots() const {
        return HasSession() && (mSession.mJoinableState == kXbOnlineJoinable_Private ||
                                mSession.mJoinableState == kXbOnlineJoinable_Both);
    }

private:
    KQUnicodeString mGamertag;
    KQUnicodeString mAuxName;
    KQString mDecoratedName;
    std::uint8_t mSpareFlag = 0;
    // The id is packed; kept on its own alignment, so that its 64-bit half reads in place.
    alignas(8) plat::XUID mOnlineUserId{};
    KQString mNarrowGamertag;
    KQUnicodeString mTeamTag;
    std::uint8_t mRank = 0;
    std::uint32_t mFriendState = 0;
    std::uint8_t mIsAcceptedFriend = 0;
    std::uint32_t mTitleID = 0;
    KQUnicodeString mTitleName;
    std::uint8_t mFriendExtra[8] = {};
    KQXbOnlineUserSession mSession;
    // The friend record the user was last filled from; not initialised by the constructors.
    std::uint8_t mFriendRecord[kXbOnlineFriendRecordSize];
};
