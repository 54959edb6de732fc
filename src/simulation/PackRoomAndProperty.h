// PackRoomAndProperty: the 16-bit word a world hit travels in (kMsgID_GunshotHitWorld): the
// surface property in bits 8-15, the room's id in bits 0-7, and a flag that sets bit 15
// (shared with the property's top bit, so it reads back only for properties below 128).
#pragma once

#include <cstdint>

class KQSimRoom;

// A room whose id does not fit 8 bits (or no room) is refused with an assertion and packed
// as room 0, never into the property's bits.
std::uint16_t PackRoomAndProperty(std::uint8_t property, const KQSimRoom* room, bool flag);
