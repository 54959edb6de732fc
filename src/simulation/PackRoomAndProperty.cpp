/*
 * Packs property and room id with a shift and an OR, after checking that the id fits its byte.
 */
#include "simulation/PackRoomAndProperty.h"

#include "core/debug/KQAssertText.h"
#include "world/scene/KQSimRoom.h"

std::uint16_t PackRoomAndProperty(std::uint8_t property, const KQSimRoom* room, bool flag) {
    std::uint32_t id = room ? room->GetID() : 0;
    if (!KQVERIFY_TEXT(room && id < 256, "room->GetID() >= 0 && room->GetID() < 256")) id = 0;
    // Property 5 and room 18 give 0x0512; with the flag, 0x8512.
    std::uint32_t word = static_cast<std::uint32_t>(property) << 8 | id;
    if (flag) word |= 0x8000;
    return static_cast<std::uint16_t>(word);
}
