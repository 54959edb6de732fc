// The near-field (grass) definitions file of a map: a "NearFieldDefinitions" root whose
// "NearField" children each become a grass node of the room.
#pragma once

#include "core/text/KQString.h"

class Room;

// Missing or unreadable file, or another root: no nodes and no message.
void KQLoadNearFieldDefinitions(Room& room, const KQString& fileName);
