// The record check shared by the HUD's boxes that draw their own frames: their colour and
// rectangle counts against the class's limits, the rectangles then in texture units.
#pragma once

#include <cstdint>

class KQComponent;

// False (with a line) when the box has fewer colours or rectangles than it draws.
bool CheckAndNormaliseBoxRects(KQComponent& box, std::uint16_t colors, std::uint16_t minRects, std::uint16_t maxRects);
