#include "state/player/KQXbOnlineUserInfo.h"

#include "frame/messages/VokStreamReader.h"

void KQXbOnlineUserInfo::Write(std::ostream& out) const {
    VokPut<std::uint64_t>(out, mUserID);
    VokPut<std::uint32_t>(out, mUserFlags);
    VokPut<std::uint16_t>(out, mJoinableState);
    out.write(reinterpret_cast<const char*>(mSessionID), sizeof mSessionID);
    VokPut<std::uint8_t>(out, mOnlineFlag);
    VokPut<std::uint8_t>(out, mRank);
    VokPut<std::uint64_t>(out, mTeamID);
    KQString::WriteBinary(out, mUserName);
    KQString::WriteBinary(out, mUniqueUserName);
}

void KQXbOnlineUserInfo::Read(VokStreamReader& in) {
    KQXbOnlineUserInfo read;
    read.mUserID = in.Get<std::uint64_t>();
    read.mUserFlags = in.Get<std::uint32_t>();
    read.mJoinableState = in.Get<std::uint16_t>();
    in.Bytes(read.mSessionID, sizeof read.mSessionID);
    read.mOnlineFlag = in.Get<std::uint8_t>();
    read.mRank = in.Get<std::uint8_t>();
    read.mTeamID = in.Get<std::uint64_t>();
    read.mUserName = in.Text(kXbOnlineMaxNameLength);
    read.mUniqueUserName = in.Text(kXbOnlineMaxNameLength);
    if (in.Ok()) *this = read;
}

bool KQXbOnlineUserInfo::operator==(const KQXbOnlineUserInfo& o) const {
    return mUserID == o.mUserID && mUserFlags == o.mUserFlags && mJoinableState == o.mJoinableState &&
           std::memcmp(mSessionID, o.mSessionID, sizeof mSessionID) == 0 && mOnlineFlag == o.mOnlineFlag &&
           mRank == o.mRank && mTeamID == o.mTeamID && mUserName == o.mUserName && mUniqueUserName == o.mUniqueUserName;
}
