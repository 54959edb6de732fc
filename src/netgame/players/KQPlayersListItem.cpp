/*
 * Caches the gamertag and Live id when a player is set, while voice state and talking are asked
 * afresh at each call. The player pointer is held without a reference, so the owner must clear the
 * entry when it releases the record.
 */
#include "netgame/players/KQPlayersListItem.h"

#include "core/debug/KQAssertText.h"
#include "frame/input/IVoiceManager.h"
#include "frame/system/IKQSystemDirectory.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "state/player/KQXbOnlineUserInfo.h"
#include "state/player/VokPlayerInfo.h"

void KQPlayersListItem::SetPlayer(VokPlayerInfo* player) {
    Clear();
    mPlayer = player;
    if (!player) return;
    const KQXbOnlineUserInfo& user = player->GetOnlineUserInfo();
    mXUID = user.GetOnlineUserId();
    const char16_t* gamertag = user.GetGamertag().CStr();
    std::uint32_t n = 0;
    // At most 29 characters fit before the final zero: a guest's 27-character gamertag would leave
    // room only for " (".
    for (; gamertag && gamertag[n] && n + 1 < kNameLength; ++n) mName[n] = gamertag[n];
    if (mXUID.dwUserFlags & kXbOnlineUserFlags_Guest)
        for (const char16_t* guest = u" (G)"; *guest && n + 1 < kNameLength; ++guest) mName[n++] = *guest;
    mName[n] = 0;
}

void KQPlayersListItem::Clear() {
    mPlayer = nullptr;
    mXUID = plat::XUID{};
    for (char16_t& c : mName) c = 0;
}

std::uint32_t KQPlayersListItem::GetVoiceState() {
    if (!mPlayer || mPlayer->IsVoiceBanned()) return 2;
    if (mPlayer->HasVoiceDevice()) return 0;
    if (mPlayer->IsVoiceThroughSpeakers()) return 1;
    return 2;
}

bool KQPlayersListItem::IsTalking() {
    const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    const std::uint32_t port = online ? online->GetUIXController() : 4;
    KQASSERT_TEXT(port < 4, "port >= 0 && port < kMaxSplitScreenViews");
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    if (!mPlayer || port >= 4 || !systems || !gVoiceManager) return false;
    return gVoiceManager->IsTalking(mPlayer->GetPlayerID(), systems->GetLocalPlayerID(port).GetByte());
}

std::int32_t KQPlayersListItem::Compare(ITitlePlayersListItem* other) {
    if (!mPlayer || !other) return -1;
    const char16_t* a = mName;
    const char16_t* b = other->GetName();
    if (!b) return 1;
    for (; *a && *a == *b; ++a, ++b) {
    }
    // A name that begins the other sorts first: "Ann" against "Anna" compares 0 with 'a' and gives
    // -1.
    if (*a == *b) return 0;
    return *a > *b ? 1 : -1;
}
