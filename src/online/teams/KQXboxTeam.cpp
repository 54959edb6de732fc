/*
 * Holds one Live team and converts it from and to the platform's records. A team is built from a
 * team record, which brings names, motto, tag and a member count but no member list; the list is
 * filled separately. The rank questions all go through FindMember, and GetMembers selects by rank
 * mask. FillProperties goes the other way, packing name, motto and tag into the form the
 * constructor reads.
 */
#include "online/teams/KQXboxTeam.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"

namespace {

// At most `max` characters of a wide buffer of `size` (its zero, or its end).
KQUnicodeString WideText(const char16_t* text, std::size_t size, std::size_t max) {
    // Two limits apply: size stops the read at the buffer's end when there is no zero, and max
    // caps what is kept.
    std::size_t length = 0;
    while (length < size && length < max && text[length] != 0) ++length;
    return KQUnicodeString(text, static_cast<unsigned short>(length));
}

// Copies at most size - 1 characters and a zero.
void CopyWide(char16_t* out, std::size_t size, const KQUnicodeString& text) {
    // The size must be at least 1, to leave room for the zero. With size 4, three characters are
    // copied whole and four are cut to three.
    const std::size_t length = text.Length() < size ? text.Length() : size - 1;
    std::memcpy(out, text.CStr(), length * sizeof(char16_t));
    out[length] = 0;
}

}  // namespace

KQXboxTeamMember::KQXboxTeamMember(const XOnlineTeamMember& record)
    : mXUID(record.xuidTeamMember), mPrivileges(record.dwPrivileges),
      // The packed record's times sit off their alignment: read field by field, never bound.
      mJoined{record.ftJoined.dwLowDateTime, record.ftJoined.dwHighDateTime},
      mRecruit((record.dwFlags & kXbTeamMemberFlag_Recruit) != 0) {
    // The extra zeroed byte ends the string even when the gamertag fills its whole field.
    char name[sizeof record.szGamertag + 1] = {};
    std::memcpy(name, record.szGamertag, sizeof record.szGamertag);
    mGamertag.Set(name);
}

KQXboxTeam::KQXboxTeam() : mMembers(1) {}

KQXboxTeam::KQXboxTeam(const XOnlineTeam& record)
    : mTeamXUID(record.xuidTeam), mTimeStamp{record.ftCreated.dwLowDateTime, record.ftCreated.dwHighDateTime},
      mMemberCount(record.dwMemberCount), mMembers(1),
      mValid(true) {
    const XOnlineTeamProperties& properties = record.properties;
    mName = WideText(properties.wszTeamName, XONLINE_MAX_TEAM_NAME_SIZE, XONLINE_MAX_TEAM_NAME_SIZE - 1);
    mMotto = WideText(properties.wszMotto, XONLINE_MAX_TEAM_MOTTO_SIZE, XONLINE_MAX_TEAM_MOTTO_SIZE - 1);
    KQASSERT_TEXT(properties.TeamDataSize <= (kMaxTagLength + 1) * 2,
                  "teamProperties.TeamDataSize <= (kMaxTagLength+1)*2");
    // The tag travels as raw bytes, so it is copied into a wide-character array before being read
    // as text.
    char16_t tag[XONLINE_MAX_TEAM_DATA_SIZE / 2];
    std::memcpy(tag, properties.TeamData, sizeof tag);
    // TeamDataSize counts bytes, two to a character, so a size of 8 lets WideText look at no more
    // than 4 characters.
    const std::size_t used = properties.TeamDataSize < XONLINE_MAX_TEAM_DATA_SIZE ? properties.TeamDataSize / 2 : 50;
    mTag = WideText(tag, used, kMaxTagLength);
}

void KQXboxTeam::Clear() { *this = KQXboxTeam(); }

const KQXboxTeamMember* KQXboxTeam::FindMember(const plat::XUID& user) const {
    // Asking before the members are set raises the assertion and then finds nobody.
    KQASSERT_TEXT(mMembers.Size() > 0, "! mMembers.IsEmpty()");
    for (const KQXboxTeamMember& member : mMembers)
        if (IsSameXboxUser(member.GetXUID(), user)) return &member;
    return nullptr;
}

// A user who is not in the list raises an assertion and counts as no officer; IsGeneral and
// IsCaptain answer false in the same way.
bool KQXboxTeam::IsOfficer(const plat::XUID& user) const {
    const KQXboxTeamMember* member = FindMember(user);
    KQASSERT_TEXT(member, "NULL != member");
    return member && (member->IsGeneral() || member->IsCaptain());
}

bool KQXboxTeam::IsGeneral(const plat::XUID& user) const {
    const KQXboxTeamMember* member = FindMember(user);
    KQASSERT_TEXT(member, "NULL != member");
    return member && member->IsGeneral();
}

bool KQXboxTeam::IsCaptain(const plat::XUID& user) const {
    const KQXboxTeamMember* member = FindMember(user);
    KQASSERT_TEXT(member, "NULL != member");
    return member && member->IsCaptain();
}

void KQXboxTeam::RemoveMember(const plat::XUID& user) {
    KQASSERT_TEXT(mMembers.Size() > 0, "! mMembers.IsEmpty()");
    for (std::uint32_t ii = 0; ii < mMembers.Size(); ++ii) {
        if (!IsSameXboxUser(mMembers[ii].GetXUID(), user)) continue;
        // The loop ends right after the removal, as the later members' indexes have shifted. Only
        // the first match goes.
        mMembers.RemoveAt(ii);
        return;
    }
}

void KQXboxTeam::SetMemberPrivileges(const plat::XUID& user, std::uint32_t privileges) {
    KQASSERT_TEXT(FindMember(user), "NULL != FindMember( xuid )");
    for (KQXboxTeamMember& member : mMembers) {
        if (!IsSameXboxUser(member.GetXUID(), user)) continue;
        member.SetPrivileges(privileges);
        return;
    }
}

std::uint32_t KQXboxTeam::GetMembers(KQArray<KQXboxTeamMember>& out, std::int32_t mask) const {
    out.Clear();
    std::uint32_t added = 0;
    for (std::uint32_t ii = 0; ii < mMembers.Size(); ++ii) {
        const KQXboxTeamMember& member = mMembers[ii];
        // The local player is listed only for a mask of exactly kEveryone. A mask of 0xF names all
        // four ranks but still leaves that player out.
        if (mask != kEveryone && IsSameXboxUser(member.GetXUID(), mLocalMemberXUID)) continue;
        // A member who is neither general, captain nor recruit keeps this default and counts as a
        // full member.
        std::int32_t rank = kFullMembers;
        if (member.IsGeneral()) {
            KQASSERT_TEXT(!member.IsCaptain() && !member.IsRecruit(), "! mMembers[ii].IsCaptain() && ! mMembers[ii].IsRecruit()");
            rank = kGenerals;
        } else if (member.IsCaptain()) {
            KQASSERT_TEXT(!member.IsGeneral() && !member.IsRecruit(), "! mMembers[ii].IsGeneral() && ! mMembers[ii].IsRecruit()");
            rank = kCaptains;
        } else if (member.IsRecruit()) {
            KQASSERT_TEXT(!member.IsGeneral() && !member.IsCaptain(), "! mMembers[ii].IsGeneral() && ! mMembers[ii].IsCaptain()");
            rank = kRecruits;
        }
        // A mask of kGenerals | kCaptains is 3: a captain gives 2 & 3 = 2 and is taken, a recruit
        // gives 8 & 3 = 0 and is passed over. kEveryone has all bits set, so every rank matches.
        if ((rank & mask) == 0) continue;
        out.Add(member);
        ++added;
    }
    return added;
}

void KQXboxTeam::FillProperties(XOnlineTeamProperties& properties) const {
    // Zeroing first leaves no stray memory in the unused parts of the record.
    std::memset(&properties, 0, sizeof properties);
    KQASSERT_TEXT(mName.Length() < XONLINE_MAX_TEAM_NAME_SIZE, "mName.Length() < XONLINE_MAX_TEAM_NAME_SIZE");
    CopyWide(properties.wszTeamName, XONLINE_MAX_TEAM_NAME_SIZE, mName);
    KQASSERT_TEXT(mMotto.Length() < XONLINE_MAX_TEAM_MOTTO_SIZE, "mMotto.Length() < XONLINE_MAX_TEAM_MOTTO_SIZE");
    CopyWide(properties.wszMotto, XONLINE_MAX_TEAM_MOTTO_SIZE, mMotto);
    // The size is in bytes and includes the closing zero: a three-letter tag takes (3 + 1) * 2 =
    // 8.
    const std::uint32_t size = (static_cast<std::uint32_t>(mTag.Length()) + 1) * 2;
    KQASSERT_TEXT(size < XONLINE_MAX_TEAM_DATA_SIZE, "properties.TeamDataSize < XONLINE_MAX_TEAM_DATA_SIZE");
    char16_t tag[XONLINE_MAX_TEAM_DATA_SIZE / 2] = {};
    CopyWide(tag, XONLINE_MAX_TEAM_DATA_SIZE / 2, mTag);
    // For an overlong tag, CopyWide has already cut the text and the byte count is capped here, so
    // the copy below stays within both buffers.
    const std::uint32_t used = size < XONLINE_MAX_TEAM_DATA_SIZE ? size : XONLINE_MAX_TEAM_DATA_SIZE;
    properties.TeamDataSize = static_cast<std::uint16_t>(used);
    std::memcpy(properties.TeamData, tag, used);
}
