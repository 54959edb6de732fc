// KQXboxTeam: the game's copy of one Live team (id, name, motto, tag, member count, members with
// their ranks) with its members KQXboxTeamMember, and the team records the teams exchange with
// the service: the 1670-byte properties, the 1698-byte team record and the 146-byte member.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "online/teams/IKQXboxTeam.h"
#include "platform/online/OnlineService.h"
#include "platform/online/OnlineTeams.h"

// A member record's flag: recruited, not yet accepted.
inline constexpr std::uint32_t kXbTeamMemberFlag_Recruit = 0x4;

// Two XUIDs name the same user: equal user ids and guest numbers (the low two flag bits).
inline bool IsSameXboxUser(const plat::XUID& a, const plat::XUID& b) {
    return a.qwUserID == b.qwUserID && (a.dwUserFlags & 0x3) == (b.dwUserFlags & 0x3);
}

class KQXboxTeamMember {
public:
    static constexpr std::uint32_t kGeneralPrivileges = 0xFFFFFFFFu;
    static constexpr std::uint32_t kCaptainPrivileges = 30;

    KQXboxTeamMember() = default;
    // From the service's member record (the gamertag at most its 16 bytes).
    explicit KQXboxTeamMember(const XOnlineTeamMember& record);

    const plat::XUID& GetXUID() const { return mXUID; }
    void SetXUID(const plat::XUID& xuid) { mXUID = xuid; }
    const KQUnicodeString& GetGamertag() const { return mGamertag; }
    void SetGamertag(const KQUnicodeString& gamertag) { mGamertag = gamertag; }
    std::uint32_t GetPrivileges() const { return mPrivileges; }
    void SetPrivileges(std::uint32_t privileges) { mPrivileges = privileges; }
    const plat::FileTime& GetJoinedTime() const { return mJoined; }
    void SetJoinedTime(const plat::FileTime& joined) { mJoined = joined; }
    bool IsGeneral() const { return mPrivileges == kGeneralPrivileges; }
    bool IsCaptain() const { return mPrivileges == kCaptainPrivileges; }
    bool IsRecruit() const { return mRecruit; }
    void SetRecruit(bool recruit) { mRecruit = recruit; }

private:
    plat::XUID mXUID{};
    KQUnicodeString mGamertag;
    std::uint32_t mPrivileges = 0;
    plat::FileTime mJoined{};
    bool mRecruit = false;
};

class KQXboxTeam : public IKQXboxTeam {
public:
    static constexpr std::uint32_t kMaxTagLength = 5;

    KQXboxTeam();
    // From the service's team record: valid, no members yet.
    explicit KQXboxTeam(const XOnlineTeam& record);
    KQXboxTeam(const KQXboxTeam& other) = default;
    KQXboxTeam& operator=(const KQXboxTeam& other) = default;

    void SetName(const KQUnicodeString& name) override { mName = name; }
    void SetTag(const KQUnicodeString& tag) override { mTag = tag; }
    void SetMotto(const KQUnicodeString& motto) override { mMotto = motto; }
    void SetMemberCount(std::uint32_t count) override { mMemberCount = count; }
    void SetMembers(const KQArray<KQXboxTeamMember>& members) override { mMembers = members; }
    const plat::XUID& GetTeamXUID() const override { return mTeamXUID; }
    const KQUnicodeString& GetName() const override { return mName; }
    const KQUnicodeString& GetTag() const override { return mTag; }
    const KQUnicodeString& GetMotto() const override { return mMotto; }
    const plat::FileTime& GetTimeStamp() const override { return mTimeStamp; }
    const plat::XUID& GetLocalMemberXUID() const override { return mLocalMemberXUID; }
    std::uint32_t GetMemberCount() const override { return mMemberCount; }
    const KQXboxTeamMember* FindMember(const plat::XUID& user) const override;
    bool IsOfficer(const plat::XUID& user) const override;
    bool IsGeneral(const plat::XUID& user) const override;
    bool IsCaptain(const plat::XUID& user) const override;
    std::uint32_t GetMembers(KQArray<KQXboxTeamMember>& out, std::int32_t mask) const override;
    bool IsValid() const override { return mValid; }

    void Clear();
    void SetValid(bool valid) { mValid = valid; }
    void SetLocalMemberXUID(const plat::XUID& xuid) { mLocalMemberXUID = xuid; }
    void AddMember(const KQXboxTeamMember& member) { mMembers.Add(member); }
    void ClearMembers() { mMembers.Clear(); }
    void RemoveMember(const plat::XUID& user);
    void SetMemberPrivileges(const plat::XUID& user, std::uint32_t privileges);
    // The properties the service takes when the team is made or its motto changes.
    void FillProperties(XOnlineTeamProperties& properties) const;
    const KQArray<KQXboxTeamMember>& Members() const { return mMembers; }

private:
    plat::XUID mTeamXUID{};
    KQUnicodeString mName;
    KQUnicodeString mMotto;
    KQUnicodeString mTag;
    plat::FileTime mTimeStamp{};
    std::uint32_t mMemberCount = 0;
    KQArray<KQXboxTeamMember> mMembers;
    bool mValid = false;
    plat::XUID mLocalMemberXUID{};
};
