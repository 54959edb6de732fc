/*
 * Ties a system ID to a lobby record and builds the recent-players entry from that record whenever
 * it is set, emptying all of them together in Reset.
 */
#include "netgame/players/KQPlayer.h"

#include "core/debug/KQAssertText.h"
#include "state/player/VokPlayerInfo.h"

KQPlayer::~KQPlayer() { Reset(); }

std::uint8_t KQPlayer::GetPlayerID() const { return IsActive() ? mPlayerInfo->GetPlayerID() : kPlayerID_Undefined; }

KQString KQPlayer::GetName() const {
    KQASSERT_TEXT(mSystemID != kSystemID_Undefined, "mSystemID != kSystemID_Undefined");
    if (mSystemID == kSystemID_Undefined) return KQString("<ERROR>");
    if (!mPlayerInfo) return KQString(" ??? ");
    return mPlayerInfo->GetDisplayName();
}

void KQPlayer::SetPlayerInfo(VokPlayerInfo* rec) {
    KQASSERT_TEXT(rec, "rec");
    if (!rec) return;
    if (mPlayerInfo) {
        mPlayerInfo->Copy(rec);
    } else {
        rec->AddRef();
        mPlayerInfo = rec;
    }
    // Needed after a Copy too, although the pointer is unchanged: the list item caches the
    // gamertag and Live id.
    mListItem.SetPlayer(mPlayerInfo);
}

void KQPlayer::Reset() {
    if (mPlayerInfo) mPlayerInfo->Release();
    mPlayerInfo = nullptr;
    mSystemID = kSystemID_Undefined;
    mState = -1;
    mListItem.Clear();
}
