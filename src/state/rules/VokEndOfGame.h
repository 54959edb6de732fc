// VokEndOfGame: the steps that take a mission in play to its after-action review: the end-of-game
// message, the game state pushed, the change to the Post-Action phase and the other systems told.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

// Sends kMsgID_EndGameAll (result, winner company, winner name), pushes the game state, sends
// kMsgID_ChangeGameStates with the phase Post-Action (and, in a multiplayer game, screen 28)
// and has the state manager synchronise the phase on the simulation channel. Local: both
// messages to this system alone (the cheats); otherwise by the master's sends on the channel.
void VokEndGameForReview(std::int32_t result, std::int32_t winnerCompany, const KQString& winnerName, bool local);
