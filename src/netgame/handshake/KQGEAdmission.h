// The host's checks of a joining console: its client information (game state, game code,
// version, lock, places) and the player records it enters with.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"

class KQGEClientInfoMessage;
class KQObject;
class VokNetworkMgr;

// Moves the user on (PendingPassword when the game has a password, else PendingEntry) or
// refuses it with the first failed check's line and reason.
void KQGEAdmitClient(VokNetworkMgr& netMgr, std::uint8_t user, const KQGEClientInfoMessage& info);

// Whether an online client's users exceed the game's places: each user not among the
// invited friends takes a public place; the players in the game beyond the filled private
// places hold public ones.
bool KQGEPlacesExceeded(std::int32_t publicUsers, std::int32_t privateUsers, std::int32_t playersInGame,
                        std::int32_t filledPrivate, std::int32_t publicPlaces, std::int32_t privatePlaces);

// Whether the records are what a console may enter with: one to four player records on
// distinct controllers 0 to 3.
bool KQGEArePlayerRecordsValid(const KQArray<KQObject*>& records);

// The client's records checked, counted against the game's maximum and made the user's
// (system = user, net manager index unset), then the user Connected; a refusal disconnects.
void KQGEEnterClientPlayers(VokNetworkMgr& netMgr, std::uint8_t user, const KQArray<KQObject*>& records);
