// IKQXboxTeam: one Live team as the screens and the mailbox read it: its id, name, tag, motto,
// time stamp, member count, the local player's XUID and its members by rank.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "platform/online/OnlineService.h"

class KQXboxTeamMember;
template <typename T>
class KQArray;

class IKQXboxTeam {
public:
    // The rank classes of GetMembers' mask; -1 is every member, the local one included.
    static constexpr std::int32_t kGenerals = 0x1;
    static constexpr std::int32_t kCaptains = 0x2;
    static constexpr std::int32_t kFullMembers = 0x4;
    static constexpr std::int32_t kRecruits = 0x8;
    static constexpr std::int32_t kEveryone = -1;

    virtual ~IKQXboxTeam() = default;
    virtual void SetName(const KQUnicodeString& name) = 0;
    virtual void SetTag(const KQUnicodeString& tag) = 0;
    virtual void SetMotto(const KQUnicodeString& motto) = 0;
    virtual void SetMemberCount(std::uint32_t count) = 0;
    virtual void SetMembers(const KQArray<KQXboxTeamMember>& members) = 0;
    virtual const plat::XUID& GetTeamXUID() const = 0;
    virtual const KQUnicodeString& GetName() const = 0;
    virtual const KQUnicodeString& GetTag() const = 0;
    virtual const KQUnicodeString& GetMotto() const = 0;
    virtual const plat::FileTime& GetTimeStamp() const = 0;
    virtual const plat::XUID& GetLocalMemberXUID() const = 0;
    virtual std::uint32_t GetMemberCount() const = 0;
    // The first member naming the same user, or null.
    virtual const KQXboxTeamMember* FindMember(const plat::XUID& user) const = 0;
    virtual bool IsOfficer(const plat::XUID& user) const = 0;
    virtual bool IsGeneral(const plat::XUID& user) const = 0;
    virtual bool IsCaptain(const plat::XUID& user) const = 0;
    // The members of the mask's ranks, in list order; their number.
    virtual std::uint32_t GetMembers(KQArray<KQXboxTeamMember>& out, std::int32_t mask) const = 0;
    virtual bool IsValid() const = 0;
};
